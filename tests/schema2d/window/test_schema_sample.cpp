// The committed sample mine as a user first meets it on the schema: shown,
// looked at and closed, it is not modified.
#include "tests/schema2d/window/Schema2DFixture.h"

#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString SamplePath()
{
    return QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv");
}

} // namespace

using SchemaSample = TSchema2DFixture;

// Which labels and whether the text blocks the schema shows is kept between
// runs: every label set counts, with each kind of working information, with
// the blocks shown and hidden.
struct TLabelSet {
    std::uint8_t Visible;
    std::uint8_t BranchInfo;
    std::uint8_t TextBlocks = 1;
};

class SchemaSampleLabels : public SchemaSample, public ::testing::WithParamInterface<TLabelSet> {
protected:
    void TearDown() override
    {
        params.Params = kept;
        SchemaSample::TearDown();
    }
    TParams2D kept = params.Params;
};

TEST_P(SchemaSampleLabels, ShowingTheSampleMineModifiesNothing)
{
    const TLabelSet set = GetParam();
    params.Params.VisibleObjects = set.Visible;
    params.Params.BranchInfo = set.BranchInfo;
    params.Params.TextBlockVisible = set.TextBlocks;
    ASSERT_TRUE(QFileInfo::exists(SamplePath())) << SamplePath().toStdString();
    // A copy: the committed file is never opened for writing.
    const QString copy = dir.filePath(QStringLiteral("demo.tnv"));
    ASSERT_TRUE(QFile::copy(SamplePath(), copy));
    frame->OpenFiles({copy});
    QApplication::processEvents();
    auto* doc = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->State().Modified());
    const QPointF placed(doc->Mine().FindUzel(1)->GetX2D(), doc->Mine().FindUzel(1)->GetY2D());
    F7();
    ASSERT_TRUE(Shema2DForm);
    // Labels count in the extents only while they are drawn.
    ASSERT_TRUE(Form().View().DetailsShown());
    Form().resize(900, 700);
    QApplication::processEvents();
    EXPECT_FALSE(doc->State().Modified());
    // Node 1 stays where the file has it.
    const TUzel* first = doc->Mine().FindUzel(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(QPointF(first->GetX2D(), first->GetY2D()), placed);
    EXPECT_TRUE(messages.Asked.isEmpty());
    CloseForm();
    EXPECT_FALSE(doc->State().Modified());
}

constexpr std::uint8_t kNumbers = TParams2D::VisibleUzelNumbers;
constexpr std::uint8_t kInfo = TParams2D::VisibleBranchInfo;
constexpr std::uint8_t kComments = TParams2D::VisibleComments;

INSTANTIATE_TEST_SUITE_P(EveryLabelBit, SchemaSampleLabels,
                         ::testing::Values(TLabelSet{0, 0}, TLabelSet{kNumbers, 0}, TLabelSet{kInfo, 0},
                                           TLabelSet{kInfo, 1}, TLabelSet{kInfo, 2}, TLabelSet{kComments, 0},
                                           TLabelSet{kNumbers | kInfo | kComments, 0},
                                           TLabelSet{kNumbers | kInfo | kComments, 2}, TLabelSet{0, 0, 0},
                                           TLabelSet{kNumbers | kInfo | kComments, 0, 0},
                                           TLabelSet{kNumbers | kInfo | kComments, 2, 0}));
