#include "model/canvas/PainterCanvas.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/FontSubstitutes.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {


bool Dashed(TPenStyle S)
{
    return S == psDash || S == psDot || S == psDashDot || S == psDashDotDot;
}

// One device pixel: width 0 always, width 1 while nothing scales.
bool OnePixel(const TPen& Pen, const QPainter& P)
{
    return Pen.Width <= 0 || (Pen.Width == 1 && !P.worldTransform().isScaling());
}

QPen MakePen(const TPen& Pen, const QPainter& P, const QColor& Color, bool Solid)
{
    QPen pen(Color);
    if (OnePixel(Pen, P)) {
        pen.setWidth(0);
        pen.setCosmetic(true);
        // Both end points drawn: the lines leave out their last pixel by
        // stopping one pixel short (LastButOne).
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (!Solid) {
            switch (Pen.Style) {
            case psDash: pen.setDashPattern({18, 6}); break;
            case psDot: pen.setDashPattern({3, 3}); break;
            case psDashDot: pen.setDashPattern({9, 6, 3, 6}); break;
            case psDashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
            default: break;
            }
        }
    } else {
        // Wide pens draw solid whatever their style.
        pen.setWidth(Pen.Width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush MakeBrush(const TBrush& Brush)
{
    const QColor c = ColorToQColor(Brush.Color);
    switch (Brush.Style) {
    case bsSolid: return QBrush(c);
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    }
    return QBrush(Qt::NoBrush);
}

TRect Normalized(const TRect& R)
{
    return TRect{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                 std::max(R.Top, R.Bottom)};
}

// The Qt rectangle whose outline covers Left..Right-1, Top..Bottom-1 with a
// one-pixel pen and whose pen-less fill covers Left..Right-2, Top..Bottom-2.
QRect ShapeRect(const TRect& R, const TPen& Pen)
{
    QRect q(R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1);
    if (Pen.Style == psInsideFrame && Pen.Width > 1) {
        const int in = Pen.Width / 2;
        q.adjust(in, in, -(Pen.Width - 1 - in), -(Pen.Width - 1 - in));
    }
    return q;
}

// Coordinates as far as the arithmetic below (widths, the pixel before a
// line's end) and the painter's stay inside an int. The partial mine of a
// damaged file reaches the ends of the int range at a small zoom.
constexpr int kCoordinateLimit = 1 << 27;

int Clamped(int V)
{
    return std::clamp(V, -kCoordinateLimit, kCoordinateLimit);
}

TPoint Clamped(TPoint P)
{
    return TPoint{Clamped(P.X), Clamped(P.Y)};
}

TRect Clamped(const TRect& R)
{
    return TRect{Clamped(R.Left), Clamped(R.Top), Clamped(R.Right), Clamped(R.Bottom)};
}

QPolygon ToPolygon(std::span<const TPoint> Points)
{
    QPolygon poly;
    poly.reserve(qsizetype(Points.size()));
    for (const TPoint& p : Points)
        poly << QPoint(Clamped(p.X), Clamped(p.Y));
    return poly;
}

// The pixel a one-pixel line from From to To draws just before To.
QPoint LastButOne(TPoint From, TPoint To)
{
    // Exact quotients (short and straight lines, most of a whole mine)
    // need no rounding; the same value as the rounding gives them.
    auto share = [](int Steps, int Along, int Across) {
        const std::int64_t n = std::int64_t(Steps) * Across;
        if (Along != 0 && n > -(std::int64_t(1) << 53) && n < (std::int64_t(1) << 53) && n % Along == 0)
            return int(n / Along);
        return RoundInt(double(Steps) * Across / Along);
    };
    const int dx = To.X - From.X, dy = To.Y - From.Y;
    if (std::abs(dx) >= std::abs(dy)) {
        const int x = To.X - (dx > 0 ? 1 : -1);
        return QPoint(x, From.Y + share(x - From.X, dx, dy));
    }
    const int y = To.Y - (dy > 0 ? 1 : -1);
    return QPoint(From.X + share(y - From.Y, dy, dx), y);
}

// Angle of the radial through P in 1/16 degree, counter-clockwise on the
// screen from three o'clock, measured on the ellipse squeezed to a circle.
int RadialAngle16(const QRectF& Box, TPoint P)
{
    const QPointF c = Box.center();
    const double rx = Box.width() / 2, ry = Box.height() / 2;
    const double dx = rx > 0 ? (P.X - c.x()) / rx : 0;
    const double dy = ry > 0 ? (P.Y - c.y()) / ry : 0;
    if (dx == 0 && dy == 0)
        return 0;
    const double deg = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
    return RoundInt(deg * 16);
}

// Text widths by font and device resolution, for the painters of this
// thread.
std::shared_ptr<QHash<QString, int>> SharedWidths(const QFont& Font, const QPaintDevice* Device)
{
    struct TKey {
        QString Font;
        int DpiX, DpiY;
        bool operator==(const TKey&) const = default;
    };
    thread_local std::vector<std::pair<TKey, std::shared_ptr<QHash<QString, int>>>> tables;
    const TKey key{Font.key(), Device ? Device->logicalDpiX() : 0, Device ? Device->logicalDpiY() : 0};
    for (auto& [k, table] : tables)
        if (k == key)
            return table;
    if (tables.size() >= 64)
        tables.clear();
    tables.emplace_back(key, std::make_shared<QHash<QString, int>>());
    return tables.back().second;
}

} // namespace

// ---- backend --------------------------------------------------------------------------

TPainterBackend::TPainterBackend(QPainter* Painter)
{
    SetPainter(Painter);
}

void TPainterBackend::SetPainter(QPainter* Painter)
{
    Flush();
    m_painter = Painter;
    m_fonts.clear();
    m_lastFont = 0;
    m_penKey.reset();
    m_brushKey.reset();
    m_textColor.reset();
    m_batchFont = 0;
    if (m_painter && m_painter->isActive()) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    if (m_batching && m_batch)
        TakeDirectTarget();
}

const QPen& TPainterBackend::PenFor(const TPen& Pen, const QColor& Color, bool Solid)
{
    const TPenKey key{Color.rgba(), Pen.Width, Pen.Style, Solid, OnePixel(Pen, *m_painter)};
    if (!m_penKey || !(*m_penKey == key)) {
        m_pen = MakePen(Pen, *m_painter, Color, Solid);
        m_penKey = key;
    }
    return m_pen;
}

const QBrush& TPainterBackend::BrushFor(const TBrush& Brush)
{
    if (!m_brushKey || !(*m_brushKey == Brush)) {
        m_brush = MakeBrush(Brush);
        m_brushKey = Brush;
    }
    return m_brush;
}

template <typename Draw>
void TPainterBackend::Stroke(const TCanvas& C, bool Fill, Draw&& DrawShape)
{
    Flush();
    QPainter& p = *m_painter;
    // The same pen and brush objects while nothing changes: the painter
    // then keeps its state instead of rebuilding it.
    static const QBrush none(Qt::NoBrush);
    const QBrush& brush = Fill ? BrushFor(C.Brush) : none;
    BandClip(C.Pen.Style == psClear || OnePixel(C.Pen, p));
    if (C.Pen.Style == psClear) {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        DrawShape(false);
        return;
    }
    const bool dashed = Dashed(C.Pen.Style) && OnePixel(C.Pen, p);
    if (dashed && C.Brush.Style == bsSolid) {
        // An opaque background fills the gaps of a styled pen.
        p.setPen(MakePen(C.Pen, p, ColorToQColor(C.Brush.Color), true));
        p.setBrush(brush);
        DrawShape(true);
    }
    p.setPen(PenFor(C.Pen, ColorToQColor(C.Pen.Color), false));
    p.setBrush(brush);
    DrawShape(true);
}

namespace {

constexpr int kBatchCellShift = 3; // cells of 8 x 8 pixels
// Past these, what is pending is drawn and the batch starts afresh.
constexpr size_t kBatchColours = 64;
constexpr int kBatchLayers = 4096;

} // namespace

// A line joins the lowest layer that comes after every pending line of
// another colour sharing a cell of the grid with it, so drawing layer after
// layer, and within a layer colour after colour, gives the pixels of
// drawing the lines in turn.
struct TPainterBackend::TBatch {
    struct TLine {
        QLine Line;
        std::uint16_t Layer = 0;
        std::uint8_t Colour = 0;
        bool Point = false;
    };
    std::vector<TLine> Pending;
    std::vector<QRgb> Colours; // by index in the batch
    size_t LastColour = 0;
    int LayersUsed = 0;
    int Cols = 0, Rows = 0;
    std::vector<std::uint16_t> CellLayer; // top layer + 1, 0 free
    std::vector<std::uint8_t> CellColour; // the colour of the top layer
    std::vector<int> UsedCells;
    // Flush's sorting by layer and colour.
    std::vector<int> BucketStart;
    std::vector<QLine> SortedLines;
    std::vector<std::uint8_t> SortedPoint;
    std::vector<QPoint> Points;
    // Short lines wholly inside this rectangle of an image go straight
    // into its pixels (null: none do).
    uchar* Bits = nullptr;
    qsizetype Stride = 0;
    QRect DirectRect;
};

namespace {

// The pixels Qt draws for the batch's short lines, as offsets from their
// start, taken from Qt itself once: writing them costs a few stores where
// the painter's line set-up costs a hundred nanoseconds, and a whole mine
// fitted to the window is tens of thousands of lines of a few pixels.
constexpr int kShortReach = 7;
constexpr int kShortSide = 2 * kShortReach + 1;

struct TShortLines {
    struct TSpan {
        int From = 0, Count = 0;
    };
    TSpan Spans[kShortSide * kShortSide];
    std::vector<QPoint> Offsets;
};

const TShortLines& ShortLines()
{
    static const TShortLines table = [] {
        TShortLines t;
        constexpr int c = kShortReach + 2, side = 2 * c + 1;
        QImage img(side, side, QImage::Format_RGB32);
        for (int dy = -kShortReach; dy <= kShortReach; ++dy)
            for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
                TShortLines::TSpan& span = t.Spans[(dy + kShortReach) * kShortSide + dx + kShortReach];
                span.From = int(t.Offsets.size());
                if (dx == 0 && dy == 0)
                    continue;
                img.fill(Qt::white);
                {
                    QPainter p(&img);
                    p.setRenderHint(QPainter::Antialiasing, false);
                    p.setPen(MakePen(TPen{}, p, QColor(Qt::black), false));
                    const QPoint a(c, c), b = LastButOne(TPoint{c, c}, TPoint{c + dx, c + dy});
                    if (a == b)
                        p.drawPoint(a);
                    else
                        p.drawLine(a, b);
                }
                // The batch orders lines by the box of their ends: a pixel
                // outside it leaves the line to the painter.
                const QPoint e = LastButOne(TPoint{0, 0}, TPoint{dx, dy});
                bool inBox = true;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                            t.Offsets.emplace_back(x - c, y - c);
                            inBox = inBox && x - c >= std::min(0, e.x()) && x - c <= std::max(0, e.x()) &&
                                    y - c >= std::min(0, e.y()) && y - c <= std::max(0, e.y());
                        }
                span.Count = inBox ? int(t.Offsets.size()) - span.From : -1;
            }
        return t;
    }();
    return table;
}

} // namespace

void TPainterBackend::SetBand(const QRect* Band)
{
    Flush();
    if (m_bandClipOn && !m_ownClip)
        m_painter->setClipping(false);
    m_bandClipOn = false;
    m_band.reset();
    if (Band)
        m_band = *Band;
}

void TPainterBackend::BandClip(bool On)
{
    if (!m_band || m_ownClip || On == m_bandClipOn || !m_painter)
        return;
    if (On)
        m_painter->setClipRect(*m_band, Qt::ReplaceClip);
    else
        m_painter->setClipping(false);
    m_bandClipOn = On;
}

// Direct writes match the painter's pixels only on a plain image with a
// plain mapping and at most a rectangular clip; anything else is left to
// the painter.
void TPainterBackend::TakeDirectTarget()
{
    TBatch& b = *m_batch;
    b.Bits = nullptr;
    QPainter* p = m_painter;
    if (!p || !p->isActive() || !p->device() || p->device()->devType() != QInternal::Image)
        return;
    auto* img = static_cast<QImage*>(p->device());
    const QImage::Format f = img->format();
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
        img->devicePixelRatio() != 1 || !p->deviceTransform().isIdentity() || p->opacity() != 1 ||
        (p->renderHints() & QPainter::Antialiasing))
        return;
    QRect r = img->rect();
    if (p->hasClipping()) {
        const QRegion clip = p->clipRegion();
        if (clip.rectCount() != 1)
            return;
        r &= clip.boundingRect();
    }
    // A pixel's margin: the painter clips lines as geometry at the edges.
    b.DirectRect = r.adjusted(1, 1, -1, -1);
    // As the painter's engine does: the buffer it paints, without a detach.
    b.Bits = const_cast<uchar*>(img->constBits());
    b.Stride = img->bytesPerLine();
    ShortLines();
}

// A whole mine's lines take megabytes: fresh ones for each paint would cost
// more in page faults than the sorting.
std::unique_ptr<TPainterBackend::TBatch>& TPainterBackend::SpareBatch()
{
    thread_local std::unique_ptr<TBatch> spare;
    return spare;
}

TPainterBackend::~TPainterBackend() = default;

bool TPainterBackend::BeginBatch()
{
    if (!m_painter || m_batching)
        return false;
    m_batching = true;
    m_batchFont = 0;
    if (!m_batch)
        m_batch = SpareBatch() ? std::move(SpareBatch()) : std::make_unique<TBatch>();
    TBatch& b = *m_batch;
    // The grid covers the device; without a plain mapping one cell stands
    // for everything, so every change of colour starts a layer.
    b.Cols = b.Rows = 1;
    const QPaintDevice* d = m_painter ? m_painter->device() : nullptr;
    if (d && m_painter->worldTransform().isIdentity()) {
        b.Cols = (d->width() >> kBatchCellShift) + 2;
        b.Rows = (d->height() >> kBatchCellShift) + 2;
    }
    b.CellLayer.assign(size_t(b.Cols) * size_t(b.Rows), 0);
    b.CellColour.assign(b.CellLayer.size(), 0);
    b.UsedCells.clear();
    TakeDirectTarget();
    return true;
}

void TPainterBackend::EndBatch()
{
    Flush();
    m_batching = false;
    if (m_batch && !SpareBatch())
        SpareBatch() = std::move(m_batch);
}

void TPainterBackend::Flush()
{
    if (!m_batch || m_batch->Pending.empty())
        return;
    TBatch& b = *m_batch;
    QPainter& p = *m_painter;
    BandClip(true);
    // Counting sort by layer, then colour: one drawLines per colour of a
    // layer, in an order that keeps every pixel's last colour.
    const size_t colours = b.Colours.size();
    const size_t buckets = size_t(b.LayersUsed) * colours;
    std::vector<int>& start = b.BucketStart;
    start.assign(buckets + 1, 0);
    for (const TBatch::TLine& l : b.Pending)
        ++start[size_t(l.Layer) * colours + l.Colour + 1];
    for (size_t k = 0; k < buckets; ++k)
        start[k + 1] += start[k];
    b.SortedLines.resize(b.Pending.size());
    b.SortedPoint.resize(b.Pending.size());
    // Filled from each bucket's start, which then holds its end; shifted
    // back after.
    for (const TBatch::TLine& l : b.Pending) {
        const int at = start[size_t(l.Layer) * colours + l.Colour]++;
        b.SortedLines[size_t(at)] = l.Line;
        b.SortedPoint[size_t(at)] = l.Point;
    }
    for (size_t k = buckets; k > 0; --k)
        start[k] = start[k - 1];
    start[0] = 0;
    for (size_t k = 0; k < buckets; ++k) {
        const int from = start[k], to = start[k + 1];
        if (from == to)
            continue;
        p.setPen(PenFor(TPen{}, QColor::fromRgba(b.Colours[k % colours]), false));
        // One opaque colour: the order within the bucket does not show.
        int lines = from;
        b.Points.clear();
        for (int i = from; i < to; ++i) {
            if (b.SortedPoint[size_t(i)])
                b.Points.push_back(b.SortedLines[size_t(i)].p1());
            else
                b.SortedLines[size_t(lines++)] = b.SortedLines[size_t(i)];
        }
        if (lines > from)
            p.drawLines(b.SortedLines.data() + from, lines - from);
        if (!b.Points.empty())
            p.drawPoints(b.Points.data(), int(b.Points.size()));
    }
    b.Pending.clear();
    b.Colours.clear();
    b.LastColour = 0;
    b.LayersUsed = 0;
    for (int c : b.UsedCells)
        b.CellLayer[size_t(c)] = 0;
    b.UsedCells.clear();
}

void TPainterBackend::LineTo(const TCanvas& C, TPoint From, TPoint To)
{
    From = Clamped(From);
    To = Clamped(To);
    if (m_batching && (C.Pen.Style == psSolid || C.Pen.Style == psInsideFrame) &&
        OnePixel(C.Pen, *m_painter) && m_painter->compositionMode() == QPainter::CompositionMode_SourceOver) {
        // As Polyline draws it: nothing without length, else up to the
        // pixel before To.
        if (From == To)
            return;
        TBatch& bt = *m_batch;
        // The colour's value without a QColor: this runs once a line.
        const TColor rgb = ColorToRGB(C.Pen.Color);
        const QRgb colour = qRgb(int(GetRValue(rgb)), int(GetGValue(rgb)), int(GetBValue(rgb)));
        const QPoint a(From.X, From.Y), b = LastButOne(From, To);
        // The cells the line's box touches (clamped: lines off the device
        // crowd its edge cells, which only adds layers).
        auto cell = [](int V, int N) { return std::clamp((V >> kBatchCellShift) + 1, 0, N - 1); };
        const int x0 = cell(std::min(a.x(), b.x()), bt.Cols), x1 = cell(std::max(a.x(), b.x()), bt.Cols);
        const int y0 = cell(std::min(a.y(), b.y()), bt.Rows), y1 = cell(std::max(a.y(), b.y()), bt.Rows);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
            // A long line goes out at once, after what is pending.
            Flush();
            const TPoint pts[] = {From, To};
            Polyline(C, pts);
            return;
        }
        const int dx = To.X - From.X, dy = To.Y - From.Y;
        if (bt.Bits && dx >= -kShortReach && dx <= kShortReach && dy >= -kShortReach && dy <= kShortReach &&
            bt.DirectRect.contains(From.X, From.Y) && bt.DirectRect.contains(To.X, To.Y)) {
            // Straight into the pixels, unless a pending line shares a cell:
            // then it waits behind it.
            bool pendingHere = false;
            for (int y = y0; y <= y1 && !pendingHere; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (bt.CellLayer[size_t(y) * size_t(bt.Cols) + size_t(x)] != 0) {
                        pendingHere = true;
                        break;
                    }
            const TShortLines& t = ShortLines();
            const TShortLines::TSpan& span = t.Spans[(dy + kShortReach) * kShortSide + dx + kShortReach];
            if (!pendingHere && span.Count >= 0) {
                const quint32 px = 0xFF000000u | colour;
                uchar* origin = bt.Bits + qsizetype(From.Y) * bt.Stride + qsizetype(From.X) * 4;
                for (int i = span.From; i < span.From + span.Count; ++i) {
                    const QPoint& o = t.Offsets[size_t(i)];
                    *reinterpret_cast<quint32*>(origin + qsizetype(o.y()) * bt.Stride + qsizetype(o.x()) * 4) = px;
                }
                return;
            }
        }
        if (bt.LastColour >= bt.Colours.size() || bt.Colours[bt.LastColour] != colour) {
            bt.LastColour = size_t(std::find(bt.Colours.begin(), bt.Colours.end(), colour) - bt.Colours.begin());
            if (bt.LastColour == bt.Colours.size()) {
                if (bt.Colours.size() == kBatchColours) {
                    Flush();
                    bt.LastColour = 0;
                }
                bt.Colours.push_back(colour);
            }
        }
        auto ci = std::uint8_t(bt.LastColour);
        int layer = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t c = size_t(y) * size_t(bt.Cols) + size_t(x);
                const int top = bt.CellLayer[c];
                // Same colour on top: the same layer will do; another: the next.
                if (top != 0)
                    layer = std::max(layer, bt.CellColour[c] == ci ? top - 1 : top);
            }
        if (layer >= kBatchLayers) {
            Flush();
            bt.Colours.push_back(colour);
            ci = 0;
            layer = 0;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const int c = y * bt.Cols + x;
                if (bt.CellLayer[size_t(c)] == 0)
                    bt.UsedCells.push_back(c);
                bt.CellLayer[size_t(c)] = std::uint16_t(layer + 1);
                bt.CellColour[size_t(c)] = ci;
            }
        bt.LayersUsed = std::max(bt.LayersUsed, layer + 1);
        bt.Pending.push_back({QLine(a, a == b ? a : b), std::uint16_t(layer), ci, a == b});
        return;
    }
    const TPoint pts[] = {From, To};
    Polyline(C, pts);
}

void TPainterBackend::Polyline(const TCanvas& C, std::span<const TPoint> Points)
{
    if (C.Pen.Style == psClear || Points.size() < 2)
        return;
    QPolygon poly = ToPolygon(Points);
    if (OnePixel(C.Pen, *m_painter)) {
        // Segments of no length at the end draw nothing; the last real one
        // stops one pixel short.
        while (poly.size() >= 2 && poly[poly.size() - 1] == poly[poly.size() - 2])
            poly.removeLast();
        if (poly.size() < 2)
            return;
        const QPoint last = poly.takeLast(), before = poly.last();
        poly << LastButOne(TPoint{before.x(), before.y()}, TPoint{last.x(), last.y()});
    }
    const bool point = std::all_of(poly.begin(), poly.end(), [&](const QPoint& q) { return q == poly[0]; });
    Stroke(C, false, [&](bool) {
        if (point)
            m_painter->drawPoint(poly[0]);
        else if (poly.size() == 2)
            m_painter->drawLine(poly[0], poly[1]);
        else
            m_painter->drawPolyline(poly);
    });
}

void TPainterBackend::Polygon(const TCanvas& C, std::span<const TPoint> Points)
{
    if (Points.size() <= 8) {
        // Bands and arrow heads: no allocation.
        QPoint pts[8];
        for (size_t i = 0; i < Points.size(); ++i)
            pts[i] = QPoint(Clamped(Points[i].X), Clamped(Points[i].Y));
        Stroke(C, true, [&](bool) { m_painter->drawPolygon(pts, int(Points.size()), Qt::OddEvenFill); });
        return;
    }
    const QPolygon poly = ToPolygon(Points);
    Stroke(C, true, [&](bool) { m_painter->drawPolygon(poly, Qt::OddEvenFill); });
}

void TPainterBackend::Rectangle(const TCanvas& C, const TRect& R)
{
    const TRect r = Normalized(Clamped(R));
    if (r.Right == r.Left || r.Bottom == r.Top)
        return;
    const QRect q = ShapeRect(r, C.Pen);
    Stroke(C, true, [&](bool Pen) {
        if (Pen)
            m_painter->drawRect(q);
        else if (C.Brush.Style != bsClear)
            m_painter->fillRect(q, MakeBrush(C.Brush));
    });
}

void TPainterBackend::Ellipse(const TCanvas& C, const TRect& R)
{
    const TRect r = Normalized(Clamped(R));
    if (r.Right == r.Left || r.Bottom == r.Top)
        return;
    const QRect q = ShapeRect(r, C.Pen);
    Stroke(C, true, [&](bool) { m_painter->drawEllipse(q); });
}

void TPainterBackend::Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End)
{
    const TRect r = Normalized(Clamped(R));
    Start = Clamped(Start);
    End = Clamped(End);
    if (r.Right == r.Left || r.Bottom == r.Top)
        return;
    const QRect q = ShapeRect(r, C.Pen);
    const QRectF box(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    const int a = RadialAngle16(box, Start);
    int span = RadialAngle16(box, End) - a;
    while (span <= 0)
        span += 360 * 16;
    Stroke(C, true, [&](bool) { m_painter->drawChord(q, a, span); });
}

void TPainterBackend::FillRect(const TCanvas& C, const TRect& Given)
{
    const TRect R = Clamped(Given);
    Flush();
    if (C.Brush.Style == bsClear || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    BandClip(true);
    m_painter->fillRect(QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top),
                        MakeBrush(C.Brush));
}

void TPainterBackend::FrameRect(const TCanvas& C, const TRect& Given)
{
    const TRect R = Clamped(Given);
    Flush();
    if (C.Brush.Style == bsClear || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    const QBrush b = MakeBrush(C.Brush);
    BandClip(true);
    const int w = R.Right - R.Left, h = R.Bottom - R.Top;
    m_painter->fillRect(QRect(R.Left, R.Top, w, 1), b);
    m_painter->fillRect(QRect(R.Left, R.Bottom - 1, w, 1), b);
    m_painter->fillRect(QRect(R.Left, R.Top, 1, h), b);
    m_painter->fillRect(QRect(R.Right - 1, R.Top, 1, h), b);
}

void TPainterBackend::DrawFocusRect(const TCanvas&, const TRect& Given)
{
    const TRect R = Clamped(Given);
    Flush();
    QPainter& p = *m_painter;
    if (R.Right <= R.Left || R.Bottom <= R.Top || !p.paintEngine() ||
        !p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        return;
    // Every other pixel of the frame inverted, in a checker fixed to the
    // surface so that a second call restores the first.
    QPolygon pts;
    auto add = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            pts << QPoint(x, y);
    };
    for (int x = R.Left; x < R.Right; ++x) {
        add(x, R.Top);
        if (R.Bottom - 1 > R.Top)
            add(x, R.Bottom - 1);
    }
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y) {
        add(R.Left, y);
        if (R.Right - 1 > R.Left)
            add(R.Right - 1, y);
    }
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(QColor(255, 255, 255));
    pen.setWidth(0);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawPoints(pts);
    p.setCompositionMode(mode);
}

bool IsPagedDevice(const QPaintDevice* Device)
{
    return dynamic_cast<const QPagedPaintDevice*>(Device) != nullptr;
}

QFont CanvasQFont(const TFont& Font, const QPaintDevice* Device)
{
    return CanvasQFont(Font, Device, IsPagedDevice(Device) ? TTextMetrics::Device : TTextMetrics::Screen);
}

QFont CanvasQFont(const TFont& Font, const QPaintDevice* Device, TTextMetrics Metrics)
{
    // The mapped face by name, so that the canvas agrees with the widgets
    // even where nobody installed the table.
    QFont f(SubstituteFontName(Font.Name.isEmpty() ? QStringLiteral("Arial") : Font.Name));
    const int h = Font.Height();
    int px = h < 0 ? -h : h;
    if (px == 0)
        px = 12;
    f.setPixelSize(px);
    f.setBold((Font.Style & FontStyle::Bold) != 0);
    f.setItalic((Font.Style & FontStyle::Italic) != 0);
    f.setUnderline((Font.Style & FontStyle::Underline) != 0);
    f.setStrikeOut((Font.Style & FontStyle::StrikeOut) != 0);
    // Widths add up character by character, as the measuring code expects.
    f.setKerning(false);
    f.setStyleStrategy(QFont::NoAntialias);
    // Whole-pixel advances: with the default fractional ones every glyph of
    // an unsmoothed text snaps to its pixel on its own, letters crowd and
    // spaces vanish, and the painted text no longer matches its measure.
    // A printer draws the outlines at its own resolution: advances rounded
    // to the small font's pixels would open gaps inside its words there.
    f.setHintingPreference(Metrics == TTextMetrics::Device ? QFont::PreferNoHinting
                                                           : QFont::PreferFullHinting);
    if (h > 0) {
        // A positive height is the cell height, internal leading included.
        const QFontMetricsF m(f, Device);
        const double cell = m.ascent() + m.descent();
        if (cell > 0)
            f.setPixelSize(std::max(1, RoundInt(px * px / cell)));
    }
    return f;
}

TPainterBackend::TFontEntry& TPainterBackend::FontEntry(const TFont& Font)
{
    // Colour and escapement are applied when drawing: not part of the key.
    auto same = [&](const TFontEntry& e) {
        return e.Key.Height() == Font.Height() && e.Key.Style == Font.Style && e.Key.Name == Font.Name;
    };
    if (m_lastFont < m_fonts.size() && same(m_fonts[m_lastFont]))
        return m_fonts[m_lastFont];
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (same(m_fonts[i])) {
            m_lastFont = i;
            return m_fonts[i];
        }
    // A few fonts take turns on a schema; a page of many sizes starts over.
    if (m_fonts.size() >= 16)
        m_fonts.clear();
    TFontEntry e;
    e.Key = Font;
    e.Id = ++m_nextFontId;
    e.Font = CanvasQFont(Font, m_painter ? m_painter->device() : nullptr);
    const QFontMetrics m(e.Font, m_painter ? m_painter->device() : nullptr);
    e.Ascent = m.ascent();
    e.Height = m.height();
    e.Widths = SharedWidths(e.Font, m_painter ? m_painter->device() : nullptr);
    m_fonts.push_back(std::move(e));
    m_lastFont = m_fonts.size() - 1;
    return m_fonts.back();
}

QFont TPainterBackend::QtFont(const TFont& Font)
{
    return FontEntry(Font).Font;
}

TSize TPainterBackend::TextExtent(const TFont& Font, const QString& Text)
{
    TFontEntry& e = FontEntry(Font);
    // Labels are measured on every paint: their widths are kept.
    QHash<QString, int>& widths = *e.Widths;
    auto at = widths.constFind(Text);
    if (at != widths.constEnd())
        return TSize{at.value(), e.Height};
    const QFontMetrics m(e.Font, m_painter ? m_painter->device() : nullptr);
    const int w = m.horizontalAdvance(Text);
    if (widths.size() >= 65536)
        widths.clear();
    widths.insert(Text, w);
    return TSize{w, e.Height};
}

void TPainterBackend::DrawTextRun(const TCanvas& C, int X, int Y, const QString& Text)
{
    if (Text.isEmpty())
        return;
    X = Clamped(X);
    Y = Clamped(Y);
    Flush();
    BandClip(true);
    QPainter& p = *m_painter;
    const TFontEntry& e = FontEntry(C.Font);
    const QColor colour = ColorToQColor(C.Font.Color);
    if (C.Font.Escapement == 0 && m_batching) {
        // Upright text inside a batch needs no saved state: nobody else
        // draws on the painter then, and every call sets its pen and font.
        if (C.Brush.Style == bsSolid)
            p.fillRect(QRect(X, Y, TextExtent(C.Font, Text).cx, e.Height), ColorToQColor(C.Brush.Color));
        if (!m_textColor || *m_textColor != colour.rgba()) {
            m_textPen = QPen(colour);
            m_textColor = colour.rgba();
        }
        // Setting a font makes the painter resolve it anew.
        if (m_batchFont != e.Id) {
            p.setFont(e.Font);
            m_batchFont = e.Id;
        }
        p.setPen(m_textPen);
        p.drawText(QPoint(X, Y + e.Ascent), Text);
        return;
    }
    const QFont f = e.Font;
    const int ascent = e.Ascent, height = e.Height;
    TPainterSave saved(p);
    p.translate(X, Y);
    p.rotate(-C.Font.Escapement / 10.0);
    if (C.Brush.Style == bsSolid)
        p.fillRect(QRect(0, 0, TextExtent(C.Font, Text).cx, height), ColorToQColor(C.Brush.Color));
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QPoint(0, ascent), Text);
}

void TPainterBackend::TextOut(const TCanvas& C, int X, int Y, const QString& Text)
{
    DrawTextRun(C, X, Y, Text);
}

int TPainterBackend::DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags)
{
    R = Clamped(R);
    const TTextLayout layout = LayoutDrawText(*this, C.Font, Text, R, Flags);
    const bool tabSize = (Flags & DT_TABSTOP) != 0;
    if (!tabSize && (Flags & DT_CALCRECT)) {
        R = layout.Bounds;
        return layout.Result;
    }
    Flush();
    // Before the state is saved: the text's own clip meets the band's.
    BandClip(true);
    QPainter& p = *m_painter;
    const bool clip = tabSize || !(Flags & DT_NOCLIP);
    // The font set inside is gone with the saved state.
    struct TForgetFont {
        std::uint64_t& Font;
        bool On;
        ~TForgetFont()
        {
            if (On)
                Font = 0;
        }
    } forget{m_batchFont, clip};
    std::optional<TPainterSave> saved;
    if (clip) {
        saved.emplace(p);
        p.setClipRect(QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top), Qt::IntersectClip);
    }
    for (const TTextLine& line : layout.Lines)
        DrawTextRun(C, line.X, line.Y, line.Text);
    return layout.Result;
}

TColor TPainterBackend::GetPixel(const TCanvas&, int X, int Y)
{
    Flush();
    QPainter& p = *m_painter;
    QPaintDevice* d = p.device();
    if (!d || d->devType() != QInternal::Image)
        return CLR_INVALID;
    if (p.hasClipping() && !p.clipRegion().contains(QPoint(X, Y)))
        return CLR_INVALID;
    const QPoint dp = p.combinedTransform().map(QPoint(X, Y));
    const QImage* img = static_cast<const QImage*>(d);
    if (!img->rect().contains(dp))
        return CLR_INVALID;
    return QColorToColor(QColor::fromRgb(img->pixel(dp)));
}

void TPainterBackend::SetPixel(const TCanvas&, int X, int Y, TColor Color)
{
    Flush();
    BandClip(true);
    m_painter->fillRect(QRect(Clamped(X), Clamped(Y), 1, 1), ColorToQColor(Color));
}

void TPainterBackend::SetClipRect(const TRect* R)
{
    Flush();
    m_ownClip = R != nullptr;
    m_bandClipOn = false;
    if (!R) {
        m_painter->setClipping(false);
    } else {
        const TRect c = Clamped(*R);
        m_painter->setClipRect(QRect(c.Left, c.Top, std::max(0, c.Right - c.Left), std::max(0, c.Bottom - c.Top)),
                               Qt::ReplaceClip);
    }
    if (m_batching)
        TakeDirectTarget();
}

TRect TPainterBackend::ClipBox()
{
    QPainter& p = *m_painter;
    QRect b;
    if (p.hasClipping() && !m_bandClipOn) {
        b = p.clipBoundingRect().toAlignedRect();
    } else if (QPaintDevice* d = p.device()) {
        b = p.combinedTransform().inverted().mapRect(QRect(0, 0, d->width(), d->height()));
    }
    return TRect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

void TPainterBackend::StretchDraw(const TCanvas&, const TRect& Given, const TGraphic& Graphic)
{
    const TRect R = Clamped(Given);
    Flush();
    // A picture may hold wide lines.
    BandClip(false);
    QPainter& p = *m_painter;
    TPainterSave saved(p);
    Graphic.Paint(p, QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top));
}

// ---- canvases ---------------------------------------------------------------------------

void AssignQFont(TFont& Font, const QFont& Source)
{
    Font.Name = Source.family();
    if (Source.pointSizeF() > 0)
        Font.SetSize(std::max(1, RoundInt(Source.pointSizeF())));
    else
        Font.SetHeight(-std::max(1, Source.pixelSize()));
    TFontStyles style = 0;
    if (Source.bold())
        style |= FontStyle::Bold;
    if (Source.italic())
        style |= FontStyle::Italic;
    if (Source.underline())
        style |= FontStyle::Underline;
    if (Source.strikeOut())
        style |= FontStyle::StrikeOut;
    Font.Style = style;
}

TPainterCanvas::TPainterCanvas(QPainter& Painter, int FontPixelsPerInch)
    : TCanvas(std::make_unique<TPainterBackend>(&Painter), FontPixelsPerInch)
{
}

namespace {

std::unique_ptr<QPainter> BeginOn(QImage& Image)
{
    auto p = std::make_unique<QPainter>();
    p->begin(&Image);
    return p;
}

} // namespace

TImageCanvas::TImageCanvas(QImage& Image)
    : TCanvas(std::make_unique<TPainterBackend>(nullptr), 0), m_image(Image), m_painter(BeginOn(Image))
{
    static_cast<TPainterBackend&>(Backend()).SetPainter(m_painter.get());
}

TImageCanvas::~TImageCanvas()
{
    End();
}

void TImageCanvas::End()
{
    if (m_painter && m_painter->isActive()) {
        Backend().EndBatch();
        m_painter->end();
    }
}

TBitmap::TBitmap(int Width, int Height) : TGraphic(0, 0)
{
    SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int Width, int Height)
{
    m_canvas.reset();
    TGraphic::SetSize(std::max(0, Width), std::max(0, Height));
    m_image = QImage(std::max(1, this->Width()), std::max(1, this->Height()), QImage::Format_RGB32);
    m_image.fill(Qt::white);
}

TCanvas& TBitmap::Canvas()
{
    if (!m_canvas)
        m_canvas = std::make_unique<TImageCanvas>(m_image);
    return *m_canvas;
}

const QImage& TBitmap::Image() const
{
    return m_image;
}

void TBitmap::Paint(QPainter& Painter, const QRect& Target) const
{
    if (Empty())
        return;
    Painter.drawImage(Target, m_image, QRect(0, 0, Width(), Height()));
}
