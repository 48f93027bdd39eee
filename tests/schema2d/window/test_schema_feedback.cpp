// F7 on a mine big enough for several slices: the new window is drawn
// first, then the frame's bar moves under the hourglass while the window
// takes its document; the picture export moves the bar as well.
#include "tests/schema2d/window/Schema2DFixture.h"
#include "tests/support/ProgressProbe.h"

#include "tests/app/support/ModalSupport.h"

#include "app/frame/FrameStatusBar.h"
#include "schema2d/dialogs/SaveBmpUnit.h"

#include <QFileInfo>
#include <QPushButton>

class Schema2DFeedback : public TSchema2DFixture {};

TEST_F(Schema2DFeedback, F7DrawsTheWindowThenMovesTheBarWhileItAttaches)
{
    TChildForm* doc = Open(QStringLiteral("big.tnv"), 6000);
    ASSERT_TRUE(doc);
    QApplication::processEvents();
    TProgressBar* bar = frame->StatusPanels()->ProgressBar();
    TProgressProbe probe(bar, [](QWidget* w) { return Shema2DForm && w->window() == Shema2DForm; });
    F7();
    ASSERT_TRUE(Shema2DForm);
    EXPECT_EQ(Form().ChildForm(), doc);
    EXPECT_EQ(Form().View().VisibleBranches().size(), 6000u);

    ASSERT_FALSE(probe.Paints.empty());
    EXPECT_TRUE(probe.Paints.front().WatchedBefore) << "the window is on the screen before the bar moves";
    EXPECT_TRUE(probe.AllWithWaitCursor());
    EXPECT_TRUE(probe.Rising());
    EXPECT_GE(probe.InnerPositions(), 3);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(Schema2DFeedback, ASmallMineAttachesWithoutTheBar)
{
    ASSERT_TRUE(Open(QStringLiteral("small.tnv"), 40));
    TProgressProbe probe(frame->StatusPanels()->ProgressBar());
    F7();
    ASSERT_TRUE(Shema2DForm);
    EXPECT_TRUE(probe.Paints.empty());
    EXPECT_EQ(Form().View().VisibleBranches().size(), 40u);
}

// The picture command of the schema window: the frame's bar runs under the
// hourglass while the bands are painted and is gone with it afterwards.
TEST_F(Schema2DFeedback, ExportFromTheWindowMovesTheFramesBar)
{
    ASSERT_TRUE(Open(QStringLiteral("e.tnv"), 200));
    F7();
    ASSERT_TRUE(Shema2DForm);
    const QString file = dir.filePath(QStringLiteral("e.bmp"));
    Actions().SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&) { return file; };
    TProgressBar* bar = frame->StatusPanels()->ProgressBar();
    TProgressProbe probe(bar);
    OnModal<TSaveBMPForm>([](TSaveBMPForm& f) { f.BtnOK()->click(); });
    Fire(TSchemaAction::SavePicture);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(messages.Asked.isEmpty());
    ASSERT_FALSE(probe.Paints.empty());
    EXPECT_TRUE(probe.AllWithWaitCursor());
    EXPECT_EQ(probe.Paints.back().Position, 1000);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(bar->isVisible());
}
