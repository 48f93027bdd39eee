// Keys while the pipe editor is active: whatever they reach, each reaches
// one command only.
#include "tests/editors/pipes/PipeEditorFixture.h"
#include "tests/support/ShortcutProbe.h"

#include "app/common/Help.h"
#include "app/frame/MainUnit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class PipeEditorKeys : public PipeEditorFixture { };

TEST_F(PipeEditorKeys, NoKeyReachesTwoCommands)
{
    TEditPipeForm* form = Open(1);
    ASSERT_TRUE(form);
    frame->UpdateActions();
    TShortcutProbe probe;
    const QList<QKeySequence> keys = ProgramShortcutKeys();
    ASSERT_GT(keys.size(), 20);
    for (const QKeySequence& key : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        for (const TShortcutProbe::TDelivery& d : probe.Press(form, key))
            EXPECT_FALSE(d.Ambiguous) << d.Name.toStdString();
    }
}

// Ctrl+E in the working grid opens the editor as the active window: the
// keys that follow, F1 among them, are the editor's.
TEST_F(PipeEditorKeys, CtrlEFromTheGridGivesTheEditorTheKeysAndItsHelp)
{
    QTemporaryDir root;
    THelp& help = THelp::instance();
    help.setRoot(root.path() + u'/');
    QList<QUrl> opened;
    help.setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    THelpKeyFilter keys;
    qApp->installEventFilter(&keys);

    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    doc->GotoBranch(W(2), false);
    QWidget* grid = doc->BranchGridPart().Widget();
    grid->setFocus();
    frame->UpdateActions();
    for (const int context : {HelpContextOf(grid), int(TEditPipeForm::HelpContext)}) {
        QDir().mkpath(QFileInfo(help.pageFile(context)).path());
        QFile page(help.pageFile(context));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    ASSERT_NE(HelpContextOf(grid), int(TEditPipeForm::HelpContext));

    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    TEditPipeForm* form = EditPipeForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Branch(), W(2));
    // (A tool window counts as active while its owner is: ask the program.)
    EXPECT_TRUE(QTest::qWaitFor([form] { return QApplication::activeWindow() == form; }));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(form->isAncestorOf(focus)) << focus->metaObject()->className();
    QTest::keyClick(focus, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("context-%1").arg(int(TEditPipeForm::HelpContext)));

    // Opened again over the grid, the open editor is brought back active.
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(EditPipeForm(), form);
    // (A tool window counts as active while its owner is: ask the program.)
    EXPECT_TRUE(QTest::qWaitFor([form] { return QApplication::activeWindow() == form; }));
    EXPECT_TRUE(form->isAncestorOf(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");

    qApp->removeEventFilter(&keys);
    help.setUrlOpener(nullptr);
    help.setRoot(QString());
}

} // namespace
