#include "editors/devices/DevicePositionStrip.h"

#include "model/base/FontStyle.h"
#include "model/base/Numbers.h"
#include "model/canvas/BoundsCanvas.h"
#include "model/canvas/HaloCanvas.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/symbols/DeviceGlyphs.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

constexpr int NumberGap = 3; // between a node number's ring and a symbol

// The left edge of a text Width wide in the row [Top, Bottom) that wants to
// start at Want and moves on in Direction (+1 right, -1 left, its right edge
// then at Want) past every symbol it would touch.
int ClearOf(const std::vector<TRect>& symbols, int Want, int Width, int Top, int Bottom, int Direction)
{
    std::vector<TRect> row;
    for (const TRect& r : symbols)
        if (r.Top < Bottom && Top < r.Bottom)
            row.push_back(r);
    // Nearest first from the end the text starts at.
    if (Direction > 0)
        std::sort(row.begin(), row.end(), [](const TRect& a, const TRect& b) { return a.Left < b.Left; });
    else
        std::sort(row.begin(), row.end(), [](const TRect& a, const TRect& b) { return a.Right > b.Right; });
    int left = Direction > 0 ? Want : Want - Width;
    for (const TRect& r : row) {
        const TRect text{left - NumberGap, Top, left + Width + NumberGap, Bottom};
        if (!RectsOverlap(text, r))
            continue;
        left = Direction > 0 ? r.Right + NumberGap : r.Left - NumberGap - Width;
    }
    return left;
}

} // namespace

int StripX(double P, int w)
{
    return 10 + RoundInt(w * P);
}

void PaintDeviceStrip(TCanvas& canvas, int width, int height, TColor background,
                      const TDeviceStripScene& scene)
{
    canvas.Brush.Color = background;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect{0, 0, width, height});
    const TRect inner{10, 15, width - 10, height - 15};
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBtnText;
    canvas.Rectangle(inner);
    const int markerW = width - 20; // marker, mouse and scrolling
    const int innerW = width - 19; // the inner rectangle counted inclusively
    const double p = scene.Position;
    const TPipe* pipe = scene.Pipe;
    const TBranch* branch = scene.Branch;
    if (pipe && branch && PipeExists(pipe)) {
        const TRect bar{StripX(std::min(pipe->Begin(), p), innerW), inner.Top,
                        StripX(std::max(pipe->End(), p), innerW) - 1, inner.Bottom};
        canvas.Brush.Color = pipe->IsWater() ? pipe->Color() : clLime;
        canvas.Pen.Color = clBlack;
        canvas.Rectangle(bar);
    }
    const int middle = (inner.Top + inner.Bottom) / 2;
    // What the symbols and the marker cover, so that the node numbers can
    // stand clear of them.
    std::vector<TRect> covered;
    auto symbol = [&](const TDevice& d, TPoint at, TColor pen, int penWidth) {
        DrawDeviceGlyphOnPipe(d, canvas, at, 1.7, pen, penWidth);
        TBoundsCanvas bounds(canvas);
        DrawDeviceGlyphOnPipe(d, bounds, at, 1.7, pen, penWidth);
        if (bounds.Any())
            covered.push_back(bounds.Bounds());
    };
    if (pipe) {
        bool any = false;
        for (const TMineObject* o : pipe->Devices()) {
            const auto* d = static_cast<const TDevice*>(o);
            if (d == scene.Edited)
                continue;
            any = true;
            symbol(*d, TPoint{StripX(d->Position(), innerW), middle}, clBlack, 1);
        }
        if (!any && pipe->Devices().Count() == 0) {
            canvas.Brush.Style = bsClear;
            canvas.Font.Color = clBtnText;
            TRect r = inner;
            canvas.DrawText(QStringLiteral("Устройства отсутствуют"), r,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    // The marker, framed raised.
    const int x = StripX(p, markerW);
    const TRect marker{x - 2, height / 2 - 15, x + 2, height / 2 + 16};
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = background;
    canvas.FillRect(marker);
    covered.push_back(marker);
    auto frame = [&](const TRect& r, TColor topLeft, TColor bottomRight) {
        canvas.Pen.Width = 1;
        canvas.Pen.Color = topLeft;
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Top);
        canvas.Pen.Color = bottomRight;
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.LineTo(r.Left - 1, r.Bottom - 1);
    };
    frame(marker, clBtnHighlight, 0xFF000015); // the dark shadow
    frame(TRect{marker.Left + 1, marker.Top + 1, marker.Right - 1, marker.Bottom - 1}, 0xFF000016,
          clBtnShadow);
    if (const TDevice* d = scene.Edited) {
        symbol(*d, TPoint{x, middle}, clGray, 1);
        symbol(*d, TPoint{StripX(d->Position(), innerW), middle}, clYellow, 2);
    }
    // The node numbers last, in their row at the ends, but moved in beside
    // the symbols and the marker standing at a node: drawn over them they
    // could not be read. Ringed so that they read on a dark pipe as well as
    // on a light one.
    if (pipe && branch && PipeExists(pipe)) {
        canvas.Brush.Style = bsClear;
        canvas.Font.Style = FontStyle::Bold;
        canvas.Font.Color = clBlack;
        const QString begin =
            branch->BeginNode() ? QString::number(branch->BeginNumber()) : QStringLiteral("???");
        const QString end = branch->EndNode() ? QString::number(branch->EndNumber()) : QStringLiteral("???");
        const int shift = canvas.TextHeight(QStringLiteral("0")) + 2;
        const int top = inner.Top + shift;
        // The ring reaches one pixel past the text all round.
        const int ringTop = top - 1, ringBottom = top + canvas.TextHeight(QStringLiteral("0")) + 1;
        const int beginW = canvas.TextWidth(begin), endW = canvas.TextWidth(end);
        const int beginX = ClearOf(covered, inner.Left + 3 - 1, beginW + 2, ringTop, ringBottom, +1) + 1;
        const int endX = ClearOf(covered, inner.Right - 3 + 1, endW + 2, ringTop, ringBottom, -1) + 1;
        DrawWithHalo(canvas, ContrastColor(clBlack), [&](TCanvas& c) {
            c.TextOut(beginX, top, begin);
            c.TextOut(endX, top, end);
        });
        canvas.Font.Style = 0;
    }
}

TDevicePosBox::TDevicePosBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DevPosBox"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDevicePosBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TPainterCanvas canvas(painter);
    PaintDeviceStrip(canvas, width(), height(), clBtnFace, Scene ? Scene() : TDeviceStripScene{});
}

bool TDevicePosBox::InsideInner(const QPoint& p) const
{
    return p.x() >= 10 && p.x() < width() - 10 && p.y() >= 10 && p.y() < height() - 10;
}

void TDevicePosBox::Drag(const QPoint& p)
{
    if (Dragged && width() > 20)
        Dragged(double(p.x() - 10) / (width() - 20));
    update();
}

void TDevicePosBox::mousePressEvent(QMouseEvent* event)
{
    if (parentWidget())
        parentWidget()->setFocus();
    m_dragging = event->button() == Qt::LeftButton && InsideInner(event->position().toPoint());
    if (m_dragging)
        Drag(event->position().toPoint());
}

void TDevicePosBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    setCursor(InsideInner(p) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (m_dragging)
        Drag(p);
}

void TDevicePosBox::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}
