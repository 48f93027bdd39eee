#pragma once
// The two cell painters of the owner-drawn grids, on a QPainter. Rectangles
// are cell rectangles without the grid line; colours already resolved.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Fills the cell, then the text 2 pixels in from the sides and 1 from top
// and bottom, aligned 0 left, 1 centre, 2 right; a text of one line is
// centred vertically; a focused cell gets its dotted focus frame.
void PaintTextCell(QPainter& painter, const QRect& rect, const QString& text, bool focused, int alignment,
                   const QFont& font, const QColor& textColor, const QColor& background);

// A header cell: filled, a raised one-pixel frame on the cell grown by one
// pixel to the right and bottom, the text centred line by line (CR LF
// breaks lines).
void PaintHeaderCell(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                     const QColor& textColor, const QColor& background, const QColor& highlight,
                     const QColor& shadow);

// A flat check box in `square`.
void PaintFlatCheckBox(QPainter& painter, const QRect& square, bool checked, const QColor& frame,
                       const QColor& background, const QColor& mark);
