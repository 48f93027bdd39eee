/*
 * Tests the colour popup: the palette grid and the cell a colour marks, the pixels it paints, how
 * clicks and pointer moves map to cells, cancelling, the delegated full colour dialog, placement
 * on the screen, and the shared popup behind PickColor. Interactive tests go through RunPopup. It
 * queues the test's action on the popup's own event loop before ExecuteAt blocks, then closes with
 * Escape anything the action left open, so no run hangs. CellCentre turns a 1-based column and row
 * into the centre pixel of that cell on the palette box, from a 5-pixel offset and a 17-pixel
 * pitch.
 */
#include "app/common/SelectColorUnit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// For column 3, row 2 this gives (5 + 2 * 17 + 6, 5 + 1 * 17 + 6) = (45, 28).
QPoint CellCentre(int column, int row) { return QPoint(5 + (column - 1) * 17 + 6, 5 + (row - 1) * 17 + 6); }

// Runs the popup modally at `at`; `act` runs once it is up. Whatever `act`
// leaves open is closed with Escape afterwards and reported in stillOpen.
struct TRun {
    bool Result = false;
    bool StillOpen = false;
    QRect Geometry;
};

// The run captured by reference stays valid because ExecuteAt blocks until the popup closes; tying
// the timer to the dialog drops it if the dialog is destroyed first.
TRun RunPopup(TSelectColorDialog& dialog, QPoint at, const std::function<void()>& act)
{
    TRun run;
    QTimer::singleShot(0, &dialog, [&] {
        run.Geometry = dialog.frameGeometry();
        act();
        if (dialog.isVisible()) {
            run.StillOpen = true;
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
    });
    run.Result = dialog.ExecuteAt(at);
    return run;
}

QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

} // namespace

TEST(SelectColor, PaletteStoredColumnByColumn)
{
    const struct { int c, r; TColor colour; } cases[] = {
        {1, 1, 0x00000000}, {1, 3, 0x000000FF}, {1, 5, 0x00CC99FF}, {2, 1, 0x00003399},
        {4, 4, 0x0000FF00}, {4, 5, 0x0000FF00}, {6, 3, 0x00FF3366}, {7, 4, 0x00663399},
        {8, 1, 0x00333333}, {8, 5, 0x00FFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaletteColor(c.c, c.r), c.colour) << c.c << "," << c.r;
}

// Cells (4, 4) and (4, 5) hold the same colour, so the marked cell is the first match in
// column-by-column order. A colour with no match, including one with the top byte set, marks (0,
// 0).
TEST(SelectColor, SettingAColourMarksTheFirstEqualCell)
{
    TSelectColorDialog dialog;
    EXPECT_EQ(dialog.GetColor(), 0x00000000u);
    EXPECT_EQ(dialog.MarkedCell(), (TPoint{1, 1}));
    const struct { TColor colour; TPoint cell; } cases[] = {
        {0x0000FF00, {4, 4}}, {0x00808080, {6, 2}}, {0x00FFFFFF, {8, 5}}, {0x00123456, {0, 0}},
        {0xFF00000F, {0, 0}},
    };
    for (const auto& c : cases) {
        dialog.SetColor(c.colour);
        EXPECT_EQ(dialog.GetColor(), c.colour);
        EXPECT_EQ(dialog.MarkedCell(), c.cell) << std::hex << c.colour;
    }
    EXPECT_EQ(dialog.property("helpContext").toInt(), 31);
}

TEST(SelectColor, PaintsCellsMarkAndSampleInWindowsByteOrder)
{
    TSelectColorDialog dialog;
    dialog.SetColor(0x00123456);   // not in the palette: sample only
    const QImage sample = dialog.Sample()->grab().toImage();
    // The colour keeps red in its low byte: 0x00123456 paints red 0x56, green 0x34 and blue 0x12.
    EXPECT_EQ(sample.pixelColor(11, 11), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(dialog.Sample()->toolTip(), QStringLiteral("Текущий цвет"));

    dialog.SetColor(0x000000FF);   // red, column 1 row 3
    const QImage box = dialog.PaletteBox()->grab().toImage();
    EXPECT_EQ(box.pixelColor(CellCentre(1, 3)), QColor(255, 0, 0));
    EXPECT_EQ(box.pixelColor(CellCentre(6, 3)), QColor(0x66, 0x33, 0xFF));
    // Grey outline on the cell's own edge, the highlight around the marked one.
    const QPoint topLeft13(5, 5 + 2 * 17);
    // topLeft13 is (5, 39), the top-left pixel of cell (1, 3). Two pixels up and left of it lies
    // the marked cell's Light frame, while at (3, 3) the unmarked cell (1, 1) shows only the
    // Button background.
    EXPECT_EQ(box.pixelColor(topLeft13), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(box.pixel(topLeft13 + QPoint(-2, -2)), dialog.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(box.pixel(QPoint(5 - 2, 5 - 2)), dialog.palette().color(QPalette::Button).rgb());
}

TEST(SelectColor, ClickingChoosesByThePitchGrid)
{
    TSelectColorDialog dialog;
    // The cases expect column x / 17 + 1 and row y / 17 + 1. So (33, 3) is column 2, x 140 is
    // column 9 and y 88 is row 6, and the last two fall outside the 8 by 5 grid.
    const struct { QPoint at; bool chosen; TColor colour; } cases[] = {
        {CellCentre(3, 2), true, 0x00008080},
        {CellCentre(8, 5), true, 0x00FFFFFF},
        {QPoint(1, 1), true, 0x00000000},        // the gap before a cell belongs to it
        {QPoint(16 + 17, 3), true, 0x00003399},  // just inside column 2's pitch
        {QPoint(140, 10), false, 0},             // column 9: nothing
        {QPoint(10, 88), false, 0},              // row 6: nothing
    };
    for (const auto& c : cases) {
        // Reset before each run, so a click that chooses nothing can be seen to leave 0x00ABCDEF.
        dialog.SetColor(0x00ABCDEF);
        const TRun run = RunPopup(dialog, QPoint(100, 100), [&] {
            QTest::mouseClick(dialog.PaletteBox(), Qt::LeftButton, {}, c.at);
        });
        EXPECT_EQ(run.Result, c.chosen) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(run.StillOpen, !c.chosen);
        EXPECT_EQ(dialog.GetColor(), c.chosen ? c.colour : 0x00ABCDEFu);
    }
}

TEST(SelectColor, HoverFollowsThePointer)
{
    TSelectColorDialog dialog;
    dialog.show();
    QTest::mouseMove(dialog.PaletteBox(), CellCentre(2, 4));
    EXPECT_EQ(dialog.HoveredCell(), (TPoint{2, 4}));
    const QImage box = dialog.PaletteBox()->grab().toImage();
    // A raised frame 3 pixels outside the hovered cell (2, 4): Light at its top-left corner (19,
    // 53), Dark at its bottom-right.
    const QRect around(5 + 17 - 3, 5 + 3 * 17 - 3, 18, 18);
    EXPECT_EQ(box.pixel(around.topLeft()), dialog.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(box.pixel(around.bottomRight()), dialog.palette().color(QPalette::Dark).rgb());
    QTest::mouseMove(dialog.PaletteBox(), QPoint(141, 2));
    // Hover is reported even past the grid, here as column 9.
    EXPECT_EQ(dialog.HoveredCell(), (TPoint{9, 1}));
    dialog.hide();
}

TEST(SelectColor, EscapeAndXChangeNothing)
{
    TSelectColorDialog dialog;
    dialog.SetColor(0x00FFCC00);
    TRun run = RunPopup(dialog, QPoint(10, 10), [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_FALSE(run.Result);
    EXPECT_FALSE(run.StillOpen);
    run = RunPopup(dialog, QPoint(10, 10), [&] { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); });
    EXPECT_FALSE(run.Result);
    EXPECT_FALSE(run.StillOpen);
    EXPECT_EQ(dialog.GetColor(), 0x00FFCC00u);
    EXPECT_EQ(dialog.MarkedCell(), (TPoint{6, 4}));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("X"));
    EXPECT_TRUE(dialog.CancelButton()->font().bold());
    EXPECT_EQ(dialog.CancelButton()->toolTip(), QStringLiteral("Отмена"));
}

TEST(SelectColor, OtherColoursGoThroughTheFullDialog)
{
    TSelectColorDialog dialog;
    dialog.SetColor(0x00FF99CC);
    std::vector<TColor> offered;
    std::optional<TColor> answer;
    // Replaces the full colour dialog. An empty optional acts as its cancel, and each call records
    // the colour it was offered.
    dialog.SetColorDialog([&](QWidget*, TColor initial) { offered.push_back(initial); return answer; });

    TRun run = RunPopup(dialog, QPoint(50, 50), [&] { dialog.OtherColorsButton()->click(); });
    EXPECT_FALSE(run.Result);          // cancelled there: the popup stays until Escape
    EXPECT_TRUE(run.StillOpen);
    EXPECT_EQ(dialog.GetColor(), 0x00FF99CCu);

    answer = 0x00102030;
    run = RunPopup(dialog, QPoint(50, 50), [&] { dialog.OtherColorsButton()->click(); });
    EXPECT_TRUE(run.Result);
    EXPECT_FALSE(run.StillOpen);
    EXPECT_EQ(dialog.GetColor(), 0x00102030u);
    EXPECT_EQ(dialog.MarkedCell(), (TPoint{0, 0}));
    EXPECT_EQ(offered, (std::vector<TColor>{0x00FF99CC, 0x00FF99CC}));
    EXPECT_EQ(dialog.OtherColorsButton()->text(), QStringLiteral("Другие цвета ..."));
}

TEST(SelectColor, StaysFullyOnTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const QSize popup(150, 125);
    // On an 800 by 600 screen with a 150 by 125 popup, the top-left is clamped to at most (650,
    // 475) and at least (0, 0), each axis on its own.
    const struct { QPoint at, placed; } cases[] = {
        {{100, 100}, {100, 100}}, {{650, 475}, {650, 475}}, {{651, 476}, {650, 475}},
        {{799, 599}, {650, 475}}, {{2000, 50}, {650, 50}},  {{-30, -5}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSelectColorDialog::Placement(c.at, popup, screen), c.placed) << c.at.x() << "," << c.at.y();
    // For a second screen at x 800, the right edge is 800 + 1024 = 1824, so the popup's x becomes
    // 1824 - 150 = 1674.
    EXPECT_EQ(TSelectColorDialog::Placement({1900, 10}, popup, QRect(800, 0, 1024, 768)), QPoint(1674, 10));

    // The real popup at the corners of the offscreen screen.
    TSelectColorDialog dialog;
    const QRect s = ScreenRect();
    for (const QPoint at : {s.bottomRight(), QPoint(s.right(), s.top()), s.topLeft(), s.center()}) {
        const TRun run = RunPopup(dialog, at, [] {});
        EXPECT_TRUE(s.contains(run.Geometry)) << at.x() << "," << at.y();
        EXPECT_EQ(run.Geometry.size(), dialog.size());
    }
    // At the bottom-right corner the popup shifts just far enough to end on the screen's last
    // pixel; at the centre it keeps the requested top-left.
    const TRun corner = RunPopup(dialog, s.bottomRight(), [] {});
    EXPECT_EQ(corner.Geometry.bottomRight(), s.bottomRight());
    const TRun middle = RunPopup(dialog, s.center(), [] {});
    EXPECT_EQ(middle.Geometry.topLeft(), s.center());
}

TEST(SelectColor, OneSharedPopupKeepsItsColourForColourButtons)
{
    QWidget owner;
    owner.setGeometry(40, 40, 200, 100);
    auto* button = new QPushButton(QStringLiteral("Цвет"), &owner);
    button->setGeometry(10, 20, 60, 24);
    owner.show();
    // Both points lie on the button's bottom edge, at y 20 + 24 = 44 in owner coordinates: at its
    // left x 10 and at its right x 10 + 60 = 70.
    EXPECT_EQ(BelowLeftOf(button), owner.mapToGlobal(QPoint(10, 44)));
    EXPECT_EQ(BelowRightOf(button), owner.mapToGlobal(QPoint(70, 44)));

    TSelectColorDialog& popup = SelectColorDialog();
    EXPECT_EQ(&popup, &SelectColorDialog());
    TColor colour = 0x0000CCFF;
    QRect where;
    QTimer::singleShot(0, &popup, [&] {
        where = popup.frameGeometry();
        EXPECT_EQ(popup.MarkedCell(), (TPoint{2, 4}));   // preset by the caller
        QTest::mouseClick(popup.PaletteBox(), Qt::LeftButton, {}, CellCentre(5, 4));
    });
    // PickColor presets the shared popup with the caller's colour, which marks cell (2, 4). It
    // writes the clicked cell's colour back only when it returns true.
    EXPECT_TRUE(PickColor(colour, BelowLeftOf(button)));
    EXPECT_EQ(colour, 0x00FFFF00u);
    EXPECT_EQ(where.topLeft(), BelowLeftOf(button));

    TColor kept = 0x00000080;
    QTimer::singleShot(0, &popup, [&] { QTest::keyClick(&popup, Qt::Key_Escape); });
    EXPECT_FALSE(PickColor(kept, BelowLeftOf(button)));
    EXPECT_EQ(kept, 0x00000080u);
    EXPECT_EQ(SelectColorDialog().GetColor(), 0x00000080u);   // the preset stays for the next caller
    // Releases the shared popup that this test obtained through SelectColorDialog.
    FreeSelectColorDialog();
}

TEST(SelectColor, OtherColoursCaptionFitsItsButton)
{
    TSelectColorDialog dialog;
    const QPushButton* other = dialog.OtherColorsButton();
    const QFontMetrics fm(other->font());
    // The caption must leave at least eight pixels of room beyond its drawn width.
    EXPECT_LE(fm.horizontalAdvance(other->text()) + 8, other->width());
}
