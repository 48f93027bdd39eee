#pragma once
// The owner-drawn grids paint their cells through the program's canvas and
// its two cell painters. Rectangles are Qt cell rectangles without the grid
// line; colours are 0x00BBGGRR values (system colours allowed).
#include "model/base/FontStyle.h"
#include "model/base/Types.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class TCanvas;

TRect ToTRect(const QRect& rect);
// The canvas font: the grid font with a style set and a colour.
void SetCanvasFont(TCanvas& canvas, const QFont& font, TFontStyles style, TColor color);

// A data cell: filled with `background`, the text aligned 0 left, 1 centre,
// 2 right, the focus frame when focused.
void PaintTextCell(QPainter& painter, const QRect& rect, const QString& text, bool focused, int alignment,
                   const QFont& font, TFontStyles style, TColor textColor, TColor background);

// A header cell on the button face, raised, the text centred line by line.
void PaintHeaderCell(QPainter& painter, const QRect& rect, const QString& text, const QFont& font);

// A flat check box in `square`.
void PaintFlatCheckBox(QPainter& painter, const QRect& square, bool checked);
