/*
 * Paints the schema print dialog's sheet preview into an image, placing centimetre positions
 * through PreviewPoint (origin plus cm times PxPerCm). PreviewSegments copies the end points of
 * workings once, so repaints read plain numbers. PaintSchemaPreview paints only a face colour when
 * there is nothing to show. Otherwise it fills the sheets in the fill colour or white by their
 * selection, then draws the grid lines and the outline of the printed content. It then draws the
 * workings scaled from screen to paper and, with the legend on, the outlines of the schema area,
 * passport strip and title block.
 */
#include "model/printing/SchemaPreview.h"

#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Uzel.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/printing/SheetBlocks.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

QPointF PreviewPoint(const TSchemaPreviewInput& Input, double X, double Y)
{
    return {Input.Origin.x() + X * Input.PxPerCm, Input.Origin.y() + Y * Input.PxPerCm};
}

std::vector<TPreviewSegment> PreviewSegments(const std::vector<TBranch*>& Workings)
{
    std::vector<TPreviewSegment> segments;
    segments.reserve(Workings.size());
    for (const TBranch* w : Workings) {
        const TUzel* a = w->BeginNode();
        const TUzel* b = w->EndNode();
        // A working missing either end node is skipped, so the result can be shorter than the
        // input.
        if (a && b)
            segments.push_back({a->GetX2D(), a->GetY2D(), b->GetX2D(), b->GetY2D(), w->Selected()});
    }
    return segments;
}

void PaintSchemaPreview(QImage& Image, const TSchemaPreviewInput& Input)
{
    QPainter p(&Image);
    const TSchemaPrintLayout* layout = Input.Layout;
    // A blank request, no layout, or a layout with no sheets paints only the face colour.
    if (Input.Blank || !layout || layout->SheetCount() == 0) {
        p.fillRect(Image.rect(), Input.Face);
        return;
    }
    const TSchemaPrintLayout& l = *layout;
    p.fillRect(Image.rect(), Qt::white);
    auto point = [&](double X, double Y) { return PreviewPoint(Input, X, Y); };

    // Column by column from the top row down, each fill over the last; the
    // rectangles of SheetFillRect, worked out along the loops.
    const QBrush fill(ColorToQColor(Input.Fill));
    const QBrush white(Qt::white);
    {
        const double f = Input.PxPerCm;
        const double across = l.UsableWidth(), down = l.UsableHeight();
        const double halfX = (l.MarginLeft + l.MarginRight) / 2;
        const double halfY = (l.MarginTop + l.MarginBottom + l.PageNumberReserve()) / 2;
        const double w = l.PaperWidth * f, h = l.PaperHeight * f;
        for (int i = 0; i < l.PageCols; ++i) {
            // Sheets overlap: the pitch is the usable size, and from the second column on each
            // rectangle also moves by half the side margins. With usable width 18, margins 2 and
            // 1, column 2 starts at the origin plus 37.5 cm.
            const double x = Input.Origin.x() + (i * across + (i >= 1 ? halfX : 0)) * f;
            const std::vector<bool>& column = l.PageSelection[i];
            for (int j = 0; j < l.PageRows; ++j) {
                const double y = Input.Origin.y() + (j * down + (j >= 1 ? halfY : 0)) * f;
                // Each rectangle is the whole paper size, so later fills cover the overlap left by
                // earlier ones. PageSelection is indexed column first.
                p.fillRect(QRectF(x, y, w, h), column[j] ? fill : white);
            }
        }
    }

    const double pw = l.PaperWidth, ph = l.PaperHeight;
    const double across = l.UsableWidth(), down = l.UsableHeight();
    const double gw = l.GridWidth(), gh = l.GridHeight();
    p.setPen(QPen(QColor(128, 128, 128), 0));
    // Each column draws two vertical lines, at its left edge and one paper width further, each the
    // full grid height.
    for (int i = 0; i < l.PageCols; ++i)
        for (double x : {i * across, i * across + pw})
            p.drawLine(point(x, 0), point(x, gh));
    for (int j = 0; j < l.PageRows; ++j)
        for (double y : {j * down, j * down + ph})
            p.drawLine(point(0, y), point(gw, y));

    const double left = l.MarginLeft, top = l.MarginTop;
    const double strip = l.LegendWidth;
    const double cw = l.ContentWidth() + strip + l.StampExtraWidth;
    const double ch = l.ContentHeight() + l.LegendExtraHeight + l.StampExtraHeight;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::blue, 0));
    // The blue rectangle bounds what is printed: content plus the legend strip and the extra width
    // and height that the stamp and legend add.
    p.drawRect(QRectF(point(left, top), point(left + cw, top + ch)));

    // Workings are drawn only in whole or selected mode. Selected mode draws only the selected
    // ones; whole mode draws all, with the selected ones in magenta.
    if (Input.Workings && l.AreaMode != amVisible) {
        const bool whole = l.AreaMode == amWhole;
        // Screen 2D units become cm through the print scale over the screen's pixels per cm.
        // Segments are placed from the content corner past the strip and label margins, relative
        // to OriginX and OriginY.
        const double sx = l.Scale / l.ScreenPxPerCmX, sy = l.Scale / l.ScreenPxPerCmY;
        const double x0 = left + strip + l.LabelMarginX, y0 = top + l.LabelMarginY;
        const QPen black(Qt::black, 0), magenta(Qt::magenta, 0);
        bool selectedPen = false;
        p.setPen(black);
        for (const TPreviewSegment& w : *Input.Workings) {
            if (!whole && !w.Selected)
                continue;
            // The pen changes only when selection flips between consecutive segments.
            if (w.Selected != selectedPen) {
                selectedPen = w.Selected;
                p.setPen(selectedPen ? magenta : black);
            }
            p.drawLine(point(x0 + (w.X1 - Input.OriginX) * sx, y0 + (w.Y1 - Input.OriginY) * sy),
                       point(x0 + (w.X2 - Input.OriginX) * sx, y0 + (w.Y2 - Input.OriginY) * sy));
        }
    }
    if (l.Legend) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::green, 0));
        p.drawRect(QRectF(point(left + strip, top),
                          point(left + strip + l.ContentWidth(), top + l.ContentHeight())));
        p.setPen(QPen(Qt::red, 0));
        p.setBrush(QBrush(Qt::red, Qt::BDiagPattern));
        if (l.PrintsPassportBlock())
            p.drawRect(QRectF(point(left, top), point(left + LegendStripCm, top + l.LegendHeightCm)));
        if (l.PrintsStamp()) {
            // The stamp's right edge is past the strip by the larger of the content width and the
            // stamp width.
            const double right = left + strip + std::max(l.ContentWidth(), StampWidthCm);
            p.drawRect(QRectF(point(right - StampWidthCm, top + l.StampTop),
                              point(right, top + l.StampTop + StampHeightCm)));
        }
    }
}
