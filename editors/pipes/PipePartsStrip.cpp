/*
 * Paints the pipe editor's parts strip and turns mouse drags on it into fractions along the pipe.
 * PaintPipeStrip draws a grey background and a white track. On the track it draws the pipe's bar
 * in its colour, or a centred text when the pipe is not laid, then the dimension lines, the end
 * marker and the device glyphs. PipeStripX maps a fraction to x with a 15-pixel margin at each
 * side. TPipePartsBox reads its scene from the Scene callback at every paint and press. MarkerRect
 * finds the marker by the same arithmetic the painter uses. A drag stores the marker's end and
 * reports each move through Dragged as the inverse of PipeStripX.
 */
#include "editors/pipes/PipePartsStrip.h"

#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/canvas/PainterCanvas.h"
#include "model/geometry/LabelRows.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"
#include "model/operations/PipeEdit.h"
#include "model/symbols/DeviceGlyphs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

constexpr int BarHalf = 7; // the track and the bar are 14 pixels high
constexpr int DimGap = 13; // from the bar to a dimension line
constexpr int MarkerHalfW = 4; // the end marker is 8 x 30
constexpr int MarkerHalfH = 15;
constexpr int LabelGap = 8; // between the texts of neighbouring parts

// Adds delta to each of the three low 8-bit channels, clamping each to 0..255, and drops any bits
// above them; e.g. 0x204060 shifted by +100 gives channels 0x60→196, 0x40→164, 0x20→132.
TColor Shifted(TColor colour, int delta)
{
    auto channel = [&](int shift) {
        const int v = std::clamp(int((colour >> shift) & 0xFF) + delta, 0, 255);
        return TColor(v) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

// Bevel: the left and top edges take topLeft, the right and bottom edges take bottomRight, with
// r's Right and Bottom taken as one past the last pixel.
void Frame3D(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight)
{
    canvas.Pen.Width = 1;
    canvas.Pen.Color = topLeft;
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right - 1, r.Top);
    canvas.Pen.Color = bottomRight;
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.LineTo(r.Left - 1, r.Bottom - 1);
}

QString MetresText(double metres)
{
    return FormatNumber(metres, 1) + QStringLiteral(" м");
}

// A horizontal dimension line at y from x1 to x2 with arrowheads.
void DimensionLine(TCanvas& canvas, int x1, int x2, int y)
{
    canvas.MoveTo(x1, y);
    canvas.LineTo(x2 + 1, y);
    // Arrowheads only when the span is wider than 8 pixels; on anything shorter, the ticks from
    // the two ends would overlap.
    if (x2 - x1 > 8) {
        // Ticks at 1..4 pixels inside each end, with half-heights 1, 2, 3, 3, so each head widens
        // away from its end line.
        for (int d = 1; d <= 4; ++d) {
            const int h = d < 4 ? d : 3;
            canvas.MoveTo(x1 + d, y - h);
            canvas.LineTo(x1 + d, y + h + 1);
            canvas.MoveTo(x2 - d, y - h);
            canvas.LineTo(x2 - d, y + h + 1);
        }
    }
}

// The text of a dimension from x1 to x2, centred above the line at y and
// kept on a strip of the width.
void DimensionText(TCanvas& canvas, int x1, int x2, int y, double metres, int width)
{
    const QString text = MetresText(metres);
    canvas.Brush.Style = bsClear;
    const int w = canvas.TextWidth(text);
    // Centred on the span, then pulled left so it ends before width - 1, then right to at least x
    // = 1; the left limit wins when the text is wider than the strip.
    const int left = std::max(1, std::min((x1 + x2) / 2 - w / 2, width - 1 - w));
    canvas.TextOut(left, y - canvas.TextHeight(text), text);
}

} // namespace

int PipeStripX(double P, int width)
{
    // 15-pixel margins at both sides; e.g. width 330 and P = 0.5 give Round(300 * 0.5) + 15 = 165,
    // P = 0 gives 15 and P = 1 gives width - 15.
    return RoundInt((width - 30) * P) + 15;
}

int PipeStripMarkerEnd(int Location)
{
    // A location of plFromEnd puts the marker at the begin (1), plFromBegin at the end (2); every
    // other location has no marker.
    return Location == plFromEnd ? 1 : Location == plFromBegin ? 2 : 0;
}

void PaintPipeStrip(TCanvas& canvas, int width, int height, const TPipeStripScene& scene)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(TRect{0, 0, width, height});
    const int middle = height / 2;
    const int top = middle - BarHalf;
    const int bottom = middle + BarHalf;
    canvas.Brush.Color = clWhite;
    // The track spans the same 15..width-15 range that PipeStripX maps fractions onto.
    canvas.FillRect(TRect{15, top, width - 14, bottom});
    const TPipe* pipe = scene.Pipe;
    // Without a pipe, only the background and the empty track are drawn.
    if (!pipe)
        return;
    const bool laid = PipeExists(pipe);
    if (laid) {
        const int x1 = PipeStripX(pipe->Begin(), width);
        const int x2 = PipeStripX(pipe->End(), width);
        // Right is x2 + 1, so the bar covers x2 itself, where PipeStripX puts the end.
        const TRect bar{x1, top, x2 + 1, bottom};
        const TColor colour = pipe->Color();
        canvas.Pen.Width = 1;
        canvas.Pen.Color = clWindowText;
        if (pipe->Projected()) {
            canvas.SetClipRect(bar);
            canvas.Brush.Color = colour;
            // A projected pipe is dashed, 10 pixels filled and 2 left white, clipped to the bar so
            // the last dash cannot overrun the end.
            for (int x = bar.Left; x < bar.Right; x += 12)
                canvas.FillRect(TRect{x, top, std::min(x + 10, bar.Right), bottom});
            canvas.RemoveClip();
        } else {
            canvas.Brush.Color = colour;
            canvas.FillRect(bar);
        }
        const TRect outer{bar.Left, bar.Top - 1, bar.Right, bar.Bottom + 1};
        Frame3D(canvas, outer, clWhite, clBlack);
        const TRect inner{outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1};
        // The inner bevel is the pipe colour lightened and darkened by 100 per channel, inside the
        // outer white/black frame that is one pixel taller than the bar.
        Frame3D(canvas, inner, Shifted(colour, 100), Shifted(colour, -100));

        canvas.Font.Color = clBtnShadow;
        canvas.Pen.Color = clBtnShadow;
        if (pipe->PartCount() > 1) {
            const int y = outer.Top - DimGap;
            std::vector<TLabelSpan> labels;
            QStringList texts;
            for (int i = 0; i < pipe->PartCount(); ++i) {
                const TPipePart* part = pipe->GetPart(i);
                const double length = part->Length();
                // Parts of zero, negative or NaN length get neither a dimension nor a text; labels
                // and texts stay index-aligned because both are pushed only here.
                if (!(length > 0))
                    continue;
                const int a = PipeStripX(part->GetPosition(1), width);
                const int b = PipeStripX(part->GetPosition(2), width);
                for (int x : {a, b}) {
                    canvas.MoveTo(x, outer.Top);
                    canvas.LineTo(x, y - 3);
                }
                DimensionLine(canvas, a, b, y);
                texts << MetresText(length);
                TLabelSpan l;
                l.Width = canvas.TextWidth(texts.back());
                l.Want = (a + b) / 2 - l.Width / 2;
                labels.push_back(l);
            }
            // Short parts would put their texts over one another: they move
            // apart, and to a second row when one is not enough.
            PlaceLabelRows(labels, 1, width - 1, LabelGap);
            // A little above the line, clear of the extension lines' tops,
            // where the second row leaves room for it.
            canvas.Brush.Style = bsClear;
            const int h = canvas.TextHeight(QStringLiteral("0"));
            // Up to 2 pixels of lift when two text rows still fit above the line; with less room
            // than that the lift shrinks, down to 0.
            const int lift = std::clamp(y - 2 * h, 0, 2);
            for (size_t i = 0; i < labels.size(); ++i)
                canvas.TextOut(labels[i].Left, std::max(0, y - lift - h * (labels[i].Row + 1)), texts[int(i)]);
        }
        canvas.Font.Color = clWindowText;
        canvas.Pen.Color = clWindowText;
        const int y = outer.Bottom + DimGap;
        for (int x : {x1, x2}) {
            canvas.MoveTo(x, outer.Bottom);
            canvas.LineTo(x, y + 4);
        }
        DimensionLine(canvas, x1, x2, y);
        DimensionText(canvas, x1, x2, y, pipe->Length(), width);

        if (scene.Active) {
            // The marker is drawn only while the scene is active and the location names an end.
            if (const int end = PipeStripMarkerEnd(scene.Location)) {
                const int x = end == 1 ? x1 : x2;
                const TRect marker{x - MarkerHalfW, middle - MarkerHalfH, x + MarkerHalfW,
                                   middle + MarkerHalfH};
                canvas.Brush.Style = bsSolid;
                canvas.Brush.Color = clBtnFace;
                canvas.FillRect(marker);
                Frame3D(canvas, marker, clWhite, clBlack);
                Frame3D(canvas, TRect{marker.Left + 1, marker.Top + 1, marker.Right - 1, marker.Bottom - 1},
                        clBtnFace, clBtnShadow);
            }
        }
    } else {
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = clWindowText;
        TRect track{15, top - 10, width - 14, bottom + 10};
        // An absent pipe's text is centred in the track widened by 10 pixels above and below.
        canvas.DrawText(PipeAbsentText(*pipe), track, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The selected device is drawn in the inverse of the pipe's colour so it stands out against
    // the bar.
    const TColor inverse = ~pipe->Color() & 0xFFFFFF;
    // Devices are drawn both for a laid pipe and for an absent one, at their position fraction on
    // the strip's middle line.
    for (const TMineObject* o : pipe->Devices()) {
        const auto* d = static_cast<const TDevice*>(o);
        DrawDeviceGlyphOnPipe(*d, canvas, TPoint{PipeStripX(d->Position(), width), middle}, 1,
                              d == scene.Selected ? inverse : clBlack, 1);
    }
}

TPipePartsBox::TPipePartsBox(QWidget* parent) : QWidget(parent)
{
    // Tracking lets moves arrive without a pressed button, which the cursor hint over the marker
    // needs.
    setMouseTracking(true);
    // The paint fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TPipePartsBox::MarkerRect() const
{
    if (!Scene)
        return {};
    const TPipeStripScene scene = Scene();
    if (!scene.Pipe || !PipeExists(scene.Pipe))
        return {};
    const int end = PipeStripMarkerEnd(scene.Location);
    if (!end)
        return {};
    // Mirrors the painter's choice of x; unlike painting, it does not look at scene.Active.
    const int x = PipeStripX(end == 1 ? scene.Pipe->Begin() : scene.Pipe->End(), width());
    const int middle = height() / 2;
    // A QRect built from two corners includes both, so it is 9 x 31 pixels.
    return QRect(QPoint(x - MarkerHalfW, middle - MarkerHalfH),
                 QPoint(x + MarkerHalfW, middle + MarkerHalfH));
}

void TPipePartsBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TPainterCanvas canvas(painter);
    canvas.Font.Name = font().family();
    // Fonts sized in pixels report a point size of -1; those fall back to 8 points.
    canvas.Font.SetSize(font().pointSize() > 0 ? font().pointSize() : 8);
    PaintPipeStrip(canvas, width(), height(), Scene ? Scene() : TPipeStripScene{});
}

void TPipePartsBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QRect marker = MarkerRect();
    if (marker.isNull() || !marker.contains(event->position().toPoint()))
        return;
    // The end is fixed at the press, so later changes of the scene's location do not switch ends
    // mid-drag.
    m_dragEnd = PipeStripMarkerEnd(Scene().Location);
    if (DragStarted)
        DragStarted();
}

void TPipePartsBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_dragEnd) {
        if (Dragged)
            Dragged(m_dragEnd, double(p.x() - 15) / std::max(1, width() - 30));
        return;
    }
    const QRect marker = MarkerRect();
    if (!marker.isNull() && marker.contains(p))
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void TPipePartsBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragEnd || event->button() != Qt::LeftButton)
        return;
    // Cleared before DragEnded so Dragging() already reads false inside that callback.
    m_dragEnd = 0;
    if (DragEnded)
        DragEnded();
}
