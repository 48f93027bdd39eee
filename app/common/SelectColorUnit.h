#pragma once
// The colour palette popup every colour button of the program opens: 40 fixed
// colours, a sample of the current colour, a cancel button and a way to the
// full colour dialog. One instance serves all callers and keeps its colour.
#include "model/base/Types.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <optional>

class QPushButton;

constexpr int PaletteColumns = 8;
constexpr int PaletteRows = 5;

// Column and row from 1; the entries are stored column by column.
TColor PaletteColor(int column, int row);


// 0x00BBGGRR to QColor, system colours as every painter resolves them; the
// palette is not consulted.
QColor QColorFromTColor(TColor colour, const QPalette& palette);

class TColorPaletteBox;
class TColorSample;

class TSelectColorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 31;

    // The system's full colour dialog: the chosen colour, or nothing when cancelled.
    using TColorDialogFn = std::function<std::optional<TColor>(QWidget* parent, TColor initial)>;

    explicit TSelectColorDialog(QWidget* parent = nullptr);

    void SetColor(TColor colour);
    TColor GetColor() const { return FColor; }
    // Shows the popup modally with its top-left corner at the screen point (kept
    // fully on that screen); true when a colour was chosen.
    bool ExecuteAt(const QPoint& screenPoint);

    // Column and row from 1; {0, 0} when none.
    TPoint MarkedCell() const { return FMarked; }
    TPoint HoveredCell() const { return FHovered; }

    void SetColorDialog(TColorDialogFn fn) { FColorDialog = std::move(fn); }

    QWidget* PaletteBox() const;
    QWidget* Sample() const;
    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* OtherColorsButton() const { return FOther; }

    // Where a popup of this size goes for the requested point on a screen.
    static QPoint Placement(const QPoint& requested, const QSize& popup, const QRect& screen);

private:
    friend class TColorPaletteBox;
    void SetHovered(TPoint cell);
    void CellClicked(TPoint cell);
    void OtherColors();
    static TPoint FindCell(TColor colour);

    TColor FColor = 0;
    TPoint FMarked{};
    TPoint FHovered{};
    TColorPaletteBox* FBox = nullptr;
    TColorSample* FSample = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FOther = nullptr;
    TColorDialogFn FColorDialog;
};

// The one popup of the program, created on first use (or at start-up) and freed
// at shutdown.
TSelectColorDialog& SelectColorDialog();
void FreeSelectColorDialog();

// What a colour button does: preset the popup, show it at the point, and on a
// choice put the new colour into `colour`. True when a colour was chosen.
bool PickColor(TColor& colour, const QPoint& screenPoint);

// Screen points of a button's bottom-left and bottom-right corners.
QPoint BelowLeftOf(const QWidget* button);
QPoint BelowRightOf(const QWidget* button);
