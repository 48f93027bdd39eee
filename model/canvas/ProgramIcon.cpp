/*
 * Paints the program's picture with a painter whose state is saved and restored around the
 * drawing, and renders it into a square transparent image; every coordinate is a fraction of the
 * size, so one drawing serves any scale.
 */
#include "model/canvas/ProgramIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

void PaintProgramIcon(QPainter& Painter, double Size)
{
    const double s = Size;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x60, 0x60, 0x60));
    Painter.drawRect(QRectF(0, s * 0.72, s, s * 0.16));
    QPainterPath drop;
    drop.moveTo(s * 0.5, s * 0.06);
    drop.cubicTo(s * 0.82, s * 0.40, s * 0.80, s * 0.66, s * 0.5, s * 0.66);
    drop.cubicTo(s * 0.20, s * 0.66, s * 0.18, s * 0.40, s * 0.5, s * 0.06);
    Painter.setBrush(QColor(0x1E, 0x6F, 0xD0));
    Painter.drawPath(drop);
    Painter.restore();
}

QImage ProgramIconImage(int Size)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the transparent fill is what leaves the area
    // around the picture clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    PaintProgramIcon(p, Size);
    return image;
}
