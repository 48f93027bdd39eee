/*
 * Tests the options command in the schema window, driving its modal dialog with OnModal and
 * confirming it through RunOptionsConfirmed. The fixture points the global Colors2D at its own
 * colours object and opens a 12-working document, so each test can read back what the command
 * stored. Messages go through the fixture's recorder. UpdateSchema is a no-op by default; only the
 * preview test clears it so that the real window repaints. The tests check when text blocks are
 * asked about, the number-label reset, the unit label, and that Cancel undoes the preview and
 * every edit.
 */
#include "tests/schema2d/commands/OptionsCommandSupport.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/schema2d/window/Schema2DFixture.h"

#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/OptionsSession.h"
#include "schema2d/dialogs/Options2DForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <deque>
#include <functional>

namespace {

class OptionsCommand : public TSchema2DFixture {
protected:
    // Colors2D is pointed at the fixture's colours so that the command writes there; TearDown
    // restores the saved pointer after the base teardown.
    void SetUp() override
    {
        TSchema2DFixture::SetUp();
        m_savedColors = Colors2D;
        Colors2D = &colours;
        doc = Open(QStringLiteral("Опции.tnv"), 12);
        F7();
        services.Messages = &messages;
        // A no-op schema update, so the command does not repaint the window; the preview test
        // clears it to see the real schema.
        services.UpdateSchema = [] {};
    }
    void TearDown() override
    {
        TSchema2DFixture::TearDown();
        Colors2D = m_savedColors;
    }

    TTextBlock2D* AddBlock(const QString& text)
    {
        TMine& mine = doc->Mine();
        // Each block is created at (30, 40) and added to the mine's list.
        auto* b = new TTextBlock2D(&mine.TextBlocks(), TPoint{30, 40}, text);
        mine.TextBlocks().Add(b);
        return b;
    }

    // The command with the dialog edited by `edit` and confirmed.
    void Run(const std::function<void(TOptionsForm&)>& edit) { RunOptionsConfirmed(Form(), services, edit); }

    TColors2D colours;
    TOptionsServices services;
    TChildForm* doc = nullptr;

private:
    TColors2D* m_savedColors = nullptr;
};

TEST_F(OptionsCommand, ChangedTextBlockStyleIsOfferedToTheBlocks)
{
    struct TCase {
        const char* What;
        bool Size, Name;
        std::deque<TMessageAnswer> Answers;
        bool Asked;
        int ExpectedSize;
        const char* ExpectedName;
    } cases[] = {
        {"size and name, Yes", true, true, {TMessageAnswer::Yes}, true, 14, "Courier New"},
        {"size and name, No", true, true, {TMessageAnswer::No}, true, 9, "Courier New"},
        {"name alone", false, true, {}, false, 9, "Courier New"},
        {"nothing", false, false, {}, false, 9, "Tahoma"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Resetting the window's colours per case keeps the previous case's edited style from
        // counting as unchanged.
        Form().SetColors(TColors2D());
        doc->Mine().TextBlocks().Clear();
        TTextBlock2D* block = AddBlock(QStringLiteral("Насосная"));
        block->Font().Size = 9;
        block->Font().Name = QStringLiteral("Tahoma");
        messages.Asked.clear();
        messages.Answers = c.Answers;
        Run([&c](TOptionsForm& form) {
            TProfile& p = form.Session().EditColors().TextBlock;
            if (c.Size)
                p.Font.Size = 14;
            if (c.Name)
                p.Font.Name = QStringLiteral("Courier New");
        });
        // ASSERT rather than EXPECT, so that Asked[0] is never read from an empty list.
        ASSERT_EQ(messages.Asked.size(), c.Asked ? 1 : 0);
        if (c.Asked) {
            EXPECT_EQ(messages.Asked[0].Text, TextBlockStyleQuestion());
            EXPECT_EQ(messages.Asked[0].Caption, ProgramCaption());
            EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Question);
            EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::YesNo);
        }
        EXPECT_EQ(block->Font().Size, c.ExpectedSize);
        EXPECT_EQ(block->Font().Name, QString::fromLatin1(c.ExpectedName));
    }
}

TEST_F(OptionsCommand, NoQuestionWithoutTextBlocks)
{
    Run([](TOptionsForm& form) { form.Session().EditColors().TextBlock.Font.Size = 14; });
    EXPECT_TRUE(messages.Asked.isEmpty());
    // Without any text blocks nobody is asked, but the new size still reaches the stored colours.
    EXPECT_EQ(colours.TextBlock.Font.Size, 14);
}

TEST_F(OptionsCommand, ChangedSideOfTheNumbersResetsTheLabelsAndMarksTheDocument)
{
    TUzel* node = static_cast<TUzel*>(doc->Mine().Uzels()[0]);
    node->SetNumberLabelOffset({5, 5});
    doc->State().SetModified(false);
    // Untouched: nothing moves.
    Run([](TOptionsForm&) {});
    EXPECT_EQ(node->NumberLabelOffset(), (TFloatPoint{5, 5}));
    EXPECT_FALSE(doc->State().Modified());

    const bool before = params.Params.NumBranchesBottom;
    Run([before](TOptionsForm& form) {
        form.NumbersSide()->setCurrentIndex(before ? 1 : 0);
        // setCurrentIndex does not emit activated, so the signal the dialog reacts to is emitted
        // by hand.
        Q_EMIT form.NumbersSide()->activated(before ? 1 : 0);
    });
    EXPECT_NE(params.Params.NumBranchesBottom, before);
    EXPECT_NE(node->NumberLabelOffset(), (TFloatPoint{5, 5}));
    EXPECT_TRUE(doc->State().Modified());
}

TEST_F(OptionsCommand, UnitLabelFollowsTheRulerUnits)
{
    // Units button 0 gives "pix" and button 1 gives "см".
    Run([](TOptionsForm& form) { form.UnitsButton(0)->setChecked(true); });
    EXPECT_EQ(Form().LabelCm()->text(), QStringLiteral("pix"));
    Run([](TOptionsForm& form) { form.UnitsButton(1)->setChecked(true); });
    EXPECT_EQ(Form().LabelCm()->text(), QStringLiteral("см"));
}

TEST_F(OptionsCommand, PreviewShowsOnTheSchemaAndCancelTakesItBack)
{
    services.UpdateSchema = {}; // the real schema window follows
    auto corner = [this] { return Form().ShemaBox()->grab().toImage().pixelColor(3, 3); };
    const QColor before = corner();
    ASSERT_NE(before, QColor(Qt::red));
    QColor during;
    OnModal<TOptionsForm>([&](TOptionsForm& form) {
        form.PreviewCheck()->setChecked(true);
        // The test expects 0x0000FF to paint red in the corner pixel while the preview is on.
        form.Session().EditColors().Background.Color = 0x0000FF;
        form.Edited();
        during = corner();
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    });
    RunOptionsCommand(Form(), services);
    EXPECT_EQ(during, QColor(Qt::red));
    // Cancel restores both the painted schema and the stored background colour.
    EXPECT_EQ(corner(), before);
    EXPECT_EQ(colours.Background.Color, TColors2D().Background.Color);
}

TEST_F(OptionsCommand, CancelChangesNothing)
{
    const int units = params.Params.Units;
    OnModal<TOptionsForm>([units](TOptionsForm& form) {
        form.UnitsButton(units == 0 ? 1 : 0)->setChecked(true);
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    });
    RunOptionsCommand(Form(), services);
    EXPECT_EQ(params.Params.Units, units);
}

} // namespace
