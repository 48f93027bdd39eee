/*
 * Turns icon names into pictures drawn by code rather than loaded from files. A table built once
 * maps each name to a function that paints on a 16-unit grid. ToolIcon looks a name up in that
 * table, and DrawnIcon renders the function into 16 and 32 pixel pixmaps of one QIcon. The
 * program's own icon is made separately from ProgramIconImage at four sizes. The colours below and
 * small helpers such as Page, Node and Branch are shared between the table's drawings.
 */
#include "app/common/ToolIcons.h"

#include "model/canvas/ProgramIcon.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled.
using TDraw = std::function<void(QPainter&)>;

// Colours shared by the drawings; Folder is also used darkened (by 115 or 130) for the back of a
// folder or clipboard, so the front stands out against it.
const QColor Ink(40, 40, 40);
const QColor Paper(255, 255, 255);
const QColor Folder(230, 190, 80);
const QColor Blue(40, 90, 200);
const QColor Red(200, 40, 40);
const QColor Green(30, 150, 60);
const QColor Steel(120, 130, 150);

// A sheet with its top-right corner cut 3 units in, plus two lines marking the fold; for QRectF(3,
// 1, 10, 14) the cut runs from (10, 1) to (13, 4). It sets its own pen and brush, so a caller that
// draws after it must set both again.
void Page(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3, r.top() + 3));
    p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right(), r.top() + 3));
}

// Arms reach 3 units either side of c with a 2-unit pen; the pen stays set for the caller.
void Plus(QPainter& p, QPointF c, const QColor& colour)
{
    p.setPen(QPen(colour, 2));
    p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
}

// Diagonals of 2.5 units either side of c, so the cross spans 5 units, a little less than the
// plus's 6.
void Cross(QPainter& p, QPointF c, const QColor& colour)
{
    p.setPen(QPen(colour, 2));
    p.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
    p.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
}

// A ring of radius 3.5 outlined in Ink; the brush stays at fill after the call.
void Node(QPainter& p, QPointF c, const QColor& fill)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(fill);
    p.drawEllipse(c, 3.5, 3.5);
}

// A blue link with a node at each end, shared by addbranch, delbranch and checktopology, which
// only add their mark in the free bottom-right corner.
void Branch(QPainter& p)
{
    p.setPen(QPen(Blue, 2));
    p.drawLine(QPointF(2, 11), QPointF(10, 3));
    Node(p, QPointF(2.5, 11.5), Paper);
    Node(p, QPointF(10, 3.5), Paper);
}

// Built on the first call and kept for the program's life; lookups are by exact, case-sensitive
// name.
const QHash<QString, TDraw>& Drawings()
{
    static const QHash<QString, TDraw> drawings = {
        {QStringLiteral("new"), [](QPainter& p) { Page(p, QRectF(3, 1, 10, 14)); }},
        {QStringLiteral("open"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             // The back and tab are drawn first, so the lighter front drawn after them covers
             // their lower part.
             p.setBrush(Folder.darker(115));
             p.drawRect(QRectF(1, 4, 12, 10));
             p.drawRect(QRectF(1, 3, 5, 2));
             p.setBrush(Folder);
             // A slanted front: its top edge is shifted 2 units right of its bottom edge, making
             // the folder look open.
             QPolygonF front{QPointF(3, 7), QPointF(15, 7), QPointF(13, 14), QPointF(1, 14)};
             p.drawPolygon(front);
         }},
        {QStringLiteral("save"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Blue);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setBrush(Paper);
             p.drawRect(QRectF(4, 1.5, 8, 5));
             p.setBrush(Steel);
             p.drawRect(QRectF(4, 9.5, 8, 5));
         }},
        {QStringLiteral("print"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             // The sheet is drawn before the printer body, which then covers its lower part so it
             // seems to stick out of the printer.
             Page(p, QRectF(4, 1, 8, 6));
             p.setBrush(Steel);
             p.drawRect(QRectF(1.5, 6.5, 13, 6));
             p.setBrush(Paper);
             p.drawRect(QRectF(4, 10.5, 8, 4));
             // A single green dot on the body, drawn with a plain pen in that colour.
             p.setPen(Green);
             p.drawPoint(QPointF(12.5, 8.5));
         }},
        {QStringLiteral("cut"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1.5));
             p.drawLine(QPointF(5, 1), QPointF(10, 10));
             p.drawLine(QPointF(11, 1), QPointF(6, 10));
             // With no brush, the handles are rings rather than filled discs.
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(Red, 1.5));
             p.drawEllipse(QPointF(5, 12.5), 2.5, 2.5);
             p.drawEllipse(QPointF(11, 12.5), 2.5, 2.5);
         }},
        {QStringLiteral("copy"),
         [](QPainter& p) {
             // The second sheet is drawn later and lower-right, so it covers part of the first.
             Page(p, QRectF(1, 1, 9, 11));
             Page(p, QRectF(6, 4, 9, 11));
         }},
        {QStringLiteral("paste"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Folder.darker(130));
             p.drawRect(QRectF(1.5, 2.5, 10, 12));
             p.setBrush(Steel);
             p.drawRect(QRectF(4.5, 1, 4, 3));
             Page(p, QRectF(7, 6, 8, 9));
         }},
        {QStringLiteral("find"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1.5));
             p.setBrush(QColor(200, 230, 255));
             p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
             // A thicker pen with a round cap draws the handle below and to the right of the lens.
             p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(10, 10), QPointF(14, 14));
         }},
        {QStringLiteral("addnode"),
         [](QPainter& p) {
             Node(p, QPointF(6, 9), Folder);
             Plus(p, QPointF(12, 4), Green);
         }},
        {QStringLiteral("delnode"),
         [](QPainter& p) {
             Node(p, QPointF(6, 9), Folder);
             Cross(p, QPointF(12, 4), Red);
         }},
        {QStringLiteral("surfnode"),
         [](QPainter& p) {
             p.setPen(QPen(Green, 2));
             p.drawLine(QPointF(1, 6), QPointF(15, 6));
             Node(p, QPointF(8, 10), Folder);
         }},
        {QStringLiteral("addbranch"),
         [](QPainter& p) {
             Branch(p);
             Plus(p, QPointF(12, 12), Green);
         }},
        {QStringLiteral("delbranch"),
         [](QPainter& p) {
             Branch(p);
             Cross(p, QPointF(12, 12), Red);
         }},
        {QStringLiteral("pipe"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Steel);
             p.drawRect(QRectF(1, 6, 14, 4));
             p.setBrush(Blue);
             p.drawRect(QRectF(6, 4, 4, 8));
         }},
        {QStringLiteral("alldevices"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Paper);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             for (int i = 0; i < 3; ++i) {
                 p.setBrush(i == 0 ? Red : i == 1 ? Blue : Green);
                 p.drawRect(QRectF(3.5, 3.5 + i * 3.5, 2, 2));
                 p.drawLine(QPointF(7, 4.5 + i * 3.5), QPointF(13, 4.5 + i * 3.5));
             }
         }},
        {QStringLiteral("checktopology"),
         [](QPainter& p) {
             Branch(p);
             p.setPen(QPen(Green, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF{QPointF(8, 11), QPointF(10.5, 14), QPointF(15, 8)});
         }},
        {QStringLiteral("checkpipes"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Steel);
             p.drawRect(QRectF(1, 3, 10, 4));
             p.setPen(QPen(Green, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF{QPointF(7, 11), QPointF(9.5, 14), QPointF(15, 8)});
         }},
        {QStringLiteral("schema3d"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(170, 200, 240));
             // Front face first, then the side and top faces, each in its own shade so the box
             // reads as solid.
             p.drawPolygon(QPolygonF{QPointF(2, 5), QPointF(10, 5), QPointF(10, 14), QPointF(2, 14)});
             p.setBrush(QColor(120, 160, 220));
             p.drawPolygon(QPolygonF{QPointF(10, 5), QPointF(14, 1), QPointF(14, 10), QPointF(10, 14)});
             p.setBrush(QColor(210, 225, 250));
             p.drawPolygon(QPolygonF{QPointF(2, 5), QPointF(6, 1), QPointF(14, 1), QPointF(10, 5)});
         }},
        {QStringLiteral("schema2d"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Paper);
             p.drawRect(QRectF(0.5, 1.5, 15, 13));
             p.setPen(QPen(Blue, 1.5));
             p.drawPolyline(QPolygonF{QPointF(3, 12), QPointF(3, 5), QPointF(9, 5), QPointF(13, 10)});
             p.setPen(QPen(Red, 1));
             p.setBrush(Red);
             p.drawRect(QRectF(8, 4, 2, 2));
         }},
        {QStringLiteral("freenumbers"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Paper);
             p.drawRect(QRectF(1.5, 3.5, 13, 9));
             // The pixel size is in grid units and is scaled by the painter, so text set at 8
             // becomes 16 pixels in the 32-pixel rendering.
             QFont f = p.font();
             f.setPixelSize(8);
             f.setBold(true);
             p.setFont(f);
             p.setPen(Blue);
             p.drawText(QRectF(1.5, 3.5, 13, 9), Qt::AlignCenter, QStringLiteral("12"));
         }},
        {QStringLiteral("calculator"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Steel);
             p.drawRect(QRectF(2.5, 0.5, 11, 15));
             p.setBrush(QColor(200, 230, 200));
             p.drawRect(QRectF(4, 2, 8, 3));
             p.setBrush(Paper);
             // A 3 by 3 keypad of 2-unit keys on a 3-unit pitch: columns at x 4, 7 and 10, rows at
             // y 7, 10 and 13.
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     p.drawRect(QRectF(4 + c * 3, 7 + r * 3, 2, 2));
         }},
        {QStringLiteral("help"),
         [](QPainter& p) {
             p.setPen(QPen(Blue.darker(130), 1));
             p.setBrush(Blue);
             p.drawEllipse(QPointF(8, 8), 7, 7);
             // A fresh default font, not the painter's, so only the size and weight set here
             // apply.
             QFont f;
             f.setPixelSize(12);
             f.setBold(true);
             p.setFont(f);
             p.setPen(Paper);
             p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {QStringLiteral("close"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(4, 4), QPointF(12, 12));
             p.drawLine(QPointF(12, 4), QPointF(4, 12));
         }},
        {QStringLiteral("bird"),
         [](QPainter& p) {
             p.setPen(QPen(Green.darker(120), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF{QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)});
         }},
    };
    return drawings;
}

// The pixmap is filled transparent first, so only the drawn strokes show. The scale maps the
// 16-unit grid onto the pixmap: at size 32 the factor is 2.0, and grid point (8, 8) lands on pixel
// (16, 16).
QPixmap Render(const TDraw& draw, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pixmap;
}

} // namespace

// Two exact sizes go into one icon; for other requested sizes, QIcon picks from these two.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    icon.addPixmap(Render(draw, 16));
    icon.addPixmap(Render(draw, 32));
    return icon;
}

// An unknown name returns a default-constructed, null icon and draws nothing.
QIcon ToolIcon(const QString& name)
{
    const auto it = Drawings().constFind(name);
    if (it == Drawings().constEnd())
        return {};
    return DrawnIcon(*it);
}

// The picture itself comes from ProgramIconImage; this only converts that image to a pixmap.
QPixmap DrawProgramIcon(int size)
{
    return QPixmap::fromImage(ProgramIconImage(size));
}

QIcon ProgramIcon()
{
    // Drawn anew: a static pixmap would outlive the application.
    QIcon icon;
    // Each size is drawn separately rather than scaled from one, so the small sizes are rendered
    // directly at their own resolution.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(DrawProgramIcon(size));
    return icon;
}
