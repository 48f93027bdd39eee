/*
 * Builds QIcon objects for schema actions and numbered schema images. SchemaActionIcon first maps
 * a few action names to shared tool icon names for ToolIcon, then falls back to a static table of
 * drawing lambdas passed to DrawnIcon. Any name found in neither table gives a null QIcon.
 * SchemaImage maps integer numbers to pipe and network pictures built from the same helpers. Every
 * drawing uses coordinates between 0 and 16, and each helper sets its own pen and brush, so later
 * steps in a lambda inherit whatever painter state the helper left.
 */
#include "schema2d/commands/SchemaIcons.h"

#include "app/common/ToolIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using TDraw = std::function<void(QPainter&)>;

// Ink is the shared outline colour and Navy is the default text colour used by Text.
const QColor Ink(40, 40, 40);
const QColor Navy(0, 0, 128);

// Draws a lens with a handle and a horizontal bar that is always present, so any sign of zero or
// below shows a minus; only a positive sign adds the vertical bar that makes it a plus.
void Magnifier(QPainter& p, int sign)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(120, 70, 20), 2.5));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.setPen(QPen(Navy, 1.5));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (sign > 0)
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

// The back square always sits at the top left and the front square 5 units lower right, and the
// front one is always painted last. frontOnTop only swaps which square is blue, and oneStep adds a
// red stroke in the lower-left corner.
void Stack(QPainter& p, bool frontOnTop, bool oneStep)
{
    const QRectF back(1.5, 1.5, 8, 8), front(6.5, 6.5, 8, 8);
    const QColor grey(180, 180, 180), blue(70, 120, 220);
    p.setPen(QPen(Ink, 1));
    p.setBrush(frontOnTop ? grey : blue);
    p.drawRect(back);
    p.setBrush(frontOnTop ? blue : grey);
    p.drawRect(front);
    if (oneStep) {
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawLine(QPointF(2, 14), QPointF(5, 11));
    }
}

// A horizontal bar with two taller flange rectangles. The half-unit offsets centre 1-wide outlines
// on pixel rows at 1:1 scale. When crossed is set, a red X from corner to corner is drawn over the
// pipe.
void Pipe(QPainter& p, const QColor& colour, bool crossed)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(colour);
    p.drawRect(QRectF(0.5, 5.5, 15, 5));
    p.drawRect(QRectF(3.5, 4.5, 2, 7));
    p.drawRect(QRectF(10.5, 4.5, 2, 7));
    if (crossed) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(2, 2), QPointF(14, 14));
        p.drawLine(QPointF(14, 2), QPointF(2, 14));
    }
}

// Three thick branches meet at (8,8), coloured a, b and c in order. The white node circle is drawn
// last so it covers the ragged junction of the three line ends.
void Network(QPainter& p, const QColor& a, const QColor& b, const QColor& c)
{
    p.setPen(QPen(a, 2.5));
    p.drawLine(QPointF(1, 13), QPointF(8, 8));
    p.setPen(QPen(b, 2.5));
    p.drawLine(QPointF(8, 8), QPointF(15, 11));
    p.setPen(QPen(c, 2.5));
    p.drawLine(QPointF(8, 8), QPointF(9, 1));
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

// Draws one bold glyph sized in pixels and centred in the full 16 by 16 square. The QColor
// converts to a 1-wide solid pen.
void Text(QPainter& p, const QString& text, int size, const QColor& colour = Navy)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// fillRect ignores the current pen and brush, so the title strip fills the top rows inside the
// frame without an outline.
void Window(QPainter& p, const QColor& title)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(2, 3, 12, 3), title);
}

const QHash<QString, TDraw>& Drawings()
{
    // A function-local static, so the table is built once on the first call and then shared by
    // reference; keys are action names.
    static const QHash<QString, TDraw> drawings = {
        {"ActSavePicture",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(255, 250, 220));
             p.drawRect(QRectF(1.5, 1.5, 11, 11));
             Network(p, QColor(200, 0, 0), QColor(0, 120, 0), Navy);
             p.setPen(QPen(QColor(0, 140, 0), 2));
             p.drawLine(QPointF(9, 14), QPointF(15, 14));
             p.drawLine(QPointF(12.5, 11.5), QPointF(15, 14));
         }},
        {"ActRefresh",
         [](QPainter& p) {
             p.setPen(QPen(QColor(0, 130, 0), 2));
             // Qt arc angles are in sixteenths of a degree. Starting at 60 degrees with a
             // 280-degree span ends at 340 degrees, which leaves an 80-degree gap at the upper
             // right for the arrowhead.
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
             p.setBrush(QColor(0, 130, 0));
             const QPointF head[] = {{9, 1}, {13.5, 3.5}, {9.5, 6.5}};
             p.drawPolygon(head, 3);
         }},
        {"ActOptions",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(170, 170, 190));
             // Eight teeth at 45-degree steps around the centre. save and restore return each pass
             // to the unrotated transform; without them the rotations would pile up.
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(8, 8);
                 p.rotate(i * 45);
                 p.drawRect(QRectF(-1.5, -7.5, 3, 4));
                 p.restore();
             }
             // The body is drawn after the teeth so it hides their inner ends.
             p.drawEllipse(QRectF(3, 3, 10, 10));
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(6, 6, 4, 4));
         }},
        {"ActEditor",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(240, 200, 60));
             const QPointF pencil[] = {{3, 10}, {11, 2}, {14, 5}, {6, 13}};
             p.drawPolygon(pencil, 4);
             p.setBrush(QColor(240, 190, 150));
             const QPointF tip[] = {{3, 10}, {6, 13}, {1.5, 14.5}};
             p.drawPolygon(tip, 3);
         }},
        {"ActSelectAll",
         [](QPainter& p) {
             p.setPen(QPen(Navy, 1, Qt::DashLine));
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             Network(p, Navy, Navy, Navy);
         }},
        {"ActFront", [](QPainter& p) { Stack(p, true, false); }},
        {"ActBack", [](QPainter& p) { Stack(p, false, false); }},
        {"ActForward", [](QPainter& p) { Stack(p, true, true); }},
        {"ActBackvard", [](QPainter& p) { Stack(p, false, true); }},
        {"ActBranchNapr",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 2));
             p.drawLine(QPointF(1, 12), QPointF(15, 4));
             p.setBrush(QColor(200, 0, 0));
             p.setPen(QPen(QColor(200, 0, 0), 1));
             const QPointF head[] = {{11, 3}, {15, 4}, {12.5, 7.5}};
             p.drawPolygon(head, 3);
         }},
        {"ActThickBranch",
         [](QPainter& p) {
             // FlatCap stops the 5-wide stroke exactly at its endpoints instead of extending it by
             // half the width.
             p.setPen(QPen(QColor(90, 90, 90), 5, Qt::SolidLine, Qt::FlatCap));
             p.drawLine(QPointF(1, 12), QPointF(15, 4));
         }},
        {"ActGrid",
         [](QPainter& p) {
             p.setPen(QPen(QColor(120, 120, 160), 1));
             // x takes the values 1.5, 6, 10.5 and 15, so the grid has four lines in each
             // direction; the next value, 19.5, ends the loop.
             for (double x = 1.5; x < 16; x += 4.5) {
                 p.drawLine(QPointF(x, 1), QPointF(x, 15));
                 p.drawLine(QPointF(1, x), QPointF(15, x));
             }
         }},
        {"ActTextBlocksVisible",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(255, 255, 200));
             p.drawRect(QRectF(0.5, 2.5, 15, 11));
             // No colour argument is given, so the glyph uses Navy.
             Text(p, QStringLiteral("A"), 10);
         }},
        {"ActTextBlock",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1, Qt::DotLine));
             p.drawRect(QRectF(0.5, 1.5, 15, 13));
             Text(p, QStringLiteral("T"), 12, Ink);
         }},
        {"ActIncScaleAuto", [](QPainter& p) { Magnifier(p, 1); }},
        {"ActDecScaleAuto", [](QPainter& p) { Magnifier(p, -1); }},
        {"ActIncScale", [](QPainter& p) { Magnifier(p, 1); }},
        {"ActDecScale", [](QPainter& p) { Magnifier(p, -1); }},
        {"ActPageScale",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             Network(p, Navy, Navy, Navy);
             p.setPen(QPen(QColor(200, 0, 0), 1.5));
             // Each corner gets two 3-unit ticks pointing into the square. For the corner (14.5,
             // 1.5): dx = -3 and dy = 3, giving lines to (11.5, 1.5) and (14.5, 4.5).
             for (QPointF c :
                  {QPointF(1.5, 1.5), QPointF(14.5, 1.5), QPointF(1.5, 14.5), QPointF(14.5, 14.5)}) {
                 const double dx = c.x() < 8 ? 3 : -3, dy = c.y() < 8 ? 3 : -3;
                 p.drawLine(c, c + QPointF(dx, 0));
                 p.drawLine(c, c + QPointF(0, dy));
             }
         }},
        {"ActPreviousScale",
         [](QPainter& p) {
             // A sign of 0 leaves the lens with only the minus bar, and the green arrow is drawn
             // over the lower left.
             Magnifier(p, 0);
             p.setPen(QPen(QColor(0, 130, 0), 1.5));
             p.drawLine(QPointF(2, 14), QPointF(8, 14));
             p.drawLine(QPointF(2, 14), QPointF(4.5, 11.5));
         }},
        {"ActSelectionScale",
         [](QPainter& p) {
             p.setPen(QPen(Navy, 1, Qt::DashLine));
             p.drawRect(QRectF(0.5, 0.5, 11, 11));
             // The dashed selection frame goes down first and the magnifier is painted over it.
             Magnifier(p, 1);
         }},
        {"ActArrow",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Qt::white);
             // The seven vertices trace a pointer outline: tip, left edge, notch, tail and back to
             // the right wing.
             const QPointF arrow[] = {{4, 1}, {4, 13}, {7, 10}, {9.5, 15}, {11.5, 14}, {9, 9}, {13, 9}};
             p.drawPolygon(arrow, 7);
         }},
        {"ActMove",
         [](QPainter& p) {
             p.setPen(QPen(Navy, 1.5));
             p.drawLine(QPointF(8, 1), QPointF(8, 15));
             p.drawLine(QPointF(1, 8), QPointF(15, 8));
             p.setBrush(Navy);
             // One triangle per arm, with tips reaching half a unit beyond the line ends so the
             // points stay sharp.
             const QPointF heads[4][3] = {{{8, 0.5}, {5.5, 3.5}, {10.5, 3.5}},
                                          {{8, 15.5}, {5.5, 12.5}, {10.5, 12.5}},
                                          {{0.5, 8}, {3.5, 5.5}, {3.5, 10.5}},
                                          {{15.5, 8}, {12.5, 5.5}, {12.5, 10.5}}};
             for (const auto& h : heads)
                 p.drawPolygon(h, 3);
         }},
        {"ActToMainWindow", [](QPainter& p) { Window(p, Navy); }},
        {"ActInfoWindow",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(230, 240, 255));
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             Text(p, QStringLiteral("i"), 11);
         }},
        {"ActLegend",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 0.5, 13, 15));
             const QColor marks[] = {QColor(200, 0, 0), QColor(0, 120, 0), Navy};
             for (int i = 0; i < 3; ++i) {
                 // Rows sit at y = 3, 7 and 11. Each row has a colour swatch and a text line that
                 // uses the Ink pen left set from the frame.
                 p.fillRect(QRectF(3, 3 + 4 * i, 3, 2), marks[i]);
                 p.drawLine(QPointF(7.5, 4 + 4 * i), QPointF(12.5, 4 + 4 * i));
             }
         }},
        {"ActMap",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(220, 240, 210));
             p.drawRect(QRectF(0.5, 1.5, 15, 13));
             Network(p, Navy, Navy, Navy);
             p.setPen(QPen(QColor(200, 0, 0), 1));
             // The brush is cleared so the red viewport outline does not fill over the network
             // beneath it.
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(4.5, 4.5, 7, 6));
         }},
        {"ActBranchUzProperties",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 0.5, 11, 15));
             for (int i = 0; i < 4; ++i)
                 p.drawLine(QPointF(4.5, 3.5 + 3 * i), QPointF(11.5, 3.5 + 3 * i));
         }},
        {"ActDevices",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(200, 0, 0));
             // The vertices are ordered so that two edges cross, which makes the polygon two
             // triangles meeting in the middle.
             const QPointF bow[] = {{1.5, 4.5}, {14.5, 11.5}, {14.5, 4.5}, {1.5, 11.5}};
             p.drawPolygon(bow, 4);
         }},
        {"ActQArrow",
         [](QPainter& p) {
             p.setPen(QPen(QColor(0, 90, 200), 2));
             p.drawLine(QPointF(1, 8), QPointF(12, 8));
             p.setBrush(QColor(0, 90, 200));
             const QPointF head[] = {{15, 8}, {10, 4}, {10, 12}};
             p.drawPolygon(head, 3);
         }},
        {"BtnInfo",
         [](QPainter& p) {
             Network(p, Ink, Ink, Ink);
             // The small red glyph is drawn over the centre node.
             Text(p, QStringLiteral("N"), 8, QColor(200, 0, 0));
         }},
        {"ActResults",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(0.5, 2.5, 15, 11));
             Text(p, QStringLiteral("Q"), 10, QColor(0, 110, 0));
         }},
    };
    return drawings;
}

} // namespace

QIcon SchemaActionIcon(const QString& name)
{
    // This table is checked before Drawings, so a name present in both would get the tool icon.
    // Two action names share the same tool icon.
    static const QHash<QString, QString> frameIcons = {{"ActPrintShema", "print"},
                                                       {"ActFind", "find"},
                                                       {"ActDevicesWindow", "alldevices"},
                                                       {"ActEditPipe", "pipe"},
                                                       {"ActDevProp", "alldevices"}};
    // Dereferencing a QHash iterator gives the mapped value, which is the tool icon name.
    if (const auto it = frameIcons.find(name); it != frameIcons.end())
        return ToolIcon(*it);
    const auto it = Drawings().find(name);
    // Unknown names produce a null QIcon, not a fallback picture.
    return it == Drawings().end() ? QIcon() : DrawnIcon(*it);
}

QIcon SchemaImage(int number)
{
    // The numbers are not contiguous. 16, 17, 18 and 50 are plain pipes in different colours and
    // 19 is a crossed grey pipe. 45, 0, 46 and 21 are network pictures that differ by branch
    // colours.
    switch (number) {
    case 16:
        return DrawnIcon([](QPainter& p) { Pipe(p, QColor(220, 30, 30), false); });
    case 17:
        return DrawnIcon([](QPainter& p) { Pipe(p, QColor(40, 110, 230), false); });
    case 18:
        return DrawnIcon([](QPainter& p) { Pipe(p, QColor(240, 210, 40), false); });
    case 50:
        return DrawnIcon([](QPainter& p) { Pipe(p, QColor(150, 90, 40), false); });
    case 19:
        return DrawnIcon([](QPainter& p) { Pipe(p, QColor(200, 200, 200), true); });
    case 45:
        return DrawnIcon([](QPainter& p) { Network(p, Ink, Ink, Ink); });
    case 0:
        return DrawnIcon(
            [](QPainter& p) { Network(p, QColor(200, 120, 0), QColor(0, 150, 0), QColor(120, 0, 160)); });
    case 46:
        return DrawnIcon(
            [](QPainter& p) { Network(p, QColor(0, 0, 230), QColor(230, 0, 0), QColor(0, 170, 0)); });
    case 21:
        return DrawnIcon([](QPainter& p) {
            Network(p, QColor(0, 150, 150), QColor(200, 0, 120), QColor(0, 150, 150));
            p.setPen(QPen(Ink, 1));
            // With no brush set, the corner box is drawn as an outline only, over the network.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 0.5, 6, 6));
        });
    default:
        // Any number not listed above yields a null QIcon.
        return {};
    }
}
