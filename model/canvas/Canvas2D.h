#pragma once
// Drawing at fractional coordinates: each wrapper converts and calls the
// canvas operation of the same kind. Coordinates are truncated toward zero,
// or rounded half to even by the wrappers whose names end in Round.
// Also the arrow and the text helpers of the schema's labels and panels.
#include "model/canvas/Canvas.h"
#include "model/geometry/FloatGeom.h"

#include <QStringList>

#include <span>

void FloatMoveTo(TCanvas& Canvas, double X, double Y);
void FloatLineTo(TCanvas& Canvas, double X, double Y);
void FloatMoveToRound(TCanvas& Canvas, double X, double Y);
void FloatLineToRound(TCanvas& Canvas, double X, double Y);
void FloatEllipse(TCanvas& Canvas, double X1, double Y1, double X2, double Y2);
void FloatEllipseRound(TCanvas& Canvas, double X1, double Y1, double X2, double Y2);
void FloatRectangle(TCanvas& Canvas, double X1, double Y1, double X2, double Y2);
void FloatChord(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                double X4, double Y4);
void FloatTextOut(TCanvas& Canvas, double X, double Y, const QString& Text);
void FloatFillRect(TCanvas& Canvas, const TFloatRect& R);
void FloatPolygon(TCanvas& Canvas, std::span<const TFloatPoint> Points);
void FloatPolygonRound(TCanvas& Canvas, std::span<const TFloatPoint> Points);
void FloatPolyline(TCanvas& Canvas, std::span<const TFloatPoint> Points);

// A shaft from Tail to ShaftEnd (LineWidth, LineColor), then the head
// Tip-Side1-Side2 filled with LineColor and outlined with HeadPenWidth,
// HeadPenColor. The brush style stays the caller's.
void DrawArrow(TCanvas& Canvas, const TFloatPoint& Tip, const TFloatPoint& Tail,
               const TFloatPoint& ShaftEnd, const TFloatPoint& Side1, const TFloatPoint& Side2,
               int LineWidth, TColor LineColor, int HeadPenWidth, TColor HeadPenColor,
               bool Rounded);

// The lines of a label: split at each CR, the character after it dropped.
QStringList SplitLabelLines(const QString& Text);
// Width of the widest line, the font's line height, and that height times
// the number of lines.
void MeasureMultilineText(TCanvas& Canvas, const QString& Text, double& Width,
                          double& LineHeight, double& Height);

// Caption, a run of FillChar at least three long and as long as needed to
// reach Width pixels, then Value; Caption alone when Value is blank. A fill
// character that does not widen the text ends the run.
void DotLeaderLine(TCanvas& Canvas, const QString& Caption, const QString& Value, QString& Result,
                   int Width, QChar FillChar);

// The glyph of a colour-choice button of Width x Height: all in the button
// face colour, then a swatch of Color outlined in black from (Margin - 1,
// Margin - 1) to (Width - Margin - 2, Height - Margin - 2).
void PaintColorGlyph(TCanvas& Canvas, int Width, int Height, int Margin, TColor Color);
