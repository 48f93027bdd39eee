/*
 * Tests the help module. It covers how ProgramRootOf trims the program folder, how a help context
 * is found up a widget's parents, and how THelp opens pages. The fixture points THelp at a
 * temporary root and records the URLs it would open and the missing-file messages it would show.
 * THelpKeyFilter is driven directly with F1 events, including inside an open menu.
 * ReportMissingHelpTo sends missing-file messages to a fake message service.
 */
#include "tests/support/FakeMessageService.h"
#include "app/common/Help.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

TEST(Help, ProgramRootDropsTheLastFourCharacters)
{
    // The cases expect a slash-terminated root. "/opt/x/bin" and "/opt/x/bin/" both give
    // "/opt/x/". A longer last folder is cut mid-name: "/opt/tarnuvelle" gives "/opt/tarnuve/".
    // "/bin" and "/" both give "/".
    const struct { const char* folder; const char* root; } cases[] = {
        {"/opt/x/bin", "/opt/x/"},
        {"/opt/x/bin/", "/opt/x/"},
        {"/bin", "/"},
        {"/", "/"},
        {"/opt/tarnuvelle", "/opt/tarnuve/"}, // only a three-letter folder gives its parent
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramRootOf(QString::fromUtf8(c.folder)), QString::fromUtf8(c.root)) << c.folder;
    // ProgramRoot applies the same trimming to the running program's own folder.
    EXPECT_EQ(ProgramRoot(), ProgramRootOf(QCoreApplication::applicationDirPath()));
}

TEST(Help, ContextComesFromTheNearestWidgetThatHasOne)
{
    QWidget window;
    auto* page = new QWidget(&window);
    auto* edit = new QWidget(page);
    // With no context set on the widget or any parent, the result is 0.
    EXPECT_EQ(HelpContextOf(edit), 0);
    SetHelpContext(&window, 28);
    // The edit has no context of its own, so the nearest ancestor that has one answers. Setting 33
    // on page, which is closer, overrides the window's 28, while OwnHelpContext looks at the
    // widget alone.
    EXPECT_EQ(HelpContextOf(edit), 28);
    SetHelpContext(page, 33);
    EXPECT_EQ(HelpContextOf(edit), 33);
    EXPECT_EQ(OwnHelpContext(edit), 0);
}

class HelpShow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root has a space and non-ASCII letters in its name and ends with a slash.
        root = dir.path() + QStringLiteral("/Тарнувель 1/");
        ASSERT_TRUE(QDir().mkpath(root));
        auto& help = THelp::instance();
        help.setRoot(root);
        // The opener records each URL and reports success, so no browser is started.
        help.setUrlOpener([this](const QUrl& u) { opened << u; return true; });
        help.setMissingHandler([this](const QString& m) { messages << m; });
    }
    void TearDown() override
    {
        auto& help = THelp::instance();
        help.setRoot(QString());
        help.setUrlOpener(nullptr);
        help.setMissingHandler(nullptr);
    }
    // The contents page and the pages of the contexts the tests ask for.
    void makeHelpFile()
    {
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Help")));
        for (const int context : {0, 5, 14, 28, 66}) {
            // Contexts that share a page create its file once. Opening a file for writing leaves
            // it empty, which is enough for it to exist. An ASSERT here returns only from this
            // helper.
            QFile f(THelp::instance().pageFile(context));
            if (!f.exists()) {
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        }
    }

    QTemporaryDir dir;
    QString root;
    QList<QUrl> opened;
    QStringList messages;
};

TEST_F(HelpShow, MissingFileIsReported)
{
    // No Help folder exists yet, so ShowHelp fails, nothing is opened, and the handler gets one
    // message naming the settings page under the root.
    EXPECT_FALSE(ShowHelp(28));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Файл справки ") + root +
                                    QStringLiteral("Help/settings.html не найден")});
}

TEST_F(HelpShow, OpensTheContextAnchor)
{
    makeHelpFile();
    EXPECT_TRUE(ShowHelp(28));
    EXPECT_TRUE(ShowHelpContents());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toLocalFile(), root + QStringLiteral("Help/settings.html"));
    // Context 28 opens settings.html at anchor context-28. The contents open index.html with no
    // fragment.
    EXPECT_EQ(opened[0].fragment(), u"context-28");
    EXPECT_EQ(opened[1].toLocalFile(), root + QStringLiteral("Help/index.html"));
    EXPECT_FALSE(opened[1].hasFragment());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HelpShow, F1AsksForTheFocusedWidgetsContext)
{
    makeHelpFile();
    QWidget window;
    auto* edit = new QWidget(&window);
    SetHelpContext(&window, 66);
    THelpKeyFilter filter;
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    // Shift+F1 passes on unhandled. Plain F1 is consumed and opens context 66, found from the edit
    // up to its window.
    EXPECT_FALSE(filter.eventFilter(edit, &shiftF1));
    EXPECT_TRUE(filter.eventFilter(edit, &f1));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fragment(), u"context-66");
    SetHelpContext(&window, 0);
    // Once the window's context is back to 0, no context is found and the key goes on.
    EXPECT_FALSE(filter.eventFilter(edit, &f1)); // no context: the key goes on
}

TEST_F(HelpShow, TheProgramSaysTheMissingFileInABox)
{
    // As the program wires it: the contents command and F1 both end here.
    TFakeMessageService boxes;
    // With a message service set, missing files are reported in boxes and the fixture's handler
    // gets nothing.
    ReportMissingHelpTo(&boxes);
    EXPECT_FALSE(ShowHelpContents());
    EXPECT_FALSE(ShowHelp(28));
    ASSERT_EQ(boxes.Asked.size(), 2);
    const QString pages[] = {QStringLiteral("index.html"), QStringLiteral("settings.html")};
    for (int i = 0; i < 2; ++i) {
        const TAskedMessage& m = boxes.Asked[i];
        EXPECT_EQ(m.Caption, QStringLiteral("Тарнувель"));
        EXPECT_EQ(m.Icon, TMessageIcon::Error);
        // The box text uses the platform's native separators.
        EXPECT_EQ(m.Text, HelpMissingText(QDir::toNativeSeparators(root + "Help/" + pages[i])));
    }
    EXPECT_TRUE(messages.isEmpty());
    ReportMissingHelpTo(nullptr);
}

TEST_F(HelpShow, F1InAnOpenMenuAsksForTheHighlightedItem)
{
    makeHelpFile();
    QWidget window;
    SetHelpContext(&window, 14);
    auto* menu = new QMenu(&window);
    SetHelpContext(menu, 4);
    QAction* withHelp = menu->addAction(QStringLiteral("Сохранить"));
    withHelp->setProperty("helpContext", 5);
    QAction* without = menu->addAction(QStringLiteral("Выход"));
    THelpKeyFilter filter;
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    const struct {
        QAction* item;
        const char* fragment;
    } cases[] = {
        {withHelp, "context-5"},
        {without, "context-4"}, // an item without one: the menu's
        {nullptr, "context-4"},
    };
    for (const auto& c : cases) {
        opened.clear();
        // F1 closes the menu, so each case opens it again.
        menu->popup(QPoint(0, 0));
        ASSERT_EQ(QApplication::activePopupWidget(), menu);
        menu->setActiveAction(c.item);
        // While the menu is the active popup, F1 sent to the window is not handled. Only the
        // menu's own event is.
        EXPECT_FALSE(filter.eventFilter(&window, &f1)); // only the menu acts
        EXPECT_TRUE(filter.eventFilter(menu, &f1));
        EXPECT_FALSE(menu->isVisible()) << c.fragment;
        ASSERT_EQ(opened.size(), 1);
        // The highlighted item's helpContext property wins. Failing that, the menu's own 4
        // applies, never the window's 14.
        EXPECT_EQ(opened[0].fragment(), QString::fromUtf8(c.fragment));
    }
}
