/*
 * Paints owner-drawn grid cells: a text cell with an optional dotted focus frame, a raised header
 * cell and a flat check box. Both text painters go through DrawLines. It drops accelerator
 * ampersands, splits the text into lines, widens tabs to spaces and places each line by the
 * alignment code. The drawing is clipped to the cell's inner box between a save and a restore of
 * the painter.
 */
#include "GridPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>

namespace {

QStringList Lines(const QString& text)
{
    // CR LF is tried first, so "a\r\nb" gives two lines rather than an empty one between them.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// "&" marks an accelerator in drawn texts: a single one is dropped, "&&"
// shows one.
QString WithoutPrefix(const QString& text)
{
    // Example: "&File" becomes "File", "A&&B" becomes "A&B", and a trailing "&" is dropped.
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

QString ExpandTabs(const QString& line, const QFontMetrics& fm, int* width)
{
    if (!line.contains(QLatin1Char('\t'))) {
        *width = fm.horizontalAdvance(line);
        return line;
    }
    // Tab stops every 8 average characters.
    const int stop = std::max(1, 8 * fm.averageCharWidth());
    QString out;
    int x = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t')) {
            // This is the next stop past x: with stops of 48 pixels, x = 20 moves to 48 and x = 48
            // moves to 96. Spaces are added until x reaches the stop, so it may pass it by part of
            // a space.
            const int next = (x / stop + 1) * stop;
            while (x < next) {
                out += QLatin1Char(' ');
                x += fm.horizontalAdvance(QLatin1Char(' '));
            }
        } else {
            out += c;
            x += fm.horizontalAdvance(c);
        }
    }
    *width = fm.horizontalAdvance(out);
    return out;
}

void DrawLines(QPainter& painter, const QRect& box, const QString& text, int alignment, bool centreOneLine)
{
    const QFontMetrics fm(painter.font());
    const QStringList lines = Lines(WithoutPrefix(text));
    const int h = fm.height();
    int y = box.top();
    // Only a single line is centred vertically: a box 20 high with a font 14 high puts it 3 pixels
    // down. Several lines start at the top.
    if (lines.size() == 1 && centreOneLine)
        y = box.top() + (box.height() - h) / 2;
    painter.save();
    // Intersecting keeps any clip already set, and the restore below undoes it.
    painter.setClipRect(box, Qt::IntersectClip);
    for (const QString& raw : lines) {
        int w = 0;
        const QString line = ExpandTabs(raw, fm, &w);
        int x = box.left();
        // Alignment 2 is right, 1 is centre and any other value is left. A line wider than the box
        // then starts left of it and is cut by the clip.
        if (alignment == 2)
            x = box.left() + box.width() - w;
        else if (alignment == 1)
            x = box.left() + (box.width() - w) / 2;
        // drawText takes the baseline, so the ascent is added to the line's top.
        painter.drawText(x, y + fm.ascent(), line);
        y += h;
    }
    painter.restore();
}

} // namespace

void PaintTextCell(QPainter& painter, const QRect& rect, const QString& text, bool focused, int alignment,
                   const QFont& font, const QColor& textColor, const QColor& background)
{
    painter.fillRect(rect, background);
    painter.setFont(font);
    painter.setPen(textColor);
    const QRect box = rect.adjusted(2, 1, -2, -1);
    if (!text.isEmpty())
        DrawLines(painter, box, text, alignment, true);
    if (focused) {
        QPen pen(textColor);
        pen.setStyle(Qt::DotLine);
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
        painter.restore();
    }
}

void PaintHeaderCell(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                     const QColor& textColor, const QColor& background, const QColor& highlight,
                     const QColor& shadow)
{
    painter.fillRect(rect, background);
    // The frame lies on the cell grown by one pixel to the right and bottom.
    const int l = rect.left(), t = rect.top();
    const int r = rect.left() + rect.width(), b = rect.top() + rect.height();
    // Light on the left and top and dark on the right and bottom makes the frame look raised.
    painter.setPen(highlight);
    painter.drawLine(l, b, l, t);
    painter.drawLine(l, t, r, t);
    painter.setPen(shadow);
    painter.drawLine(r, t, r, b);
    painter.drawLine(r, b, l, b);
    if (text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(textColor);
    // The text box starts inside the highlight lines, and header text is always centred.
    DrawLines(painter, QRect(l + 1, t + 1, rect.width() - 1, rect.height() - 1), text, 1, true);
}

void PaintFlatCheckBox(QPainter& painter, const QRect& square, bool checked, const QColor& frame,
                       const QColor& background, const QColor& mark)
{
    // Squares under 3 pixels a side are not drawn at all.
    if (square.width() < 3 || square.height() < 3)
        return;
    painter.save();
    painter.fillRect(square, background);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // A QPainter outline covers one pixel more than the rectangle's size, so it is shrunk to stay
    // inside the square.
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    if (checked) {
        QPen pen(mark);
        // The tick thickens with the box: a 13-pixel square gives a 2-pixel pen.
        pen.setWidth(std::max(1, square.width() / 6));
        painter.setPen(pen);
        const QRect in = square.adjusted(2, 2, -3, -3);
        // The tick runs from the middle of the left side down to a third of the way across the
        // bottom, then up to the top right corner.
        const QPoint a(in.left(), in.top() + in.height() / 2);
        const QPoint m(in.left() + in.width() / 3, in.bottom());
        const QPoint z(in.right(), in.top());
        painter.drawLine(a, m);
        painter.drawLine(m, z);
    }
    painter.restore();
}
