#pragma once
// Painting the network of a document onto any canvas: nodes without
// workings, every visible working in draw order (band or line, labels,
// comment, pipe, arrows, end nodes, devices), then the devices standing on
// nodes. The screen, image export and schema printing all call DrawSchema.
#include "model/base/FontStyle.h"
#include "model/geometry/FloatGeom.h"
#include "model/schema/SchemaDrawContext.h"

#include <QString>

class QImage;
class TCanvas;

// ClipRect in canvas pixels; OnlySelected prints the selection alone and
// switches highlighting off. DragDX and DragDY override the context's.
void DrawSchema(TCanvas& Canvas, TSchemaDrawContext& Context, double DragDX, const TFloatRect& ClipRect,
                bool OnlySelected, double DragDY);

// Text with its top-left at (X, Y) turned by Angle degrees counter-clockwise;
// the canvas font's escapement is back to 0 afterwards.
void DrawRotatedText(TCanvas& Canvas, const QString& Text, double X, double Y, double Angle);

// Size in points rounded, at least 1; the Russian character set.
void SetCanvasFont(TCanvas& Canvas, const QString& Name, TColor Colour, TFontStyles Style, double Size);

// Drawing of a whole mine without a window: the schema at Zoom, with the
// default 2D settings, from its origin onto an image just big enough (at
// most MaxSide pixels a side); null on failure.

bool RenderSchemaImage(TDocumentState& Doc, double Zoom, QImage& Image, int MaxSide = 16000);
// Every object of View's document, as View shows it from its scroll
// position, onto Image (its whole size; its background left as it is).
void DrawSchemaView(TSchemaView& View, QImage& Image);
