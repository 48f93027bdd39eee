// The whole program on an X display, with the help the build tree holds
// beside bin/: F1 in the frame, a grid, an open menu, the schema, the 3D
// window and three dialogs hands the desktop's opener (a stand-in xdg-open
// first on PATH, which writes down what it is given) the page of that window
// with its context's anchor, and the page is there. Exit 77 (skipped)
// without a display.
#include "app/common/Help.h"
#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/mine/Mine.h"
#include "program/ProgramRun.h"
#include "program/ProgramWindows.h"
#include "schema2d/window/Shema2DForm.h"
#include "schema3d/window/TopolChemaForm.h"
#include "schema3d/window/TopologyWindows.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/HangBound.h"
#include "tests/support/SampleMine.h"
#include "tests/support/StoreDirs.h"
#include "tests/support/XDisplayMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A stand-in for the desktop's opener: each call adds its argument as a line.
class TRecordingOpener {
public:
    // Writes a shell script named xdg-open into the temporary folder that appends its first
    // argument, unchanged and followed by a newline, to Log(). The old PATH is read before the
    // body runs so that the destructor can put it back.
    TRecordingOpener() : m_oldPath(qgetenv("PATH"))
    {
        const QString script = m_dir.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly))
            file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Log().toLocal8Bit() + "'\n");
        file.close();
        // The script gets owner execute permission after it is closed; a lookup of xdg-open
        // through PATH only runs a file that can be executed.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder is put in front of the old PATH, so a lookup of xdg-open finds this script
        // before any other on the system.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    // PATH is restored here, and afterwards m_dir's destructor removes the script and its log.
    ~TRecordingOpener() { qputenv("PATH", m_oldPath); }

    QString Log() const { return m_dir.filePath(QStringLiteral("opened.txt")); }
    QList<QUrl> Opened() const
    {
        QList<QUrl> urls;
        QFile file(Log());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    urls << QUrl::fromEncoded(line);
        return urls;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

// One F1 press. Opened stays an empty QUrl when there was no widget, the window never appeared or
// no new line came within the bound, and the check at the end then fails on isLocalFile.
struct TPress {
    QString Where;
    QString Expected; // page#anchor
    QUrl Opened;
};

TEST(HelpKeysOnX, F1OpensTheWindowsPageAtItsAnchor)
{
    const QString help = THelp::instance().helpFile();
    // The path THelp gives must already be a file in the build tree, or there is nothing for a
    // page to be checked against.
    ASSERT_TRUE(QFileInfo(help).isFile()) << "the build's help beside bin/: " << help.toStdString();
    TRecordingOpener opener;
    TStoreDirs dirs;
    QTemporaryDir root;
    TConfigEnvironment env;
    env.DocumentsFolder = root.filePath("docs");
    env.ProgramFolder = root.filePath("prog/bin");
    const QString file = root.filePath("mine.tnv");
    ASSERT_TRUE(WriteSampleMine(file));
    TFakeMessageService messages;
    // The install run stores the defaults, so the run under test starts on stored settings.
    TProgramRun({QStringLiteral("-install")}, messages, env).Run({});
    messages.Answers = {TMessageAnswer::No};
    // The key filter is parented to qApp and installed on the application before the run, so F1
    // reaches it from every window of the program. It is removed and deleted after the run.
    auto* keys = new THelpKeyFilter(qApp);
    qApp->installEventFilter(keys);
    ReportMissingHelpTo(&messages);

    QList<TPress> presses;
    // F1 as the window system delivers it to the window holding the widget,
    // which then has the focus; the page the opener was given is waited for.
    auto press = [&](const char* where, QWidget* focus, const char* expected) {
        TPress p{QString::fromUtf8(where), QString::fromLatin1(expected), {}};
        if (focus && QTest::qWaitForWindowExposed(focus->window())) {
            focus->window()->activateWindow();
            (void)QTest::qWaitForWindowActive(focus->window(), HangBoundMs);
            focus->setFocus(Qt::OtherFocusReason);
            // The count is taken just before the key, so the wait only ends on a line that this
            // press added, and the last line is taken as its page.
            const qsizetype before = opener.Opened().size();
            // The key goes to the window handle rather than the widget, so it takes the window's
            // own route to the focused widget.
            QTest::keyClick(focus->window()->windowHandle(), Qt::Key_F1);
            if (QTest::qWaitFor([&] { return opener.Opened().size() > before; }, HangBoundMs))
                p.Opened = opener.Opened().constLast();
        }
        presses << p;
    };
    // The same in the modal dialog that Open brings up, closed afterwards.
    auto inDialog = [&](const char* where, const std::function<void()>& open, const char* expected) {
        QTimer::singleShot(0, qApp, [&, where, expected] {
            QWidget* dialog = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    dialog = QApplication::activeModalWidget();
                    return dialog && dialog->isVisible();
                },
                HangBoundMs);
            // Focus goes to the dialog's focused child if it has one, and to the dialog itself
            // otherwise.
            press(where, dialog ? (dialog->focusWidget() ? dialog->focusWidget() : dialog) : nullptr,
                  expected);
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
            else if (dialog)
                dialog->close();
        });
        open();
    };

    int code = -1;
    bool menuClosed = false;
    {
        TProgramRun run({file}, messages, env);
        AddLibraryUnitSteps(run);
        code = run.Run([&](TProgramRun& r) {
            auto windows = std::make_unique<TProgramWindows>(r, messages, root.path());
            TProgramWindows* pw = windows.get();
            // With a delay of 0, the script runs once the message loop has started and the frame
            // exists. Because the frame is the context object, the call is dropped if the frame is
            // gone by then.
            QTimer::singleShot(0, &pw->Frame(), [&, pw] {
                TMainForm& f = pw->Frame();
                // With no active document the grid press has no widget and records an empty page.
                auto* doc = dynamic_cast<TChildForm*>(f.GetActiveChild());
                f.UpdateActions();
                press("the frame", &f, "frame.html#context-14");
                press("the node grid", doc ? doc->NodeGrid().Widget() : nullptr, "document.html#context-15");

                // An open menu with its first item highlighted.
                QMenu* edit = f.Menu(QStringLiteral("mnuEdit"));
                // The frame is made active first, so the click on its menu bar opens the menu.
                f.activateWindow();
                QTest::mouseClick(f.menuBar(), Qt::LeftButton, {},
                                  f.menuBar()->actionGeometry(edit->menuAction()).center());
                TPress inMenu{QStringLiteral("the open menu"), QStringLiteral("menus.html#context-5"), {}};
                if (QTest::qWaitFor([&] { return QApplication::activePopupWidget() == edit; }, HangBoundMs)) {
                    QTest::keyClick(edit->windowHandle(), Qt::Key_Down);
                    const qsizetype before = opener.Opened().size();
                    QTest::keyClick(edit->windowHandle(), Qt::Key_F1);
                    if (QTest::qWaitFor([&] { return opener.Opened().size() > before; }, HangBoundMs))
                        inMenu.Opened = opener.Opened().constLast();
                    // This is recorded before the test closes the menu itself, so the check at the
                    // end tells whether F1 closed it.
                    menuClosed = !edit->isVisible();
                    if (!menuClosed)
                        edit->close();
                }
                // The menu press is recorded even if the menu never opened.
                presses << inMenu;

                inDialog(
                    "the device dialog", [&] { f.Action(QStringLiteral("actAddDevice"))->trigger(); },
                    "device.html#context-66");
                inDialog(
                    "the report print dialog", [&] { f.Action(QStringLiteral("actFilePrint"))->trigger(); },
                    "print-report.html#context-177");

                f.UpdateActions();
                f.Action(QStringLiteral("actTechnoChema"))->trigger();
                // The schema window is read from Shema2DForm after the trigger. If it is null,
                // both schema presses give no page.
                TShema2DForm* schema = Shema2DForm;
                press("the schema", schema ? schema->ShemaBox() : nullptr, "schema.html#context-88");
                // The presses add up to eight: the frame, the grid, the menu, two dialogs, the
                // schema, the schema print dialog and the 3D window. If the print action is not
                // found, there are only seven, and the count check fails.
                if (QAction* print =
                        schema ? schema->findChild<QAction*>(QStringLiteral("ActPrintShema")) : nullptr)
                    inDialog(
                        "the schema print dialog", [print] { print->trigger(); },
                        "print-schema.html#context-115");

                f.activateWindow();
                f.UpdateActions();
                f.Action(QStringLiteral("actTopologyChema"))->trigger();
                TTopolChemaForm* scene =
                    TopologyWindows().isEmpty() ? nullptr : TopologyWindows().constFirst();
                press("the 3D window", scene ? scene->DrawingPanel() : nullptr, "scene3d.html#context-131");
                // Closing the frame is expected to end the loop with code 0.
                f.close();
            });
            // If the loop is still running after four hang bounds, it is ended with 3, which fails
            // the code check.
            QTimer::singleShot(4 * HangBoundMs, qApp, [] { QCoreApplication::exit(3); });
            return windows;
        });
    }
    ReportMissingHelpTo(nullptr);
    qApp->removeEventFilter(keys);
    delete keys;

    EXPECT_EQ(code, 0) << "the frame's close ends the program";
    EXPECT_TRUE(messages.Texts().filter(QStringLiteral("справки")).isEmpty()) << "no page was missing";
    EXPECT_TRUE(menuClosed) << "F1 in the menu closes it";
    ASSERT_EQ(presses.size(), 8);
    const QString helpFolder = QFileInfo(help).absolutePath();
    for (const TPress& p : presses) {
        SCOPED_TRACE(p.Where.toStdString());
        ASSERT_TRUE(p.Opened.isLocalFile()) << "opened: " << p.Opened.toString().toStdString();
        const QFileInfo page(p.Opened.toLocalFile());
        EXPECT_EQ(page.absolutePath().toStdString(), helpFolder.toStdString());
        EXPECT_EQ((page.fileName() + '#' + p.Opened.fragment()).toStdString(), p.Expected.toStdString());
        EXPECT_TRUE(page.isFile());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsOnTheXDisplay(argc, argv);
}
