#pragma once
// The sheet preview of the schema print dialog painted from its layout: the
// sheets in the fill colour or white, the grid lines, the printed area, the
// workings, and with the passport the schema's, legend's and title block's
// areas.
#include "model/base/Types.h"

#include <QColor>
#include <QPointF>

#include <vector>

class QImage;
class TBranch;
class TSchemaPrintLayout;

// A working as the preview draws it: its ends' 2D points. The dialog takes
// them once, so that a repaint does not walk the mine.
struct TPreviewSegment {
    float X1, Y1, X2, Y2;
    bool Selected;
};
std::vector<TPreviewSegment> PreviewSegments(const std::vector<TBranch*>& Workings);

struct TSchemaPreviewInput {
    const TSchemaPrintLayout* Layout = nullptr;
    // Preview pixels a cm, and where the grid's top-left corner lies.
    double PxPerCm = 1;
    QPointF Origin;
    TColor Fill = 0xFFFF00;
    // The blank preview's colour.
    QColor Face = QColor(240, 240, 240);
    bool Blank = false;
    // The workings the schema shows, and the 2D point that lies at the
    // content's top-left; none for the visible part.
    const std::vector<TPreviewSegment>* Workings = nullptr;
    double OriginX = 0, OriginY = 0;
};

QPointF PreviewPoint(const TSchemaPreviewInput& Input, double X, double Y);
void PaintSchemaPreview(QImage& Image, const TSchemaPreviewInput& Input);
