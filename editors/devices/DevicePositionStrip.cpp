#include "editors/devices/DevicePositionStrip.h"

#include "model/base/FontStyle.h"
#include "model/base/Numbers.h"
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
    if (pipe) {
        bool any = false;
        for (const TMineObject* o : pipe->Devices()) {
            const auto* d = static_cast<const TDevice*>(o);
            if (d == scene.Edited)
                continue;
            any = true;
            DrawDeviceGlyphOnPipe(*d, canvas, TPoint{StripX(d->Position(), innerW), middle}, 1.7, clBlack, 1);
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
        DrawDeviceGlyphOnPipe(*d, canvas, TPoint{x, middle}, 1.7, clGray, 1);
        DrawDeviceGlyphOnPipe(*d, canvas, TPoint{StripX(d->Position(), innerW), middle}, 1.7, clYellow, 2);
    }
    // The node numbers last: the devices and the marker's symbols would hide
    // them at the ends. Ringed so that they read on a dark pipe as well as
    // on a light one.
    if (pipe && branch && PipeExists(pipe)) {
        canvas.Brush.Style = bsClear;
        canvas.Font.Style = FontStyle::Bold;
        canvas.Font.Color = clBlack;
        const QString begin =
            branch->BeginNode() ? QString::number(branch->BeginNumber()) : QStringLiteral("???");
        const QString end = branch->EndNode() ? QString::number(branch->EndNumber()) : QStringLiteral("???");
        TRect line{inner.Left + 3, inner.Top, inner.Right - 3, inner.Bottom};
        const int shift = canvas.TextHeight(QStringLiteral("0")) + 2;
        line.Top += shift;
        line.Bottom += shift;
        DrawWithHalo(canvas, ContrastColor(clBlack), [&](TCanvas& c) {
            TRect left = line;
            c.DrawText(begin, left, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            TRect right = line;
            c.DrawText(end, right, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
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
