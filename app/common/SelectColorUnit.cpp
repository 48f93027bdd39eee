/*
 * A small frameless colour popup: a grid of fixed palette cells, a sample of the current colour, a
 * cancel button and a button for the system colour dialog. The dialog holds the chosen colour, the
 * marked cell that matches it and the hovered cell; the palette box and the sample only draw from
 * those fields and report mouse activity back. One shared instance is created on demand, and
 * PickColor loads it with a colour, opens it at a screen point clamped to the screen, and hands
 * the colour back on acceptance.
 */
#include "app/common/SelectColorUnit.h"

#include "app/common/ControlUtils.h"

#include "model/base/Utils.h"

#include <QColorDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace {

// Stored column by column: each run of PaletteRows entries is one column, top to bottom, which is
// how PaletteColor indexes it.
constexpr std::array<TColor, PaletteColumns * PaletteRows> kPalette = {
    0x00000000, 0x00000080, 0x000000FF, 0x00FF00FF, 0x00CC99FF,
    0x00003399, 0x000066FF, 0x000099FF, 0x0000CCFF, 0x0099CCFF,
    0x00003333, 0x00008080, 0x0000CC99, 0x0000FFFF, 0x0099FFFF,
    0x00003300, 0x00008000, 0x00669933, 0x0000FF00, 0x0000FF00,
    0x00663300, 0x00808000, 0x00CCCC33, 0x00FFFF00, 0x00FFFFCC,
    0x00800000, 0x00808080, 0x00FF3366, 0x00FFCC00, 0x00FFCC99,
    0x00993333, 0x00996666, 0x00800080, 0x00663399, 0x00FF99CC,
    0x00333333, 0x00808080, 0x00999999, 0x00C0C0C0, 0x00FFFFFF,
};

constexpr int kBoxWidth = 144;
constexpr int kBoxHeight = 91;
constexpr int kCellOrigin = 5;
constexpr int kCellGap = 5;

// Top-left edges in one colour, bottom-right edges in the other, inside r.
void Frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // Right and bottom edges are drawn first, so the top-left colour wins at the two corners the
    // edges share.
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    p.setPen(bottomRight);
    p.drawLine(rt, t, rt, b);
    p.drawLine(l, b, rt, b);
    p.setPen(topLeft);
    p.drawLine(l, t, rt, t);
    p.drawLine(l, t, l, b);
}

} // namespace

QColor QColorFromTColor(TColor colour, const QPalette&)
{
    return ColorToQColor(colour);
}

TColor PaletteColor(int column, int row)
{
    // Columns and rows count from 1; anything outside the grid, including the 0,0 that means no
    // cell, gives 0.
    if (column < 1 || column > PaletteColumns || row < 1 || row > PaletteRows)
        return 0;
    return kPalette[static_cast<std::size_t>((column - 1) * PaletteRows + (row - 1))];
}

// ---------------------------------------------------------------- palette box

class TColorPaletteBox : public QWidget {
public:
    explicit TColorPaletteBox(TSelectColorDialog* owner) : QWidget(owner), Owner(owner)
    {
        setMouseTracking(true);
        setFixedSize(kBoxWidth, kBoxHeight);
    }

    int CellWidth() const { return (width() - 45) / PaletteColumns; }
    int CellHeight() const { return (height() - 30) / PaletteRows; }
    int PitchX() const { return CellWidth() + kCellGap; }
    int PitchY() const { return CellHeight() + kCellGap; }

    TPoint CellAt(const QPoint& pos) const
    {
        // A position before the box's origin, or a zero pitch, gives 0,0, which every caller
        // treats as no cell.
        if (pos.x() < 0 || pos.y() < 0 || PitchX() <= 0 || PitchY() <= 0)
            return TPoint{0, 0};
        // Columns and rows past the grid are returned as they are; CellClicked and the painting
        // ignore them.
        return TPoint{pos.x() / PitchX() + 1, pos.y() / PitchY() + 1};
    }

    QRect CellRect(int column, int row) const
    {
        return QRect(kCellOrigin + (column - 1) * PitchX(), kCellOrigin + (row - 1) * PitchY(),
                     CellWidth(), CellHeight());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        // The marked cell sits in a sunken frame over a light square, and the hovered cell gets a
        // raised frame drawn after its colour, so on the marked cell the hover frame covers the
        // sunken one.
        const QColor highlight = pal.color(QPalette::Light);
        const QColor shadow = pal.color(QPalette::Dark);
        p.fillRect(rect(), pal.color(QPalette::Button));
        for (int c = 1; c <= PaletteColumns; ++c) {
            for (int r = 1; r <= PaletteRows; ++r) {
                const QRect cell = CellRect(c, r);
                const QRect around = cell.adjusted(-3, -3, 3, 3);
                if (Owner->FMarked == TPoint{c, r}) {
                    p.fillRect(around, highlight);
                    Frame3D(p, around, shadow, highlight);
                }
                p.fillRect(cell, ColorToQColor(PaletteColor(c, r)));
                p.setPen(QColor(0x80, 0x80, 0x80));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                if (Owner->FHovered == TPoint{c, r})
                    Frame3D(p, around, highlight, shadow);
            }
        }
    }

    // Mouse tracking is on, so the hover follows the pointer without a button held down.
    void mouseMoveEvent(QMouseEvent* e) override { Owner->SetHovered(CellAt(e->position().toPoint())); }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release outside the box, such as after dragging off it, picks nothing.
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
            return;
        const TPoint cell = CellAt(e->position().toPoint());
        Owner->SetHovered(cell);
        Owner->CellClicked(cell);
    }

private:
    TSelectColorDialog* Owner;
};

// ---------------------------------------------------------------- sample

class TColorSample : public QWidget {
public:
    explicit TColorSample(TSelectColorDialog* owner) : QWidget(owner), Owner(owner)
    {
        setFixedSize(22, 22);
        setToolTip(QStringLiteral("Текущий цвет"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(Owner->GetColor()));
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    TSelectColorDialog* Owner;
};

// ---------------------------------------------------------------- popup

TSelectColorDialog::TSelectColorDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SelectColorDialog"));
    setProperty("helpContext", HelpContext);
    setModal(true);
    // The popup's fixed layout fits the classic interface font.
    setFont(ClassicInterfaceFont());

    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Raised);
    border->setLineWidth(1);

    FBox = new TColorPaletteBox(this);
    FBox->move(3, 3);

    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(3, kBoxHeight + 4, kBoxWidth, 2);

    // Everything under the palette sits on one row: 91 + 8 puts the sample and the buttons at y
    // 99.
    const int row = kBoxHeight + 8;
    FSample = new TColorSample(this);
    FSample->move(6, row);

    FCancel = new QPushButton(QStringLiteral("X"), this);
    QFont bold = FCancel->font();
    bold.setBold(true);
    FCancel->setFont(bold);
    FCancel->setToolTip(QStringLiteral("Отмена"));
    FCancel->setStatusTip(QStringLiteral("Закрытие окна без внесения изменений"));
    FCancel->setGeometry(31, row, 22, 22);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    FOther = new QPushButton(QStringLiteral("Другие цвета ..."), this);
    FOther->setFlat(true);
    FOther->setFocusPolicy(Qt::NoFocus);
    FOther->setAutoDefault(false);
    FOther->setGeometry(56, row, kBoxWidth + 3 - 56, 22);
    connect(FOther, &QPushButton::clicked, this, &TSelectColorDialog::OtherColors);

    // The popup is 150 by 125: the box plus a 3-pixel border on each side, and the 22-pixel row
    // plus 4 pixels below it.
    setFixedSize(kBoxWidth + 6, row + 22 + 4);
    border->setGeometry(rect());
    // The frame is sized after the popup and lowered beneath the other children, so it paints only
    // as the background border.
    border->lower();

    // A replaceable chooser; this default runs the toolkit's colour dialog and packs the result
    // with red in the low byte, then green, then blue, returning nothing on cancel.
    FColorDialog = [](QWidget* parent, TColor initial) -> std::optional<TColor> {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(initial), parent);
        if (!chosen.isValid())
            return std::nullopt;
        return static_cast<TColor>(chosen.red()) | (static_cast<TColor>(chosen.green()) << 8)
               | (static_cast<TColor>(chosen.blue()) << 16);
    };

    // The first palette colour, with its cell marked.
    FColor = PaletteColor(1, 1);
    FMarked = FindCell(FColor);
}

QWidget* TSelectColorDialog::PaletteBox() const { return FBox; }
QWidget* TSelectColorDialog::Sample() const { return FSample; }

// Scans columns, then rows, and returns the first cell holding the colour, so a colour listed
// twice marks its earlier cell; a colour outside the palette gives 0,0 and no mark.
TPoint TSelectColorDialog::FindCell(TColor colour)
{
    for (int c = 1; c <= PaletteColumns; ++c)
        for (int r = 1; r <= PaletteRows; ++r)
            if (PaletteColor(c, r) == colour)
                return TPoint{c, r};
    return TPoint{0, 0};
}

void TSelectColorDialog::SetColor(TColor colour)
{
    if (colour == FColor)
        return;
    FColor = colour;
    FMarked = FindCell(colour);
    FBox->update();
    FSample->update();
}

void TSelectColorDialog::SetHovered(TPoint cell)
{
    if (cell == FHovered)
        return;
    FHovered = cell;
    FBox->update();
}

void TSelectColorDialog::CellClicked(TPoint cell)
{
    // Ignores the 0,0 of no cell and positions beyond the last column or row, so clicking a margin
    // leaves the popup open.
    if (cell.X < 1 || cell.X > PaletteColumns || cell.Y < 1 || cell.Y > PaletteRows)
        return;
    SetColor(PaletteColor(cell.X, cell.Y));
    accept();
}

void TSelectColorDialog::OtherColors()
{
    if (!FColorDialog)
        return;
    // Only a colour actually chosen closes the popup; cancelling the chooser returns to the
    // palette.
    if (const std::optional<TColor> chosen = FColorDialog(this, FColor)) {
        SetColor(*chosen);
        accept();
    }
}

QPoint TSelectColorDialog::Placement(const QPoint& requested, const QSize& popup, const QRect& screen)
{
    // The point is pulled back inside the right and bottom edges first, then the left and top
    // ones, so a popup larger than the screen keeps its top-left corner visible. On a 1920 by 1080
    // screen at 0,0, a request at 1900,1000 for the 150 by 125 popup gives 1770,955.
    QPoint p = requested;
    if (p.x() + popup.width() > screen.x() + screen.width())
        p.setX(screen.x() + screen.width() - popup.width());
    if (p.y() + popup.height() > screen.y() + screen.height())
        p.setY(screen.y() + screen.height() - popup.height());
    // A point left of or above the screen would hide part of the popup too.
    if (p.x() < screen.x())
        p.setX(screen.x());
    if (p.y() < screen.y())
        p.setY(screen.y());
    return p;
}

bool TSelectColorDialog::ExecuteAt(const QPoint& screenPoint)
{
    // Uses the screen under the point, else the primary one; with no screen at all the point is
    // used as given.
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(Placement(screenPoint, size(), screen->geometry()));
    else
        move(screenPoint);
    return exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- the one instance

namespace {
QPointer<TSelectColorDialog> gSelectColorDialog;
}

TSelectColorDialog& SelectColorDialog()
{
    // Created without a parent, so it lives until FreeSelectColorDialog deletes it.
    if (!gSelectColorDialog)
        gSelectColorDialog = new TSelectColorDialog(nullptr);
    return *gSelectColorDialog;
}

void FreeSelectColorDialog()
{
    delete gSelectColorDialog.data();
    gSelectColorDialog.clear();
}

bool PickColor(TColor& colour, const QPoint& screenPoint)
{
    TSelectColorDialog& dialog = SelectColorDialog();
    dialog.SetColor(colour);
    // On cancel the caller's colour stays as it was.
    if (!dialog.ExecuteAt(screenPoint))
        return false;
    colour = dialog.GetColor();
    return true;
}

// Screen points for opening the popup under a button, at its bottom-left or bottom-right corner.
QPoint BelowLeftOf(const QWidget* button) { return button->mapToGlobal(QPoint(0, button->height())); }
QPoint BelowRightOf(const QWidget* button)
{
    return button->mapToGlobal(QPoint(button->width(), button->height()));
}
