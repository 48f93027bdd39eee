#include "tests/support/FrameFixture.h"
#include "tests/support/HangBound.h"

#include "app/common/Application.h"
#include "app/common/ListBoxHints.h"
#include "app/common/ToolIcons.h"
#include "app/dde/DdeServer.h"
#include "app/frame/FrameStatusBar.h"

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

namespace {

class FrameMisc : public FrameFixture {};

TEST(Calculator, FirstProgramFoundInListOrder)
{
    const QMap<QString, QString> installed = {{"mate-calc", "/usr/bin/mate-calc"}, {"xcalc", "/usr/bin/xcalc"}};
    auto find = [&](const QString& name) { return installed.value(name); };
    EXPECT_EQ(FindCalculator(find), QStringLiteral("/usr/bin/mate-calc"));
    EXPECT_EQ(FindCalculator([](const QString&) { return QString(); }), QString());
}

TEST_F(FrameMisc, CalculatorItemStartsTheProgramOrSaysItFailed)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("xcalc");
    const QString marker = dir.filePath("started");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TFrameHooks hooks = BaseHooks();
    hooks.FindProgram = [&](const QString& name) { return name == QLatin1String("xcalc") ? program : QString(); };
    Make(hooks);

    QStringList tail;
    for (QAction* a : Frame->Menu(QStringLiteral("mnuService"))->actions().mid(9))
        tail << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(tail, (QStringList{"&Свободные номера", "-", "Калькулятор", "-", "&Параметры..."}));
    ASSERT_NE(Frame->CalculatorAction(), nullptr);
    EXPECT_EQ(Frame->CalculatorPath(), program);

    Frame->CalculatorAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, HangBoundMs));
    EXPECT_TRUE(Messages.Asked.isEmpty());

    QFile::remove(program);
    Frame->CalculatorAction()->trigger();
    ASSERT_EQ(Messages.Asked.size(), 1);
    EXPECT_EQ(Messages.Asked[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(Messages.Asked[0].Text, QStringLiteral("Ошибка при запуске приложения \"Калькулятор\""));
    EXPECT_EQ(Messages.Asked[0].Icon, TMessageIcon::Error);
}

TEST(ApplicationGuard, AnExceptionBecomesTheErrorBoxAndTheCallerGoesOn)
{
    QStringList shown;
    SetExceptionReporter([&](const QString& text) { shown << text; });
    EXPECT_FALSE(GuardedCall([]() -> bool { throw std::runtime_error("Неверно указано число"); }));
    EXPECT_FALSE(GuardedCall([]() -> bool { throw 42; }));
    EXPECT_TRUE(GuardedCall([] { return true; }));
    SetExceptionReporter({});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Неверно указано число"));
    EXPECT_FALSE(shown[1].isEmpty());
}

TEST(ListBoxHints, OnlyItemsWiderThanTheListGetTheirWholeText)
{
    QListWidget list;
    list.addItems({QStringLiteral("узел 1"), QStringLiteral("Гидроредуктор \"РД-50\" на выработке 1234, участок 7")});
    list.resize(120, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QRect fitting = list.visualRect(list.model()->index(0, 0));
    const QRect wide = list.visualRect(list.model()->index(1, 0));
    EXPECT_FALSE(ListItemHint(&list, fitting.center()));
    const auto hint = ListItemHint(&list, wide.center());
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->Text, list.item(1)->text());
    EXPECT_EQ(hint->ScreenPos, list.viewport()->mapToGlobal(wide.topLeft()) - QPoint(1, 1));
    EXPECT_EQ(hint->MaxWidth, list.screen()->geometry().width() - list.viewport()->mapToGlobal(wide.topLeft()).x());
    EXPECT_FALSE(ListItemHint(&list, QPoint(5, wide.bottom() + 20)));
}

} // namespace

TEST_F(FrameMisc, NewDocumentsCascadeAndEveryWindowCarriesTheProgramIcon)
{
    Make();
    // Without stored bounds: three quarters of the screen, in its middle.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Frame->size(), screen.size() * 3 / 4);
    EXPECT_TRUE(screen.contains(Frame->geometry()));
    Frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));

    const QImage icon = ProgramIcon().pixmap(32).toImage();
    EXPECT_EQ(Frame->windowIcon().pixmap(32).toImage(), icon);
    QList<QPoint> places;
    for (int i = 0; i < 3; ++i) {
        Frame->NewDocumentWindow();
        QMdiSubWindow* sub = Frame->DocumentArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->windowIcon().pixmap(32).toImage(), icon);
        places << sub->pos();
    }
    // Each one title bar lower and further right than the one before.
    for (int i = 1; i < places.size(); ++i) {
        EXPECT_GT(places[i].x(), places[i - 1].x());
        EXPECT_GT(places[i].y(), places[i - 1].y());
        EXPECT_EQ(places[i] - places[i - 1], places[1] - places[0]);
    }
}

TEST_F(FrameMisc, ClosingTheFrameGivesUpTheRequestNameAtOnce)
{
    // A request sent while the program ends would be taken and never done:
    // the name is free as soon as the frame has closed.
    Make();
    auto* server = new TDdeServer(Frame.get());
    server->setServiceName(QStringLiteral("tnvclose%1").arg(QCoreApplication::applicationPid()));
    QSignalSpy started(server, &TDdeServer::startFinished);
    Frame->AttachDdeServer(server);
    server->start();
    ASSERT_TRUE(started.wait(5000));
    ASSERT_TRUE(server->isListening());
    Frame->show();
    ASSERT_TRUE(Frame->close());
    EXPECT_FALSE(server->isListening());
}

namespace {

// An accepted close ends the program through the hook, after every
// document has answered; a refused one does not.
TEST_F(FrameMisc, AnAcceptedCloseCallsTheProgramsEnd)
{
    TFrameHooks hooks = BaseHooks();
    int ends = 0;
    hooks.Closed = [&](TMainForm&) { ++ends; };
    Make(std::move(hooks));
    TFakeFrameDocument* doc = AddDoc();
    Frame->show();
    doc->AgreeToClose = false;
    EXPECT_FALSE(Frame->close());
    EXPECT_EQ(ends, 0);
    doc->AgreeToClose = true;
    EXPECT_TRUE(Frame->close());
    EXPECT_EQ(ends, 1);
}

// The filter of the frame sees every event of the program. Whatever it does
// (here an action update whose change delivers a key check, as a widget
// that asks about its keys would) must not bring an event back into it: the
// nested one passes unfiltered, once, and the program goes on.
TEST_F(FrameMisc, TheFramesEventFilterNeverRunsInsideItself)
{
    Make();
    AddDoc();
    ShowActive();
    QLineEdit edit(Frame.get());
    edit.show();
    int deliveries = 0;
    // A rule that holds the action enabled, and a change of it that turns it
    // off again and asks about a key: each update would start the next.
    QAction* rule = Frame->Action(QStringLiteral("actFileNew"));
    ASSERT_TRUE(rule->isEnabled());
    const QMetaObject::Connection echo = QObject::connect(rule, &QAction::changed, &edit, [&] {
        if (!rule->isEnabled() || ++deliveries > 50)
            return; // 50: it would go on without end
        rule->setEnabled(false);
        QKeyEvent check(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&edit, &check);
    });
    const int before = Frame->EventFilterReentries();
    rule->setEnabled(false);
    QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_B, Qt::ControlModifier, QStringLiteral("b"));
    QCoreApplication::sendEvent(&edit, &key);
    QObject::disconnect(echo);
    EXPECT_GE(deliveries, 1);
    EXPECT_LE(deliveries, 2) << "no update ran inside another";
    EXPECT_EQ(Frame->EventFilterReentries() - before, deliveries) << "each nested key passed unfiltered";
    Frame->UpdateActions();
    EXPECT_TRUE(rule->isEnabled());
    // Under a modal dialog the frame's shortcuts cannot run: its actions are
    // not updated for the dialog's keys at all.
    QDialog dialog(Frame.get());
    int updates = 0, duringKey = -1;
    const QMetaObject::Connection count = QObject::connect(rule, &QAction::changed, &dialog, [&] { ++updates; });
    QTimer::singleShot(0, &dialog, [&] {
        rule->setEnabled(!rule->isEnabled());
        const int before = updates;
        QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&dialog, &key);
        duringKey = updates - before;
        dialog.reject();
    });
    dialog.exec();
    QObject::disconnect(count);
    EXPECT_EQ(duringKey, 0) << "the dialog's key updated the frame's actions";
}

} // namespace
