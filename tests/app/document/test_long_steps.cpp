// The long steps of a document as the user starts them in the frame: File >
// Open and Ctrl+S on a mine big enough for several slices show the
// hourglass and a moving bar, and the open draws the screen before it reads.
#include "tests/support/FakeLibraries.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/ProgressProbe.h"
#include "tests/support/SampleMine.h"

#include "app/document/ChildUnit.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainUnit.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// 8000 workings make the file big enough for the read and the write to move the bar several times.
constexpr int kWorkings = 8000;

class LongSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Config is a global pointer; it points at this fixture's config until TearDown.
        Config = &config;
        config.Files.clear();
        path = dir.filePath(QStringLiteral("big.tnv"));
        // Each test starts from a freshly written sample mine in a temporary directory.
        ASSERT_TRUE(WriteSampleMine(path, kWorkings));
        TDocumentHookServices services;
        services.Child.Messages = &messages;
        services.Child.Libraries = libraries.Connected();
        services.Child.ChooseSaveFile = [this](QWidget*, const QString&, const QString&, int& index) {
            uncovered.update();
            index = 1;
            return saveAs;
        };
        TFrameHooks hooks;
        hooks.Messages = &messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.ChooseOpenFiles = [this](QWidget*, const QString&) {
            // The dialog has just gone: what it covered waits to be drawn
            // again (another window than the frame, whose own repaints
            // would take it along).
            uncovered.update();
            return QStringList{path};
        };
        // The hooks go in before the frame is built.
        InstallDocumentHooks(hooks, std::move(services));
        frame = std::make_unique<TMainForm>(std::move(hooks));
        frame->resize(900, 600);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // A separate window stands for what a dialog covered; the probe watches its repaint.
        uncovered.resize(200, 100);
        uncovered.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&uncovered));
        // Pending paints of the two new windows are done here, so they don't count as paints of
        // the steps under test.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame is destroyed while Config still points at the live config.
        frame.reset();
        Config = nullptr;
    }

    void Trigger(TFrameAction id)
    {
        // Enabled states are refreshed first; asserting that the action is enabled keeps a
        // disabled action from silently doing nothing.
        frame->UpdateActions();
        QAction* action = frame->Action(id);
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
    }
    TProgressBar* Bar() const { return frame->StatusPanels()->ProgressBar(); }
    // After a long step the hourglass is gone, the bar is hidden and no progress is running.
    void ExpectEnded() const
    {
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(Bar()->isVisible());
        EXPECT_FALSE(frame->StatusPanels()->ProgressRunning());
    }

    QTemporaryDir dir;
    QString path, saveAs;
    TConfig config;
    TFakeMessageService messages;
    TFakeLibraries libraries;
    std::unique_ptr<TMainForm> frame;
    QWidget uncovered;
};

} // namespace

TEST_F(LongSteps, OpenDrawsTheScreenThenMovesTheBarUnderTheHourglass)
{
    // The probe records the bar's paints and whether the watched window was drawn before them.
    TProgressProbe probe(Bar(), [this](QWidget* w) { return w == &uncovered; });
    Trigger(TFrameAction::FileOpen);
    auto* doc = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Mine().Branches().Count(), kWorkings);
    EXPECT_TRUE(messages.Asked.isEmpty());

    ASSERT_FALSE(probe.Paints.empty());
    EXPECT_TRUE(probe.Paints.front().WatchedBefore) << "the dialog's place is drawn before the read";
    EXPECT_TRUE(probe.AllWithWaitCursor());
    EXPECT_TRUE(probe.Rising());
    // At least three paints fall at positions between the start and the end, not just the two
    // ends.
    EXPECT_GE(probe.InnerPositions(), 3);
    EXPECT_EQ(Bar()->Maximum(), 1000);
    EXPECT_EQ(probe.Paints.back().Position, 1000);
    ExpectEnded();
    // The queued events are handled before actions are checked again.
    QApplication::processEvents();
    // The document takes commands again once the read is over.
    frame->UpdateActions();
    EXPECT_TRUE(frame->Action(TFrameAction::FileSaveAs)->isEnabled());
}

TEST_F(LongSteps, SaveMovesTheBarWhileTheMineIsWrittenAndDeflated)
{
    Trigger(TFrameAction::FileOpen);
    auto* doc = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(doc);
    QApplication::processEvents();
    // Marking the document modified makes Save actually write it.
    doc->SetModified(true);

    TProgressProbe probe(Bar());
    Trigger(TFrameAction::FileSave);
    EXPECT_FALSE(doc->Modified());
    EXPECT_TRUE(messages.Asked.isEmpty());
    EXPECT_TRUE(probe.AllWithWaitCursor());
    EXPECT_TRUE(probe.Rising());
    // The nodes and workings written fill the first 400 steps.
    int writing = 0;
    for (const TProgressProbe::TPaint& p : probe.Paints)
        writing += p.Position > 0 && p.Position < 400;
    EXPECT_GE(writing, 2);
    EXPECT_GE(probe.InnerPositions(), 3);
    ExpectEnded();
}

TEST_F(LongSteps, SaveAsDrawsWhatTheDialogCoveredBeforeWriting)
{
    Trigger(TFrameAction::FileOpen);
    auto* doc = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(doc);
    QApplication::processEvents();
    saveAs = dir.filePath(QStringLiteral("copy.tnv"));
    TProgressProbe probe(Bar(), [this](QWidget* w) { return w == &uncovered; });
    Trigger(TFrameAction::FileSaveAs);
    // Save As really wrote the chosen file.
    EXPECT_TRUE(QFileInfo::exists(saveAs));
    ASSERT_FALSE(probe.Paints.empty());
    EXPECT_TRUE(probe.Paints.front().WatchedBefore);
    EXPECT_TRUE(probe.AllWithWaitCursor());
    ExpectEnded();
}

TEST_F(LongSteps, AMissingFileEndsTheHourglassAndKeepsTheWindow)
{
    // Points the open dialog at a file that was never written.
    path = dir.filePath(QStringLiteral("gone.tnv"));
    Trigger(TFrameAction::FileOpen);
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Файл %1 не найден").arg(path));
    // The failed open adds no document window.
    ASSERT_EQ(frame->DocumentCount(), 1);
    ExpectEnded();
    QApplication::processEvents();
    frame->UpdateActions();
    EXPECT_TRUE(frame->Action(TFrameAction::FileOpen)->isEnabled());
}
