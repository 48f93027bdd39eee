/*
 * Draws the schema cursors in code as 32×32 transparent pixmaps and caches them in a hash keyed by
 * cursor. LoadShemaCursors must run first; until then SchemaCursor returns the system arrow for
 * every cursor. Cursors built on the arrow have their hot spot at its tip (1,1), the magnifiers at
 * the lens centre (9,9), and the hand and crosses at (12,12).
 */
#include "schema2d/tools/SchemaCursors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

using C = TSchemaCursor;

// Every cursor drawn of its own.
constexpr TSchemaCursor Pictures[] = {
    C::MoveHand,  C::ScalePlus,   C::ScaleMinus, C::Scale,  C::MoveMap,     C::ArrowBranch,
    C::ArrowUzel, C::ArrowDevice, C::Cross,      C::Select, C::ArrowRotate, C::TextBlock,
};

QHash<TSchemaCursor, QCursor>& Table()
{
    // A function-local static, created on first use.
    static QHash<TSchemaCursor, QCursor> table;
    return table;
}

void Arrow(QPainter& p)
{
    QPainterPath path;
    // The tip at (1,1) matches the default hot spot in Draw.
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
    // Sign 0 draws a bare lens; a negative sign adds the minus bar; a positive sign adds the
    // vertical bar too, making a plus.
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
    // Select is the cross with a dotted box at its lower right.
    if (box) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(QRect(14, 14, 12, 10));
    }
}

enum class TArrowSign { Working, Node, Device, Rotation, TextBlock };

// The arrow with a small sign of what it picks at its lower right.
void ArrowWith(QPainter& p, TArrowSign sign)
{
    Arrow(p);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    switch (sign) {
    case TArrowSign::Working:
        p.drawLine(14, 26, 28, 16);
        break;
    case TArrowSign::Node:
        p.drawEllipse(QRect(17, 17, 8, 8));
        break;
    case TArrowSign::Device:
        p.drawRect(QRect(17, 17, 9, 7));
        break;
    case TArrowSign::Rotation:
        p.drawArc(QRect(14, 14, 12, 12), 0, 270 * 16);
        break;
    case TArrowSign::TextBlock:
        p.drawLine(16, 16, 26, 16);
        p.drawLine(21, 16, 21, 27);
        break;
    }
}

QCursor Draw(TSchemaCursor cursor)
{
    // Default returns before anything is painted; for the others the painter is ended before the
    // pixmap becomes a cursor.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QPoint hot(1, 1);
    switch (cursor) {
    case C::Default:
        return QCursor(Qt::ArrowCursor);
    case C::MoveHand:
    case C::MoveMap:
        Hand(p);
        hot = QPoint(12, 12);
        break;
    case C::ScalePlus:
        Magnifier(p, 1);
        hot = QPoint(9, 9);
        break;
    case C::ScaleMinus:
        Magnifier(p, -1);
        hot = QPoint(9, 9);
        break;
    case C::Scale:
        Magnifier(p, 0);
        hot = QPoint(9, 9);
        break;
    case C::ArrowBranch:
        ArrowWith(p, TArrowSign::Working);
        break;
    case C::ArrowUzel:
        ArrowWith(p, TArrowSign::Node);
        break;
    case C::ArrowDevice:
        ArrowWith(p, TArrowSign::Device);
        break;
    case C::Cross:
        Cross(p, false);
        hot = QPoint(12, 12);
        break;
    case C::Select:
        Cross(p, true);
        hot = QPoint(12, 12);
        break;
    case C::ArrowRotate:
        ArrowWith(p, TArrowSign::Rotation);
        break;
    case C::TextBlock:
        ArrowWith(p, TArrowSign::TextBlock);
        break;
    }
    p.end();
    return QCursor(pixmap, hot.x(), hot.y());
}

} // namespace

void LoadShemaCursors()
{
    // Default is not in Pictures, so it is never stored and SchemaCursor answers it with the
    // fallback.
    for (TSchemaCursor c : Pictures)
        Table().insert(c, Draw(c));
}

QCursor SchemaCursor(TSchemaCursor cursor)
{
    // A cursor not in the table gives the system arrow.
    return Table().value(cursor, QCursor(Qt::ArrowCursor));
}
