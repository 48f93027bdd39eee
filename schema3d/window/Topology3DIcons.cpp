/*
 * Paints the 3D window's small icons in code. A table built once maps each icon name to a function
 * that draws in a 16 by 16 square of coordinates. Topology3DIcon looks the name up and hands the
 * function to DrawnIcon. Letters, Axes, PipeLine and Grey are shared strokes that the table's
 * drawings build on. They set the pen, brush or font on the painter and leave them set for
 * whatever the drawing does next. LayerItemPixmap separately paints a seam item's colour box and,
 * when the seam is visible, the "bird" tool icon centred on it.
 */
#include "schema3d/window/Topology3DIcons.h"

#include "app/common/ToolIcons.h"
#include "model/base/Utils.h"
#include "model/scene3d/TopologyRules.h"

#include <QFont>
#include <QHash>
#include <QPainter>

#include <functional>

namespace {

using TDraw = std::function<void(QPainter&)>;

// Sets a bold Arial font of pixelSize pixels and the pen colour, then centres the text in the
// whole icon square. The font and pen stay set after it returns, so anything drawn after it
// inherits them.
void Letters(QPainter& p, const QString& text, const QColor& colour, int pixelSize = 7)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    // The rectangle is the whole 16 by 16 icon, so the text centres on the icon whatever was drawn
    // before it.
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// A grey frame with the two axis letters in dark blue. The 1.5 offset puts the 1-pixel frame lines
// on pixel centres.
void Axes(QPainter& p, const QString& text)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    Letters(p, text, QColor(0, 0, 140));
}

// Two thin dark lines at y 4 and y 12 stand for the pipe's walls, with a thick round-capped stroke
// of the given colour along y 8 between them. The pipe0 to pipe3 entries differ only in that
// colour.
void PipeLine(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.drawLine(QPointF(1, 4), QPointF(15, 4));
    p.drawLine(QPointF(1, 12), QPointF(15, 12));
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

// A 1.2-wide dark grey pen with no fill, for outlines. Drawings that want a fill set the brush
// after calling it.
void Grey(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(Qt::NoBrush);
}

// The table is a function-local static: it is built on the first call and kept for the run. Its
// keys are the only names Topology3DIcon accepts.
const QHash<QString, TDraw>& Drawings()
{
    static const QHash<QString, TDraw> drawings{
        {QStringLiteral("xy"), [](QPainter& p) { Axes(p, QStringLiteral("XY")); }},
        {QStringLiteral("yz"), [](QPainter& p) { Axes(p, QStringLiteral("YZ")); }},
        {QStringLiteral("xz"), [](QPainter& p) { Axes(p, QStringLiteral("XZ")); }},
        {QStringLiteral("pipe-none"),
         [](QPainter& p) {
             // The pipe in light grey, struck through by a red diagonal from (3, 3) to (13, 13).
             PipeLine(p, QColor(190, 190, 190));
             p.setPen(QPen(QColor(200, 0, 0), 1.6));
             p.drawLine(QPointF(3, 3), QPointF(13, 13));
         }},
        {QStringLiteral("pipe0"), [](QPainter& p) { PipeLine(p, QColor(220, 0, 0)); }},
        {QStringLiteral("pipe1"), [](QPainter& p) { PipeLine(p, QColor(0, 90, 220)); }},
        {QStringLiteral("pipe2"), [](QPainter& p) { PipeLine(p, QColor(230, 190, 0)); }},
        {QStringLiteral("pipe3"), [](QPainter& p) { PipeLine(p, QColor(0, 170, 0)); }},
        {QStringLiteral("onlypipes"),
         [](QPainter& p) {
             p.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(2, 12), QPointF(14, 4));
         }},
        {QStringLiteral("devices"),
         [](QPainter& p) {
             p.setPen(QPen(QColor(220, 0, 0), 2));
             p.drawLine(QPointF(1, 8), QPointF(15, 8));
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::white);
             // The four points cross the square and come back, so the polygon is two white
             // triangles meeting at (8, 8), drawn over the red line.
             p.drawPolygon(QPolygonF{QPointF(4, 4), QPointF(12, 12), QPointF(12, 4), QPointF(4, 12)});
         }},
        {QStringLiteral("volume"),
         [](QPainter& p) {
             // A box shown by three faces. The front face is drawn last, so it covers the edges it
             // shares with the top and side faces.
             Grey(p);
             p.setBrush(QColor(200, 200, 200));
             // The top face is a parallelogram leaning back from the front square's top edge.
             p.drawPolygon(QPolygonF{QPointF(2, 6), QPointF(6, 2), QPointF(14, 2), QPointF(10, 6)});
             p.setBrush(QColor(150, 150, 150));
             // The right-hand face, darker than the top.
             p.drawPolygon(QPolygonF{QPointF(10, 6), QPointF(14, 2), QPointF(14, 10), QPointF(10, 14)});
             p.setBrush(QColor(240, 240, 240));
             // The front face, an 8 by 8 square at (2, 6) with the lightest fill.
             p.drawRect(QRectF(2, 6, 8, 8));
         }},
        {QStringLiteral("uzelnums"),
         [](QPainter& p) {
             // With NoPen the dot has no outline. Letters then sets its own pen for the number.
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(120, 120, 255));
             p.drawEllipse(QRectF(1, 9, 5, 5));
             Letters(p, QStringLiteral("12"), Qt::black, 8);
         }},
        {QStringLiteral("branchnums"),
         [](QPainter& p) {
             // A grey line along the bottom edge under the same "12".
             p.setPen(QPen(QColor(120, 120, 120), 1.5));
             p.drawLine(QPointF(1, 14), QPointF(15, 14));
             Letters(p, QStringLiteral("12"), Qt::black, 8);
         }},
        {QStringLiteral("colors"),
         [](QPainter& p) {
             // Three overlapping discs. Each is drawn over the ones before, so the blue disc,
             // drawn last, lies on top where they overlap.
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(220, 0, 0));
             p.drawEllipse(QRectF(1, 1, 8, 8));
             p.setBrush(QColor(0, 170, 0));
             p.drawEllipse(QRectF(7, 1, 8, 8));
             p.setBrush(QColor(0, 80, 230));
             p.drawEllipse(QRectF(4, 7, 8, 8));
         }},
        {QStringLiteral("grid"),
         [](QPainter& p) {
             p.setPen(QPen(QColor(40, 110, 40), 1));
             // Four lines each way, 4 apart. The half-pixel values keep the 1-pixel lines on pixel
             // centres.
             for (double v : {2.5, 6.5, 10.5, 14.5}) {
                 p.drawLine(QPointF(v, 1), QPointF(v, 15));
                 p.drawLine(QPointF(1, v), QPointF(15, v));
             }
         }},
        {QStringLiteral("uzels"),
         [](QPainter& p) {
             // The branch line runs from (3, 12) to (13, 4), which are the centres of the two
             // discs drawn after it, so the discs cover its ends.
             p.setPen(QPen(QColor(120, 120, 120), 1.5));
             p.drawLine(QPointF(3, 12), QPointF(13, 4));
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(QColor(170, 170, 255));
             p.drawEllipse(QRectF(0.5, 9.5, 5, 5));
             p.drawEllipse(QRectF(10.5, 1.5, 5, 5));
         }},
        {QStringLiteral("info"),
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(30, 90, 200));
             // A blue disc filling almost the whole square, with a white 11-pixel "i" centred on
             // it.
             p.drawEllipse(QRectF(1, 1, 14, 14));
             Letters(p, QStringLiteral("i"), Qt::white, 11);
         }},
        {QStringLiteral("centre"),
         [](QPainter& p) {
             // A ring of diameter 10 centred at (8, 8), crossed by lines through the centre that
             // stop 0.5 short of each edge.
             p.setPen(QPen(QColor(160, 0, 0), 1.4));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(3, 3, 10, 10));
             p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
             p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
         }},
        {QStringLiteral("autozoom"),
         [](QPainter& p) {
             Grey(p);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setPen(QPen(QColor(0, 0, 150), 1.4));
             // The diagonal from (4, 4) to (12, 12) gets two short strokes at each end, making
             // arrow heads that point out to the corners.
             p.drawLine(QPointF(4, 4), QPointF(12, 12));
             p.drawLine(QPointF(4, 4), QPointF(4, 8));
             p.drawLine(QPointF(4, 4), QPointF(8, 4));
             p.drawLine(QPointF(12, 12), QPointF(12, 8));
             p.drawLine(QPointF(12, 12), QPointF(8, 12));
         }},
    };
    return drawings;
}

} // namespace

// A name missing from the table returns a default-constructed, null QIcon. A name found passes its
// drawing function to DrawnIcon.
QIcon Topology3DIcon(const QString& name)
{
    const auto it = Drawings().constFind(name);
    if (it == Drawings().constEnd())
        return {};
    return DrawnIcon(*it);
}

QPixmap LayerItemPixmap(std::uint32_t color, bool visible, int height)
{
    // The picture spans the item's left margin, so that the box sits at 3
    // to 15 pixels of the item.
    QPixmap pixmap(kLayerTextLeft3D - 2, height);
    // A new QPixmap's contents are undefined, so it is filled transparent first. Everything
    // outside the box then stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QRect box = LayerColorBox3D(height);
    // ColorToQColor turns the stored 32-bit colour into the box's fill.
    p.fillRect(box, ColorToQColor(color));
    p.setPen(QColor(80, 80, 80));
    // With a 1-pixel pen, a QRect outline reaches one pixel past the right and bottom edges.
    // Shrinking the rectangle by one keeps the border on the filled box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (visible) {
        const QPixmap bird = ToolIcon(QStringLiteral("bird")).pixmap(16, 16);
        // The 16 by 16 picture's top-left corner goes 8 pixels up and left of the box centre,
        // which centres it on the box.
        p.drawPixmap(box.center().x() - 8, box.center().y() - 8, bird);
    }
    return pixmap;
}
