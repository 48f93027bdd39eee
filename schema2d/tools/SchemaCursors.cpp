#include "schema2d/tools/SchemaCursors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

struct TCursorPicture {
    int Number;
    const char* Name;
};

const TCursorPicture Pictures[] = {
    {11, "MOVEHAND"}, {12, "SCALEPLUS"},   {13, "SCALEMINUS"},  {14, "SCALE"},
    {16, "MOVEMAP"},  {20, "ARROWBRANCH"}, {21, "ARROWUZEL"},   {22, "ARROWDEVICE"},
    {23, "CROSS"},    {24, "SELECT"},      {25, "ArrowRotate"}, {26, "TEXTBLOCK"},
};

QHash<int, QCursor>& Table()
{
    static QHash<int, QCursor> table;
    return table;
}

void Arrow(QPainter& p)
{
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, 17);
    path.lineTo(5, 13);
    path.lineTo(8, 20);
    path.lineTo(10, 19);
    path.lineTo(7, 12);
    path.lineTo(12, 12);
    path.closeSubpath();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPath(path);
}

void Magnifier(QPainter& p, int sign)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(2, 2, 14, 14));
    p.drawLine(14, 14, 22, 22);
    p.setPen(QPen(Qt::black, 1));
    if (sign != 0)
        p.drawLine(6, 9, 12, 9);
    if (sign > 0)
        p.drawLine(9, 6, 9, 12);
}

void Hand(QPainter& p)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRect(6 + 4 * i, 3 + (i == 0 || i == 3 ? 3 : 0), 4, 12), 2, 2);
    p.drawRoundedRect(QRect(5, 11, 17, 11), 3, 3);
}

void Cross(QPainter& p, bool box)
{
    p.setPen(Qt::black);
    p.drawLine(12, 2, 12, 22);
    p.drawLine(2, 12, 22, 12);
    if (box) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(QRect(14, 14, 12, 10));
    }
}

// The arrow with a small sign of what it picks at its lower right.
void ArrowWith(QPainter& p, int kind)
{
    Arrow(p);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    switch (kind) {
    case 0: // working
        p.drawLine(14, 26, 28, 16);
        break;
    case 1: // node
        p.drawEllipse(QRect(17, 17, 8, 8));
        break;
    case 2: // device
        p.drawRect(QRect(17, 17, 9, 7));
        break;
    case 3: // rotation
        p.drawArc(QRect(14, 14, 12, 12), 0, 270 * 16);
        break;
    case 4: // text block
        p.drawLine(16, 16, 26, 16);
        p.drawLine(21, 16, 21, 27);
        break;
    }
}

QCursor Draw(int number)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QPoint hot(1, 1);
    switch (number) {
    case 11:
    case 16:
        Hand(p);
        hot = QPoint(12, 12);
        break;
    case 12:
        Magnifier(p, 1);
        hot = QPoint(9, 9);
        break;
    case 13:
        Magnifier(p, -1);
        hot = QPoint(9, 9);
        break;
    case 14:
        Magnifier(p, 0);
        hot = QPoint(9, 9);
        break;
    case 20:
        ArrowWith(p, 0);
        break;
    case 21:
        ArrowWith(p, 1);
        break;
    case 22:
        ArrowWith(p, 2);
        break;
    case 23:
        Cross(p, false);
        hot = QPoint(12, 12);
        break;
    case 24:
        Cross(p, true);
        hot = QPoint(12, 12);
        break;
    case 25:
        ArrowWith(p, 3);
        break;
    case 26:
        ArrowWith(p, 4);
        break;
    default:
        return QCursor(Qt::ArrowCursor);
    }
    p.end();
    return QCursor(pixmap, hot.x(), hot.y());
}

} // namespace

void LoadShemaCursors()
{
    for (const TCursorPicture& c : Pictures)
        Table().insert(c.Number, Draw(c.Number));
}

QCursor SchemaCursor(int number)
{
    return Table().value(number, QCursor(Qt::ArrowCursor));
}

QString SchemaCursorName(int number)
{
    for (const TCursorPicture& c : Pictures)
        if (c.Number == number)
            return QString::fromLatin1(c.Name);
    return {};
}
