#include "model/symbols/FireEnginePicture.h"

#include <QPainter>
#include <QPolygonF>

TFireEnginePicture::TFireEnginePicture(bool Selected)
    : TGraphic(FrameWidth, FrameHeight), m_selected(Selected)
{
}

QString TFireEnginePicture::Name() const
{
    return m_selected ? QStringLiteral("EMF2") : QStringLiteral("EMF1");
}

void TFireEnginePicture::Paint(QPainter& P, const QRect& Target) const
{
    if (Target.width() <= 0 || Target.height() <= 0)
        return;
    P.save();
    P.translate(Target.left(), Target.top());
    P.scale(double(Target.width()) / FrameWidth, double(Target.height()) / FrameHeight);

    QPen outline(Qt::black);
    outline.setWidth(0);
    outline.setCosmetic(true);
    // The selected engine takes the schema's colour of selected devices.
    const QColor body = m_selected ? QColor(0, 255, 0) : QColor(220, 0, 0);
    const QColor glass(200, 230, 255);

    // Ladder on the roof.
    QPen ladder(QColor(96, 96, 96));
    ladder.setWidth(0);
    ladder.setCosmetic(true);
    P.setPen(ladder);
    P.setBrush(Qt::NoBrush);
    P.drawLine(QPointF(3, 3), QPointF(23, 3));
    P.drawLine(QPointF(3, 5), QPointF(23, 5));
    for (int x = 4; x <= 22; x += 3)
        P.drawLine(QPointF(x, 3), QPointF(x, 5));

    // Body and cab.
    P.setPen(outline);
    P.setBrush(body);
    P.drawRect(QRectF(1, 6, 23, 12));
    const QPolygonF cab({QPointF(24, 8), QPointF(31, 8), QPointF(36, 13), QPointF(36, 18),
                         QPointF(24, 18)});
    P.drawPolygon(cab);
    P.setBrush(glass);
    P.drawPolygon(QPolygonF({QPointF(26, 10), QPointF(30, 10), QPointF(33, 13), QPointF(26, 13)}));
    // Equipment doors and the hose reel.
    P.setBrush(Qt::NoBrush);
    P.drawLine(QPointF(8, 7), QPointF(8, 17));
    P.drawLine(QPointF(16, 7), QPointF(16, 17));
    P.setBrush(Qt::white);
    P.drawEllipse(QPointF(12, 11.5), 2.5, 2.5);
    // Beacon.
    P.setBrush(QColor(0, 80, 255));
    P.drawRect(QRectF(27, 6, 2, 2));
    // Wheels.
    P.setBrush(QColor(40, 40, 40));
    P.drawEllipse(QPointF(8, 19), 3, 3);
    P.drawEllipse(QPointF(29, 19), 3, 3);
    P.setBrush(QColor(190, 190, 190));
    P.drawEllipse(QPointF(8, 19), 1, 1);
    P.drawEllipse(QPointF(29, 19), 1, 1);
    P.restore();
}
