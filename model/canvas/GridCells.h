#pragma once
// The cell painters of every owner-drawn grid.
#include "model/canvas/Canvas.h"

// A one-pixel 3D frame on the outer ring of R (Left..Right-1,
// Top..Bottom-1): Top along the top and left edges, Bottom along the right
// and bottom ones. Leaves the pen one pixel wide in the bottom colour.
void Frame3D(TCanvas& Canvas, const TRect& R, TColor Top, TColor Bottom);

// Fills Rect with the brush, frames Rect grown by one pixel to the right and
// bottom in the button highlight and shadow colours (swapped when Down) and
// centres Text inside the frame.
void DrawHeaderCell(TCanvas& Canvas, const TRect& Rect, const QString& Text, bool Down);

// What a cell Width pixels wide shows of Text: all of it when it fits (Cut
// false); else Cut and, for a number, "###" (as many marks as fit), so that
// no part of it can be read as a value, and any other text whole, to be
// drawn from the left and clipped on the right.
QString FitCellText(TCanvas& Canvas, const QString& Text, int Width, bool& Cut);

// Fills Rect with the brush and draws Text 2 pixels in from the sides and 1
// from top and bottom, aligned by Alignment (0 left, 1 centre, 2 right),
// with tabs expanded; a text too wide for the cell is shown as FitCellText
// says, from the left; a focused cell gets the focus rectangle 1 pixel in
// from the sides and from top and bottom.
void DrawTextCell(TCanvas& Canvas, const TRect& Rect, const QString& Text, bool Focused,
                  int Alignment);

// Brush colour := Color, then FillRect (the brush style is the caller's).
void FillRectColor(TCanvas& Canvas, const TRect& Rect, TColor Color);

// Text as it fits in Width pixels: whole, or its longest head followed by
// an ellipsis.
QString ElideText(TCanvas& Canvas, const QString& Text, int Width);

// Text in one line, 2 pixels in from the sides and 1 from top and bottom,
// vertically centred and clipped to the cell; each tab moves on to the next
// stop (every TabChars widths of "x") that leaves at least a blank after the
// text before it, so that pieces never run into one another. A piece that
// does not fit ends in an ellipsis.
void DrawTabbedCellText(TCanvas& Canvas, const TRect& Rect, const QString& Text, int TabChars);
