/*
 * Adapts Qt painting to the program's canvas. Each painter wraps the QPainter in a TPainterCanvas,
 * sets the font and a solid brush, and hands a TRect to the shared cell drawing routines. The
 * check box is drawn directly with fill, frame and two line segments.
 */
#include "app/grids/GridPaint.h"

#include "model/canvas/GridCells.h"
#include "model/canvas/PainterCanvas.h"

#include <QPainter>

TRect ToTRect(const QRect& rect)
{
    // Right and bottom are exclusive: QRect(10, 20, 30×5) becomes {10, 20, 40, 25}.
    return TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void SetCanvasFont(TCanvas& canvas, const QFont& font, TFontStyles style, TColor color)
{
    AssignQFont(canvas.Font, font);
    canvas.Font.Style = style;
    canvas.Font.Color = color;
}

void PaintTextCell(QPainter& painter, const QRect& rect, const QString& text, bool focused, int alignment,
                   const QFont& font, TFontStyles style, TColor textColor, TColor background)
{
    TPainterCanvas canvas(painter);
    SetCanvasFont(canvas, font, style, textColor);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = background;
    DrawTextCell(canvas, ToTRect(rect), text, focused, alignment);
}

void PaintHeaderCell(QPainter& painter, const QRect& rect, const QString& text, const QFont& font)
{
    TPainterCanvas canvas(painter);
    SetCanvasFont(canvas, font, 0, clWindowText);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    // The painter grows the cell by the grid line to the right and bottom.
    DrawHeaderCell(canvas, ToTRect(rect.adjusted(0, 0, -1, -1)), text, false);
}

void PaintFlatCheckBox(QPainter& painter, const QRect& square, bool checked)
{
    // Squares narrower or lower than 3 px are not drawn.
    if (square.width() < 3 || square.height() < 3)
        return;
    TPainterCanvas canvas(painter);
    const TRect r = ToTRect(square);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWindow;
    canvas.FillRect(r);
    canvas.Brush.Color = clBtnShadow;
    canvas.FrameRect(r);
    if (!checked)
        return;
    canvas.Pen.Color = clWindowText;
    // The tick's pen is a sixth of the side, at least 1: a 14 px box gives 2.
    canvas.Pen.Width = std::max(1, square.width() / 6);
    // The tick sits 2 px inside the frame. It runs from the middle of the left edge down to a
    // third of the width at the bottom, then up to the top right.
    const int l = r.Left + 2, t = r.Top + 2, w = r.Right - r.Left - 4, h = r.Bottom - r.Top - 4;
    canvas.MoveTo(l, t + h / 2);
    canvas.LineTo(l + w / 3, t + h - 1);
    canvas.LineTo(l + w, t - 1);
}
