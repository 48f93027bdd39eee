/*
 * Tests TEditTextBlockForm, the dialog that edits one TTextBlock2D. The dialog fills its controls
 * from a working copy of the block (Copy()), and the colour buttons, checks and Reset change only
 * that copy. OK checks text, then angle, then size; a bad value raises a warning through the
 * message service and puts focus back on that field. Good values are written to the block and it
 * is measured again. Placement and EditTextBlock cover where the modal dialog opens, and that
 * Cancel or closing the window leaves the block as it was. The fixture builds a single block in a
 * TMine and sends warnings to a fake service that records them.
 */
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/TextBlockUnit.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeMessageService.h"

#include "app/common/SelectColorUnit.h"
#include "model/base/FontStyle.h"
#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/settings/Colors2D.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// What a block shows and stores, for "left unchanged" checks.
struct TBlockState {
    // Position and size are included, so an equality check also catches a dialog that moved or
    // re-measured the block.
    int X, Y, Width, Height;
    QString Text;
    TColor Back, Frame;
    bool Transparent, NoFrame;
    double Angle;
    TProfileFont Font;
    // The defaulted equality compares every member, font included, so any stored change makes two
    // snapshots differ.
    friend bool operator==(const TBlockState&, const TBlockState&) = default;
};

TBlockState StateOf(const TTextBlock2D& b)
{
    return {b.X(),          b.Y(),           b.Width(),   b.Height(), b.Text(), b.BackColor(),
            b.FrameColor(), b.Transparent(), b.NoFrame(), b.Angle(),  b.Font()};
}

// Gives the point to click for a 1-based palette column and row: a 5-pixel margin, a 17-pixel step
// and 6 pixels into the cell, so column 4, row 4 gives (62, 62).
QPoint CellCentre(int column, int row)
{
    return QPoint(5 + (column - 1) * 17 + 6, 5 + (row - 1) * 17 + 6);
}

// Expected angle and size texts are built with the current locale's separator, so the tests pass
// whichever locale the run uses.
QString Sep()
{
    return QString(LocaleDecimalSeparator(QLocale()));
}

class TextBlockForm : public ::testing::Test {
protected:
    // Each attribute gets a known value that the tests read back; the text uses \r\n breaks, which
    // the memo shows as \n.
    TextBlockForm()
    {
        Block = new TTextBlock2D(&Mine.TextBlocks(), TPoint{40, 60}, QStringLiteral("Насосная\r\nкамера №3"));
        Mine.TextBlocks().Add(Block);
        Block->SetBackColor(0x00CCFFFF);
        Block->SetTransparent(false);
        Block->SetFrameColor(0x00800000);
        Block->SetNoFrame(true);
        Block->Font().Size = 9;
        Block->Font().Style = FontStyle::Bold | FontStyle::StrikeOut;
        Block->Font().Color = 0x00000080;
        Block->SetAngle(12.34);
    }
    ~TextBlockForm() override { FreeSelectColorDialog(); }

    // Shows the form and waits until it is active, which the focus and key-click tests depend on.
    std::unique_ptr<TEditTextBlockForm> Open()
    {
        // Warnings go to Messages, so they are recorded in Messages.Asked rather than shown.
        auto form = std::make_unique<TEditTextBlockForm>(*Block, &Messages);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    TMine Mine;
    TTextBlock2D* Block = nullptr;
    TFakeMessageService Messages;
};

} // namespace

TEST_F(TextBlockForm, ControlsFilledFromTheBlock)
{
    const struct {
        bool transparent, noFrame;
        TFontStyles style;
        double angle;
        int size;
        QString angleText;
    } cases[] = {
        {false, true, FontStyle::Bold | FontStyle::StrikeOut, 12.34, 9, "12" + Sep() + "3"},
        {true, false, FontStyle::Italic | FontStyle::Underline, 330, 13, "330" + Sep() + "0"},
        {true, true, 0, 0, 20, "0" + Sep() + "0"},
    };
    for (const auto& c : cases) {
        Block->SetTransparent(c.transparent);
        Block->SetNoFrame(c.noFrame);
        Block->Font().Style = c.style;
        Block->Font().Size = c.size;
        Block->SetAngle(c.angle);
        TEditTextBlockForm form(*Block, &Messages);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Текстовый блок"));
        EXPECT_EQ(form.TextMemo()->toPlainText(), QStringLiteral("Насосная\nкамера №3"));
        EXPECT_EQ(form.AngleEdit()->text(), c.angleText);
        EXPECT_EQ(form.BackCheck()->isChecked(), !c.transparent);
        EXPECT_EQ(form.FrameCheck()->isChecked(), !c.noFrame);
        EXPECT_EQ(form.BoldCheck()->isChecked(), bool(c.style & FontStyle::Bold));
        EXPECT_EQ(form.ItalicCheck()->isChecked(), bool(c.style & FontStyle::Italic));
        EXPECT_EQ(form.UnderlineCheck()->isChecked(), bool(c.style & FontStyle::Underline));
        EXPECT_EQ(form.SizeBox()->currentText(), QString::number(c.size));
        // Filling the controls writes nothing back.
        EXPECT_EQ(form.Copy().Transparent(), c.transparent);
        EXPECT_EQ(form.Copy().NoFrame(), c.noFrame);
    }
    TEditTextBlockForm form(*Block, &Messages);
    QStringList sizes;
    for (int i = 0; i < form.SizeBox()->count(); ++i)
        sizes << form.SizeBox()->itemText(i);
    // The list skips some sizes (13, 17, 19), but the box is editable, which is why size 13 above
    // still shows as its current text.
    EXPECT_EQ(sizes.join(' '), QStringLiteral("4 5 6 7 8 9 10 11 12 14 15 16 18 20"));
    EXPECT_TRUE(form.SizeBox()->isEditable());
    EXPECT_EQ(form.OkButton()->text(), QStringLiteral("&ОК"));
    EXPECT_EQ(form.CancelButton()->text(), QStringLiteral("О&тмена"));
    EXPECT_EQ(form.ResetButton()->text(), QStringLiteral("&Сброс"));
    EXPECT_EQ(form.TextMemo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The copy is made for the block's list but does not join it.
    EXPECT_EQ(form.Copy().List(), &Mine.TextBlocks());
    EXPECT_EQ(Mine.TextBlocks().Count(), 1);
}

TEST_F(TextBlockForm, SwatchesShowTheColoursInsideATwoPixelMargin)
{
    TEditTextBlockForm form(*Block, &Messages);
    const struct {
        QToolButton* button;
        TColor colour;
    } cases[] = {{form.BackColorButton(), 0x00CCFFFF},
                 {form.FrameColorButton(), 0x00800000},
                 {form.FontColorButton(), 0x00000080}};
    for (const auto& c : cases) {
        // The icon pixmap is as big as the button; its corners share one face colour, a black
        // outline sits at pixel (1, 1), and from (2, 2) inward it is the swatch colour.
        const QImage glyph = c.button->icon().pixmap(c.button->iconSize()).toImage();
        ASSERT_EQ(glyph.size(), c.button->size());
        const QColor swatch = QColorFromTColor(c.colour, form.palette());
        const QColor face = glyph.pixelColor(0, 0);
        EXPECT_NE(face, swatch);
        EXPECT_EQ(glyph.pixelColor(glyph.width() - 1, glyph.height() - 1), face);
        EXPECT_EQ(glyph.pixelColor(1, 1), QColor(Qt::black)); // outline, one pixel in
        EXPECT_EQ(glyph.pixelColor(2, 2), swatch);
        EXPECT_EQ(glyph.pixelColor(glyph.width() / 2, glyph.height() / 2), swatch);
    }
}

TEST_F(TextBlockForm, OkWritesTheValuesAndKeepsStrikeOut)
{
    const struct {
        QString text, angle, size;
        bool bold, italic, underline;
        QString stored;
        double storedAngle;
        int storedSize;
        TFontStyles style;
    } cases[] = {
        {"Вентилятор\nглавного проветривания", "-30", "14", false, true, true,
         "Вентилятор\r\nглавного проветривания", 330, 14,
         FontStyle::Italic | FontStyle::Underline | FontStyle::StrikeOut},
        {"A", "370", " 7 ", true, false, false, "A", 10, 7, FontStyle::Bold | FontStyle::StrikeOut},
        {"B\n", "45" + Sep() + "5", "20", false, false, false, "B\r\n", 45.5, 20, FontStyle::StrikeOut},
        {"C", "-0" + Sep() + "5", "13", true, true, true, "C", 359.5, 13, FontStyle::All},
    };
    // OK normalizes the angle into [0, 360): -30 gives 330, 370 gives 10 and -0.5 gives 359.5. " 7
    // " is read as 7, and \n is stored as \r\n. There is no strike-out check, so StrikeOut is kept
    // from the block in every case. An unchecked back box gives Transparent, a checked frame box
    // clears NoFrame, and the block is not moved.
    for (const auto& c : cases) {
        TEditTextBlockForm form(*Block, &Messages);
        form.TextMemo()->setPlainText(c.text);
        form.AngleEdit()->setText(c.angle);
        form.SizeBox()->setEditText(c.size);
        form.BoldCheck()->setChecked(c.bold);
        form.ItalicCheck()->setChecked(c.italic);
        form.UnderlineCheck()->setChecked(c.underline);
        form.BackCheck()->setChecked(false);
        form.FrameCheck()->setChecked(true);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_EQ(form.result(), mrOk) << c.angle.toStdString();
        EXPECT_EQ(Block->Text(), c.stored);
        EXPECT_DOUBLE_EQ(Block->Angle(), c.storedAngle);
        EXPECT_EQ(Block->Font().Size, c.storedSize);
        EXPECT_EQ(Block->Font().Style, c.style);
        EXPECT_TRUE(Block->Transparent());
        EXPECT_FALSE(Block->NoFrame());
        EXPECT_EQ(Block->X(), 40);
        EXPECT_EQ(Block->Y(), 60);
        EXPECT_TRUE(Messages.Asked.isEmpty());
    }
}

// A new size or style with the text unchanged still gives the block a frame
// that fits the text.
TEST_F(TextBlockForm, OkMeasuresTheBlockAgain)
{
    // Measuring on a 400x300 image gives the block its starting width and height; the form is
    // handed the same canvas.
    QImage image(400, 300, QImage::Format_RGB32);
    TImageCanvas canvas(image);
    Mine.TextBlocks().MeasureAll(canvas);
    const int width = Block->Width();
    const int height = Block->Height();
    ASSERT_GT(width, 0);
    TEditTextBlockForm form(*Block, &Messages, nullptr, &canvas);
    form.SizeBox()->setEditText(QStringLiteral("18"));
    // Apply is called directly and returns true on valid input; going from size 9 to 18 must grow
    // both sides by more than half, with the centre kept at X plus half the width.
    ASSERT_TRUE(form.Apply());
    EXPECT_GT(Block->Width(), width * 3 / 2);
    EXPECT_GT(Block->Height(), height * 3 / 2);
    EXPECT_DOUBLE_EQ(Block->Centre().X, Block->X() + Block->Width() / 2.0);
}

TEST_F(TextBlockForm, BadInputKeepsTheDialogOpenOnTheField)
{
    enum Field { Memo, Angle, Size };
    const struct {
        QString text, angle, size;
        const char* message;
        Field field;
    } cases[] = {
        {"", "-30", "xx", "Введите текст блока", Memo}, // the text is checked first
        {"T", "", "9", "Неправильно введен угол наклона", Angle},
        {"T", "-", "9", "Неправильно введен угол наклона", Angle},
        {"T", "1-2", "9", "Неправильно введен угол наклона", Angle},
        {"T", Sep(), "9", "Неправильно введен угол наклона", Angle},
        {"T", "10", "", "Некорректное значение", Size},
        {"T", "10", "12" + Sep() + "5", "Некорректное значение", Size},
        {"T", "10", "девять", "Некорректное значение", Size},
        {"T", "10", "99999999999", "Некорректное значение", Size},
        {"T", "10", "0", "Некорректное значение", Size},
        {"T", "10", "-8", "Некорректное значение", Size},
    };
    // One snapshot serves all cases, since no rejected input may change the block.
    const TBlockState before = StateOf(*Block);
    for (const auto& c : cases) {
        Messages.Asked.clear();
        auto form = Open();
        form->TextMemo()->setPlainText(c.text);
        form->AngleEdit()->setText(c.angle);
        form->SizeBox()->setEditText(c.size);
        form->BackCheck()->setChecked(false);
        // OK takes focus before the click, so focus found on a field afterwards was put there by
        // the check.
        form->OkButton()->setFocus();
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        const std::string label = (c.text + "|" + c.angle + "|" + c.size).toStdString();
        // Exactly one warning per case: the first case also has a bad size, yet only the empty
        // text is reported. Sizes 0, negative, fractional, non-numeric and too large for an int
        // are all refused.
        ASSERT_EQ(Messages.Asked.size(), 1) << label;
        EXPECT_EQ(Messages.Asked[0].Text, QString::fromUtf8(c.message)) << label;
        EXPECT_EQ(Messages.Asked[0].Caption, ProgramCaption());
        EXPECT_EQ(Messages.Asked[0].Icon, TMessageIcon::Warning);
        EXPECT_EQ(Messages.Asked[0].Buttons, TMessageButtons::Ok);
        EXPECT_TRUE(form->isVisible()) << label;
        EXPECT_EQ(StateOf(*Block), before) << label;
        QWidget* focus = QApplication::focusWidget();
        switch (c.field) {
        case Memo:
            EXPECT_EQ(focus, form->TextMemo()) << label;
            break;
        case Angle:
            EXPECT_EQ(focus, form->AngleEdit()) << label;
            break;
        case Size:
            // Focus may land on the combo box's inner line edit, hence the ancestor test; the bad
            // size text must also be fully selected.
            EXPECT_TRUE(focus == form->SizeBox() || form->SizeBox()->isAncestorOf(focus)) << label;
            EXPECT_EQ(form->SizeBox()->lineEdit()->selectedText(), c.size) << label;
            break;
        }
        // Nothing was lost: the user's edits are still there.
        EXPECT_EQ(form->TextMemo()->toPlainText(), c.text);
        EXPECT_FALSE(form->BackCheck()->isChecked());
    }
}

TEST_F(TextBlockForm, AngleFieldTakesOnlyNumberKeys)
{
    const struct {
        QString typed, kept;
    } cases[] = {
        {"12a5", "125"}, {"-30", "-30"}, {"4" + Sep() + "5", "4" + Sep() + "5"},
        {"x+ e/*", ""},  {"1 2", "12"},  {"°9", "9"},
    };
    // Only digits, minus and the decimal separator survive typing; letters, spaces, plus, slash,
    // star and the degree sign are dropped.
    for (const auto& c : cases) {
        auto form = Open();
        form->AngleEdit()->clear();
        form->AngleEdit()->setFocus();
        QTest::keyClicks(form->AngleEdit(), c.typed);
        EXPECT_EQ(form->AngleEdit()->text(), c.kept) << c.typed.toStdString();
    }
    auto form = Open();
    form->AngleEdit()->setFocus();
    form->AngleEdit()->setText(QStringLiteral("123"));
    // Editing keys still work: "123" loses the 3 to Backspace, Left puts the cursor between 1 and
    // 2, and Delete removes the 2, leaving "1".
    QTest::keyClick(form->AngleEdit(), Qt::Key_Backspace);
    QTest::keyClick(form->AngleEdit(), Qt::Key_Left);
    QTest::keyClick(form->AngleEdit(), Qt::Key_Delete);
    EXPECT_EQ(form->AngleEdit()->text(), QStringLiteral("1"));
    // Enter reaches the dialog's default button.
    form->AngleEdit()->setText(QStringLiteral("-90"));
    // Return reaches the default OK button, which stores -90 as 270.
    QTest::keyClick(form->AngleEdit(), Qt::Key_Return);
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_FALSE(form->isVisible());
    EXPECT_DOUBLE_EQ(Block->Angle(), 270);
}

TEST_F(TextBlockForm, ColourButtonsEditTheCopyOnly)
{
    const TBlockState before = StateOf(*Block);
    auto form = Open();
    const struct {
        QToolButton* button;
        int column, row;
        TColor chosen;
        TColor (*get)(const TTextBlock2D&);
    } cases[] = {
        {form->BackColorButton(), 1, 3, 0x000000FF, [](const TTextBlock2D& b) { return b.BackColor(); }},
        {form->FrameColorButton(), 4, 4, 0x0000FF00, [](const TTextBlock2D& b) { return b.FrameColor(); }},
        {form->FontColorButton(), 5, 4, 0x00FFFF00, [](const TTextBlock2D& b) { return b.Font().Color; }},
    };
    for (const auto& c : cases) {
        QPoint shownAt;
        TColor preset = 0;
        // Each popup run records where the popup opened and the colour it was preset with, then
        // clicks one palette cell.
        OnModal<TSelectColorDialog>([&](TSelectColorDialog& popup) {
            shownAt = popup.frameGeometry().topLeft();
            preset = popup.GetColor();
            QTest::mouseClick(popup.PaletteBox(), Qt::LeftButton, {}, CellCentre(c.column, c.row));
        });
        // Read before the click, so the popup's preset can be matched against the copy's colour at
        // that moment.
        const TColor old = c.get(form->Copy());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(preset, old);
        EXPECT_EQ(shownAt, BelowRightOf(c.button));
        // The copy takes the chosen colour and the button's swatch is redrawn in it; the block
        // itself is checked only after Cancel.
        EXPECT_EQ(c.get(form->Copy()), c.chosen);
        const QImage glyph = c.button->icon().pixmap(c.button->iconSize()).toImage();
        EXPECT_EQ(glyph.pixelColor(glyph.width() / 2, glyph.height() / 2),
                  QColorFromTColor(c.chosen, form->palette()));
    }
    // Escape on the popup keeps the colour.
    OnModal<TSelectColorDialog>([](TSelectColorDialog& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
    QTest::mouseClick(form->BackColorButton(), Qt::LeftButton);
    // 0x000000FF is the colour the first case set, so Escape left it as it was.
    EXPECT_EQ(form->Copy().BackColor(), 0x000000FFu);

    // The checks set the copy's flags to their opposite.
    form->BackCheck()->setChecked(false);
    form->FrameCheck()->setChecked(true);
    EXPECT_TRUE(form->Copy().Transparent());
    EXPECT_FALSE(form->Copy().NoFrame());

    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_EQ(StateOf(*Block), before);
}

TEST_F(TextBlockForm, ResetGivesTheCopyTheProfileStyle)
{
    TColors2D profile;
    profile.TextBlock.Color = 0x00A0B0C0;
    profile.TextBlock.BorderColor = 0x00102030;
    profile.TextBlock.TransparentBack = true;
    profile.TextBlock.TransparentBorder = false;
    profile.TextBlock.Font = TProfileFont{QStringLiteral("Arial"), 11, FontStyle::Underline, 0x00005500};
    // Colors2D is a global; the local profile replaces it for this test and is restored at the
    // end, which EXPECT failures still reach.
    TColors2D* saved = Colors2D;
    Colors2D = &profile;
    const TBlockState before = StateOf(*Block);
    {
        TEditTextBlockForm form(*Block, &Messages);
        QTest::mouseClick(form.ResetButton(), Qt::LeftButton);
        // Reset takes colours, flags and font from the profile and sets the angle to 0, but keeps
        // the text; TransparentBorder false gives NoFrame false.
        EXPECT_EQ(form.Copy().BackColor(), 0x00A0B0C0u);
        EXPECT_EQ(form.Copy().FrameColor(), 0x00102030u);
        EXPECT_TRUE(form.Copy().Transparent());
        EXPECT_FALSE(form.Copy().NoFrame());
        EXPECT_EQ(form.Copy().Font(), profile.TextBlock.Font);
        EXPECT_EQ(form.Copy().Angle(), 0);
        EXPECT_EQ(form.Copy().Text(), Block->Text());
        // The controls show the reset copy.
        EXPECT_EQ(form.AngleEdit()->text(), "0" + Sep() + "0");
        EXPECT_FALSE(form.BackCheck()->isChecked());
        EXPECT_TRUE(form.FrameCheck()->isChecked());
        EXPECT_FALSE(form.BoldCheck()->isChecked());
        EXPECT_TRUE(form.UnderlineCheck()->isChecked());
        EXPECT_EQ(form.SizeBox()->currentText(), QStringLiteral("11"));
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        EXPECT_EQ(form.result(), mrCancel);
        EXPECT_EQ(StateOf(*Block), before);
    }
    {
        TEditTextBlockForm form(*Block, &Messages);
        QTest::mouseClick(form.ResetButton(), Qt::LeftButton);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_EQ(form.result(), mrOk);
        // Unlike a plain OK, the block's strike-out is not kept here, since Reset replaced the
        // whole font with the profile's.
        EXPECT_EQ(Block->Font(), profile.TextBlock.Font); // strike-out was off in the profile
        EXPECT_EQ(Block->Angle(), 0);
        EXPECT_EQ(Block->BackColor(), 0x00A0B0C0u);
    }
    Colors2D = saved;
}

TEST(TextBlockPlacement, MovedLeftAndUpIntoTheWorkArea)
{
    // The top-left may go up to the area's size minus the dialog's size, (860, 700) here; points
    // beyond are pulled back and negative ones go to the area's corner.
    const QRect area(0, 0, 1280, 1000);
    const QSize size(420, 300);
    const struct {
        QPoint asked, placed;
    } cases[] = {
        {{100, 200}, {100, 200}}, {{860, 700}, {860, 700}}, {{861, 701}, {860, 700}},
        {{1270, 50}, {860, 50}},  {{50, 990}, {50, 700}},   {{2000, 2000}, {860, 700}},
        {{-40, -10}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TEditTextBlockForm::Placement(c.asked, size, area), c.placed)
            << c.asked.x() << "," << c.asked.y();
    // For an area at (100, 40) of 600x500, the limits are 100 + 600 - 420 = 280 and 40 + 500 - 300
    // = 240.
    EXPECT_EQ(TEditTextBlockForm::Placement({500, 500}, size, QRect(100, 40, 600, 500)), QPoint(280, 240));
}

TEST_F(TextBlockForm, EditTextBlockOpensAtThePointAndWritesBackOnOk)
{
    // The cases ask for points near and at the corners of the primary screen's available area, so
    // the dialog must be pulled back inside it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QPoint at;
        bool ok;
    } cases[] = {
        {area.topLeft() + QPoint(30, 40), true},
        {QPoint(area.right() - 5, area.top() + 40), false},
        {QPoint(area.left() + 30, area.bottom() - 5), false},
        {area.bottomRight(), true},
    };
    for (const auto& c : cases) {
        // Taken for each case, since an earlier OK case has already changed the block.
        const TBlockState before = StateOf(*Block);
        QRect shown;
        OnModal<TEditTextBlockForm>([&](TEditTextBlockForm& form) {
            shown = form.frameGeometry();
            form.TextMemo()->setPlainText(QStringLiteral("Новый текст"));
            form.AngleEdit()->setText(QStringLiteral("-30"));
            QTest::mouseClick(c.ok ? form.OkButton() : form.CancelButton(), Qt::LeftButton);
        });
        const int result = EditTextBlock(c.at, *Block, nullptr, &Messages);
        EXPECT_EQ(result, c.ok ? mrOk : mrCancel);
        EXPECT_TRUE(area.contains(shown)) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(shown.topLeft(), TEditTextBlockForm::Placement(c.at, shown.size(), area));
        if (c.ok) {
            EXPECT_EQ(Block->Text(), QStringLiteral("Новый текст"));
            EXPECT_DOUBLE_EQ(Block->Angle(), 330);
            // Style is untouched by this run, so the fixture's Bold and StrikeOut remain; -30 is
            // stored as 330.
            EXPECT_EQ(Block->Font().Style, FontStyle::Bold | FontStyle::StrikeOut);
        } else {
            EXPECT_EQ(StateOf(*Block), before);
        }
    }
    // Closing the window counts as Cancel.
    OnModal<TEditTextBlockForm>([](TEditTextBlockForm& form) { form.close(); });
    EXPECT_EQ(EditTextBlock(area.topLeft(), *Block, nullptr, &Messages), mrCancel);
}
