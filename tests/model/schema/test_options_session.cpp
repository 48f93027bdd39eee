/*
 * Tests for the model behind the options dialog. TOptionsSession keeps working copies of the live
 * colours and the 2D parameters, and either writes them back on Confirm or restores the colours on
 * Cancel. The scale page helpers list zoom steps and read and check limit texts, and a text block
 * style can be pushed to blocks that already exist. TParamsState and TBlockLook gather the fields
 * under test and have defaulted equality, so one comparison checks a whole state. The session
 * tests follow the order of calls a dialog makes: construct, edit through EditColors or
 * WorkParams, possibly switch preview on or off, then Confirm or Cancel.
 */
#include "model/schema/OptionsSession.h"

#include "model/base/FontStyle.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Holds only the TParams2D fields these tests touch, so one EXPECT_EQ compares them all.
struct TParamsState {
    int Units;
    bool Line, Hint, Bottom;
    double Lim[6];
    friend bool operator==(const TParamsState&, const TParamsState&) = default;
};

TParamsState StateOf(const TParams2D& p)
{
    return {p.Units,
            p.Line,
            p.HintVisible,
            p.NumBranchesBottom,
            {p.MinLimScale, p.MaxLimScale, p.MinLabelScale, p.MaxLabelScale, p.MinFontScale, p.MaxFontScale}};
}

struct OptionsSession : ::testing::Test {
    TColors2D live;
    TParams2D params;

    // The values set here differ from the defaults, so a wrong copy or reset shows.
    OptionsSession()
    {
        live.Branch.Color = 0x112233;
        params.NumBranchesBottom = false;
        params.Units = 0;
        params.MaxLimScale = 3;
    }
};

TEST_F(OptionsSession, ConfirmingUntouchedCopiesChangesNothing)
{
    // Comparing ProfileBytes checks every colour, not only the one the fixture set.
    const QByteArray colours = live.ProfileBytes();
    const TParamsState before = StateOf(params);
    TOptionsSession s(live, params);
    s.Confirm();
    EXPECT_EQ(live.ProfileBytes(), colours);
    EXPECT_EQ(StateOf(params), before);
}

TEST_F(OptionsSession, EditsReachTheLiveColoursOnlyOnConfirm)
{
    TOptionsSession s(live, params);
    // Without preview, EditColors edits the working copy, so the live colours and params stay as
    // they were until Confirm.
    s.EditColors().Branch.Color = 0x445566;
    s.WorkParams.NumBranchesBottom = true;
    EXPECT_EQ(live.Branch.Color, 0x112233u);
    EXPECT_FALSE(params.NumBranchesBottom);
    s.Confirm();
    EXPECT_EQ(live.Branch.Color, 0x445566u);
    EXPECT_TRUE(params.NumBranchesBottom);
}

TEST_F(OptionsSession, PreviewEditsTheLiveColoursAndCancelRestoresThem)
{
    TOptionsSession s(live, params);
    s.EditColors().Uzel.Color = 0x010101;
    // Turning preview on carries the pending edit into the live colours, and from then on
    // EditColors returns the live object itself.
    s.SetPreview(true);
    EXPECT_EQ(&s.EditColors(), &live);
    EXPECT_EQ(live.Uzel.Color, 0x010101u);
    s.EditColors().Branch.Color = 0x0000FF;
    EXPECT_EQ(live.Branch.Color, 0x0000FFu);
    // Cancel puts the live colours back as they were at construction. The branch goes back to
    // 0x112233, and the node goes back to the default because the fixture never set it.
    s.Cancel();
    EXPECT_EQ(live.Branch.Color, 0x112233u);
    EXPECT_EQ(live.Uzel.Color, TColors2D().Uzel.Color);
}

TEST_F(OptionsSession, PreviewSwitchedOffDropsItsEdits)
{
    TOptionsSession s(live, params);
    s.EditColors().Uzel.Color = 0x010101;
    s.SetPreview(true);
    s.EditColors().Branch.Color = 0x0000FF;
    // Turning preview off restores the live colours and points EditColors back at WorkColors. The
    // edit made during preview is lost, and the one made before it is kept.
    s.SetPreview(false);
    EXPECT_EQ(&s.EditColors(), &s.WorkColors);
    EXPECT_EQ(live.Branch.Color, 0x112233u);
    EXPECT_EQ(s.WorkColors.Branch.Color, 0x112233u);
    EXPECT_EQ(s.WorkColors.Uzel.Color, 0x010101u);
    s.Confirm();
    EXPECT_EQ(live.Uzel.Color, 0x010101u);
    EXPECT_EQ(live.Branch.Color, 0x112233u);
}

TEST_F(OptionsSession, ConfirmWithPreviewKeepsThePreviewedColours)
{
    TOptionsSession s(live, params);
    s.SetPreview(true);
    s.EditColors().Grid.Color = 0x00FF00;
    // Confirming while preview is on leaves the previewed colours in place.
    s.Confirm();
    EXPECT_EQ(live.Grid.Color, 0x00FF00u);
}

TEST(OptionsScalePage, StepsAndLimitTexts)
{
    const QStringList steps = ScaleStepTexts();
    // The 19 steps run from 3000% down to 5%, and a value that is on no step maps to index 0.
    ASSERT_EQ(steps.size(), 19);
    EXPECT_EQ(steps.first(), QStringLiteral("3000%"));
    EXPECT_EQ(steps.last(), QStringLiteral("5%"));
    EXPECT_EQ(steps[ScaleStepIndex(1.5)], QStringLiteral("150%"));
    EXPECT_EQ(steps[ScaleStepIndex(0.25)], QStringLiteral("25%"));
    EXPECT_EQ(ScaleStepIndex(1.7), 0);
    EXPECT_EQ(LimitText(0.8), QStringLiteral("80"));
    // LimitText shows a percentage rounded to a whole number: 0.055 is 5.5% and shows as 6.
    EXPECT_EQ(LimitText(0.055), QStringLiteral("6"));
}

TEST(OptionsScalePage, ReadsAndChecksTheLimits)
{
    // The limits are percent texts. The minimum font may equal the maximum font but not exceed it,
    // and the minimum thickness may not exceed the selected step, so 200 against 150% counts as
    // reversed.
    const int step150 = ScaleStepIndex(1.5);
    const QString wrong = QStringLiteral("Некорректное значение");
    const QString reversed = QStringLiteral("Неверное соотношение пределов");
    // Each case gives the three typed texts and the step index, then the expected verdict: the
    // field to focus and its message.
    struct TCase {
        const char* MinFont;
        const char* MaxFont;
        const char* MinLim;
        int Step;
        TLimitField Field;
        QString Message;
    } cases[] = {
        {"80", "150", "80", step150, TLimitField::None, {}},
        {"150", "150", "150", step150, TLimitField::None, {}},
        {"", "150", "80", step150, TLimitField::MinFont, wrong},
        {"80", "1x", "80", step150, TLimitField::MaxFont, wrong},
        {"80", "150", ",", step150, TLimitField::MinLim, wrong},
        {"80", "150", "200", step150, TLimitField::MinLim, reversed},
        {"200", "150", "80", step150, TLimitField::MinFont, reversed},
        // Both reversed: the thickness is named first.
        {"200", "150", "200", step150, TLimitField::MinLim, reversed},
        // A typed step that is none of the list's means the selected one.
        {"80", "150", "80", -1, TLimitField::None, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.MinFont << " " << c.MaxFont << " " << c.MinLim);
        TParams2D p;
        // The decimal separator is passed in, so a lone ',' is invalid and "250,5" reads as 250.5.
        const TLimitVerdict v =
            ReadScaleLimits(p, QString::fromLatin1(c.MinFont), QString::fromLatin1(c.MaxFont),
                            QString::fromLatin1(c.MinLim), c.Step, QLatin1Char(','));
        EXPECT_EQ(v.Field, c.Field);
        EXPECT_EQ(v.Message, c.Message);
    }
}

TEST(OptionsScalePage, SuccessSetsTheLabelLimitsFromTheFontLimits)
{
    TParams2D p;
    // Step 4 means 400%, so MaxLimScale becomes 4. The typed 10, 50 and 250,5 become 0.1, 0.5 and
    // 2.505.
    const TLimitVerdict v = ReadScaleLimits(p, QStringLiteral("50"), QStringLiteral("250,5"),
                                            QStringLiteral("10"), ScaleStepIndex(4), QLatin1Char(','));
    ASSERT_TRUE(v.Ok());
    EXPECT_DOUBLE_EQ(p.MaxLimScale, 4);
    EXPECT_DOUBLE_EQ(p.MinLimScale, 0.1);
    EXPECT_DOUBLE_EQ(p.MinFontScale, 0.5);
    EXPECT_DOUBLE_EQ(p.MaxFontScale, 2.505);
    // The label limits are not typed; they take the values of the font limits.
    EXPECT_DOUBLE_EQ(p.MinLabelScale, 0.5);
    EXPECT_DOUBLE_EQ(p.MaxLabelScale, 2.505);
}

TEST(OptionsScalePage, FieldsLeftAsShownKeepTheirExactValues)
{
    TParams2D shown;
    shown.MinLimScale = 0.333;
    shown.MaxLimScale = 1.7; // no step of the list: the first is shown
    shown.MinFontScale = 0.456;
    shown.MaxFontScale = 2.345;
    TParams2D p;
    // With the shown parameters passed in, a text equal to LimitText of a shown value keeps that
    // exact value rather than the rounded one. The step index of the shown value keeps MaxLimScale
    // as it was, even though no step matches 1.7 and it shows as index 0.
    const TLimitVerdict v = ReadScaleLimits(p, LimitText(shown.MinFontScale), LimitText(shown.MaxFontScale),
                                            LimitText(shown.MinLimScale), ScaleStepIndex(shown.MaxLimScale),
                                            QLatin1Char(','), &shown);
    ASSERT_TRUE(v.Ok());
    EXPECT_EQ(p.MinLimScale, 0.333);
    EXPECT_EQ(p.MaxLimScale, 1.7);
    EXPECT_EQ(p.MinFontScale, 0.456);
    EXPECT_EQ(p.MaxFontScale, 2.345);
    // Edited fields and another step are read as typed.
    ASSERT_TRUE(ReadScaleLimits(p, QStringLiteral("47"), LimitText(shown.MaxFontScale), QStringLiteral("33"),
                                ScaleStepIndex(2), QLatin1Char(','), &shown)
                    .Ok());
    EXPECT_EQ(p.MinFontScale, 0.47);
    EXPECT_EQ(p.MinLimScale, 0.333); // "33" is what was shown
    EXPECT_EQ(p.MaxLimScale, 2);
}

// ---- text blocks -------------------------------------------------------------------------

struct TBlockLook {
    int Size;
    TFontStyles Style;
    TColor FontColor, Back, Frame;
    bool Transparent, NoFrame;
    QString Name;
    friend bool operator==(const TBlockLook&, const TBlockLook&) = default;
};

// Gathers a block's font, fill, frame and flag values for a single comparison.
TBlockLook LookOf(const TTextBlock2D& b)
{
    return {b.Font().Size,  b.Font().Style,  b.Font().Color, b.BackColor(),
            b.FrameColor(), b.Transparent(), b.NoFrame(),    b.Font().Name};
}

TEST(OptionsTextBlocks, ChangedValuesReachEveryBlock)
{
    TMine mine;
    auto* block = new TTextBlock2D(&mine.TextBlocks(), TPoint{10, 10}, QStringLiteral("Камера"));
    mine.TextBlocks().Add(block);
    // The block's own look differs from the defaults in every field, so any change that reaches it
    // shows.
    const TBlockLook own{9,    FontStyle::Italic,       0x000080, 0x00CCFFFF, 0x00800000, true,
                         true, QStringLiteral("Tahoma")};
    // Each case starts again from this look.
    auto reset = [&] {
        block->Font().Size = own.Size;
        block->Font().Style = own.Style;
        block->Font().Color = own.FontColor;
        block->SetBackColor(own.Back);
        block->SetFrameColor(own.Frame);
        block->SetTransparent(own.Transparent);
        block->SetNoFrame(own.NoFrame);
        block->Font().Name = own.Name;
    };
    const TColors2D defaults;
    const TProfile& before = defaults.TextBlock; // transparent fill and frame, Arial 8
    struct TCase {
        const char* What;
        std::function<void(TProfile&)> Change;
        bool All;
        std::function<void(TBlockLook&)> Expect;
    } cases[] = {
        {"size", [](TProfile& p) { p.Font.Size = 12; }, true, [](TBlockLook& l) { l.Size = 12; }},
        {"size, only the name asked", [](TProfile& p) { p.Font.Size = 12; }, false, [](TBlockLook&) {}},
        {"style", [](TProfile& p) { p.Font.Style = FontStyle::Bold; }, true,
         [](TBlockLook& l) { l.Style = FontStyle::Bold; }},
        {"font colour", [](TProfile& p) { p.Font.Color = 0x0000FF; }, true,
         [](TBlockLook& l) { l.FontColor = 0x0000FF; }},
        {"fill colour", [](TProfile& p) { p.Color = 0x00FF00; }, true,
         [](TBlockLook& l) { l.Back = 0x00FF00; }},
        {"fill shown again brings its colour", [](TProfile& p) { p.TransparentBack = false; }, true,
         [&](TBlockLook& l) {
             // Showing the fill again also brings the profile's fill colour, even though the
             // colour itself was not changed.
             l.Transparent = false;
             l.Back = before.Color;
         }},
        {"frame shown again brings its colour", [](TProfile& p) { p.TransparentBorder = false; }, true,
         [&](TBlockLook& l) {
             l.NoFrame = false;
             l.Frame = before.BorderColor;
         }},
        {"name alone", [](TProfile& p) { p.Font.Name = QStringLiteral("Courier New"); }, false,
         [](TBlockLook& l) { l.Name = QStringLiteral("Courier New"); }},
        {"name with the rest",
         [](TProfile& p) {
             p.Font.Name = QStringLiteral("Courier New");
             p.Font.Size = 5;
         },
         true,
         [](TBlockLook& l) {
             l.Name = QStringLiteral("Courier New");
             l.Size = 5;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        reset();
        // The edited profile starts as a copy of the default text block profile, and then the case
        // makes its one change.
        TProfile now(true, true, true, false, true, true);
        now.Assign(before);
        c.Change(now);
        // Only fields that differ between before and now reach the blocks. With All false only the
        // font name does, so the size-only case leaves the block as it was.
        ApplyTextBlockStyle(mine.TextBlocks(), before, now, c.All);
        TBlockLook expected = own;
        c.Expect(expected);
        EXPECT_EQ(LookOf(*block), expected);
    }
}

TEST(OptionsTextBlocks, QuestionText)
{
    // The question is compared exactly, including its \r\n line breaks.
    EXPECT_EQ(TextBlockStyleQuestion(),
              QStringLiteral("Были изменены установки по умолчанию для текстовых блоков.\r\nХотите ли вы "
                             "применить эти установки для уже созданных блоков?\r\n(название шрифта будет "
                             "установлено для всех блоков автоматически)"));
}

} // namespace
