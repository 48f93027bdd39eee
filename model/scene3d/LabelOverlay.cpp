/*
 * Draws label numbers from per-character pixel masks instead of through QPainter on every frame.
 * Prepare paints each distinct UTF-16 unit once as opaque white with padding around it, keeps its
 * fully inked pixels as horizontal runs, and stores each label as a list of glyph indices. It then
 * paints a few labels both ways and sets m_ready only if the two images match. Draw splits the
 * image into horizontal bands and fills those runs. It runs all bands but the first on the pool
 * and the first on the calling thread, waits on a latch, and unions the ink rectangles the bands
 * return. All band threads read the spans, glyphs and texts, and only Prepare writes them.
 */
#include "model/scene3d/LabelOverlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <latch>

namespace {

// TakeGlyph accepts a pixel only if it equals this exact opaque value, so any partial alpha
// reveals a smoothed edge.
constexpr QRgb kInk = 0xFFFFFFFF;

// A text drawn as the frame's QPainter draws a label.
void PaintText(QImage& image, const QFont& font, QPoint at, const QString& text, QRgb colour)
{
    QStaticText t(text);
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    QPainter p(&image);
    p.setFont(font);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(QColor::fromRgba(colour));
    p.drawStaticText(at, t);
}

// For example, 16 ideal threads give 8 bands, and a count of 0 or less gives 1.
int CoresForBands()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

} // namespace

TLabelOverlay::TLabelOverlay(int Bands) : m_bands(Bands > 0 ? Bands : CoresForBands())
{
    // The band threads wait for the next frame (the pool's own half a
    // minute), so a turn of the view starts none.
    m_pool.setMaxThreadCount(std::max(1, m_bands - 1));
}

// Waits for the band tasks, because they read this object's spans and glyphs.
TLabelOverlay::~TLabelOverlay()
{
    m_pool.waitForDone();
}

bool TLabelOverlay::TakeGlyph(QChar C)
{
    // A surrogate half cannot be painted on its own. m_text keeps glyph indices as uint8, so at
    // most 255 glyphs fit.
    if (C.isSurrogate() || m_glyphs.size() >= 255)
        return false;
    const QFontMetricsF metrics(m_font);
    const double advance = metrics.horizontalAdvance(C);
    // The pen must move by whole pixels, as DrawBand adds Advance as an int. A fractional advance,
    // such as 6.5, is refused.
    if (advance != std::floor(advance) || advance < 0 || advance > 200)
        return false;
    // Every side gets pad pixels so ink that overhangs the advance is not lost: pixel size 12
    // gives 24, and a point-sized font (pixelSize -1) gives 8.
    const int pad = std::max(8, m_font.pixelSize() * 2);
    QImage img(int(advance) + 2 * pad, int(std::ceil(metrics.height())) + 2 * pad,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    PaintText(img, m_font, QPoint(pad, pad), QString(C), kInk);
    TGlyph g;
    g.First = std::uint32_t(m_spans.size());
    g.Advance = int(advance);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width();) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            if (row[x] != kInk)
                return false; // a smoothed edge: not whole pixels
            // Ink on the pad's outer edge may have been cut off.
            if (x == 0 || y == 0 || y == img.height() - 1)
                return false;
            int end = x;
            while (end < img.width() && row[end] == kInk)
                ++end;
            // A run that reaches the right edge may go on past the image.
            if (end == img.width())
                return false;
            // Offsets are taken from the point where the text was painted. With pad 24, ink
            // starting at x 30, y 25 gives Dx 6, Dy 1, and Dy can be negative.
            m_spans.push_back({std::int16_t(y - pad), std::int16_t(x - pad), std::int16_t(end - x)});
            m_top = std::min(m_top, y - pad);
            m_bottom = std::max(m_bottom, y - pad);
            x = end;
        }
    }
    g.Count = std::uint32_t(m_spans.size()) - g.First;
    // The index fits int16 because it stays below 255.
    m_glyphOf[C.unicode()] = std::int16_t(m_glyphs.size());
    m_glyphs.push_back(g);
    return true;
}

// The raster engine's own picture of a label against the one made of masks.
bool TLabelOverlay::Agrees(std::uint32_t Index, const QString& Text)
{
    const QFontMetricsF metrics(m_font);
    const int pad = std::max(8, m_font.pixelSize() * 2);
    const int width = int(std::ceil(metrics.horizontalAdvance(Text))) + 2 * pad;
    const int height = int(std::ceil(metrics.height())) + 2 * pad;
    QImage painted(width, height, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    PaintText(painted, m_font, QPoint(pad, pad), Text, kInk);
    QImage masked(width, height, QImage::Format_ARGB32_Premultiplied);
    Draw(masked, {{Index, pad, pad, false}}, kInk, kInk);
    return painted == masked;
}

bool TLabelOverlay::Prepare(const std::vector<TSceneLabel>& Labels, const QFont& Font)
{
    // Every field is reset first, so a failed Prepare leaves m_ready false and no glyph data from
    // an older font.
    m_ready = false;
    m_font = Font;
    m_spans.clear();
    m_glyphs.clear();
    m_glyphOf.assign(0x10000, -1);
    m_text.clear();
    // The leading 0 means label i owns m_text[m_textStart[i], m_textStart[i + 1]).
    m_textStart.assign(1, 0);
    m_textStart.reserve(Labels.size() + 1);
    m_top = 0;
    // m_bottom below m_top marks that no ink row is known yet.
    m_bottom = -1;
    // The labels that show each glyph first, and the longest, are checked
    // against the raster engine.
    std::vector<std::uint32_t> probes;
    std::uint32_t longest = 0;
    for (std::uint32_t i = 0; i < Labels.size(); ++i) {
        for (QChar c : Labels[i].Text) {
            if (m_glyphOf[c.unicode()] < 0) {
                if (!TakeGlyph(c))
                    return false;
                probes.push_back(i);
            }
            m_text.push_back(std::uint8_t(m_glyphOf[c.unicode()]));
        }
        m_textStart.push_back(std::uint32_t(m_text.size()));
        if (Labels[i].Text.size() > Labels[longest].Text.size())
            longest = i;
    }
    if (!Labels.empty())
        probes.push_back(longest);
    // The first 16 labels are checked as well. An index can appear twice among the probes, which
    // only repeats a check.
    for (std::uint32_t i = 0; i < Labels.size() && i < 16; ++i)
        probes.push_back(i);
    // This is set before the probes run because Agrees draws through Draw, which paints nothing
    // unless ready.
    m_ready = true;
    for (std::uint32_t i : probes)
        if (!Agrees(i, Labels[i].Text)) {
            m_ready = false;
            break;
        }
    return m_ready;
}

// Clears and fills only rows [Top, Bottom) of its own band, so concurrent bands never write the
// same row. Returns the inclusive bounds of the ink it drew, or a null QRect when it drew nothing.
QRect TLabelOverlay::DrawBand(const TTarget& Image, int Top, int Bottom,
                              const std::vector<TPlacedLabel>& Labels, QRgb Normal, QRgb Highlighted) const
{
    const int width = Image.Width;
    uchar* const bits = Image.Bits;
    const qsizetype stride = Image.Stride;
    for (int y = Top; y < Bottom; ++y)
        std::memset(bits + stride * y, 0, std::size_t(width) * sizeof(QRgb));
    int left = width, right = -1, top = Bottom, bottom = Top - 1;
    for (const TPlacedLabel& l : Labels) {
        // The label is skipped when its ink rows [Y + m_top, Y + m_bottom] miss the band, or when
        // it starts at or past the right edge.
        if (l.Y + m_bottom < Top || l.Y + m_top >= Bottom || l.X >= width)
            continue;
        const QRgb colour = l.Highlighted ? Highlighted : Normal;
        int pen = l.X;
        for (std::uint32_t k = m_textStart[l.Label]; k < m_textStart[l.Label + 1]; ++k) {
            const TGlyph& g = m_glyphs[m_text[k]];
            for (std::uint32_t s = g.First; s < g.First + g.Count; ++s) {
                const TSpan& span = m_spans[s];
                const int y = l.Y + span.Dy;
                if (y < Top || y >= Bottom)
                    continue;
                const int x0 = std::max(0, pen + span.Dx), x1 = std::min(width, pen + span.Dx + span.Len);
                if (x0 >= x1)
                    continue;
                QRgb* row = reinterpret_cast<QRgb*>(bits + stride * y);
                std::fill(row + x0, row + x1, colour);
                left = std::min(left, x0);
                right = std::max(right, x1 - 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            pen += g.Advance;
            // Glyphs stop once the pen is 64 or more pixels past the right edge.
            if (pen >= width + 64)
                break;
        }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect TLabelOverlay::Draw(QImage& Image, const std::vector<TPlacedLabel>& Labels, QRgb Normal,
                          QRgb Highlighted)
{
    const int h = Image.height();
    if (!m_ready) {
        Image.fill(Qt::transparent);
        return QRect();
    }
    // Bands of at least 32 rows: thinner ones cost more to hand out than to draw.
    const int bands = std::clamp(std::min(m_bands, h / 32), 1, m_bands);
    // Taken once here: the threads must not detach the image themselves.
    const TTarget target{Image.bits(), Image.bytesPerLine(), Image.width()};
    if (bands == 1)
        return DrawBand(target, 0, h, Labels, Normal, Highlighted);
    std::vector<QRect> inked(static_cast<std::size_t>(bands));
    std::latch done(bands - 1);
    // Band edges are h*b/bands: h 100 in 3 bands gives rows 0, 33, 66, 100.
    auto band = [&](int b) { return h * b / bands; };
    for (int b = 1; b < bands; ++b)
        m_pool.start([&, b] {
            inked[std::size_t(b)] = DrawBand(target, band(b), band(b + 1), Labels, Normal, Highlighted);
            done.count_down();
        });
    inked[0] = DrawBand(target, 0, band(1), Labels, Normal, Highlighted);
    done.wait();
    QRect all;
    // The union skips the null rectangles of bands that drew nothing.
    for (const QRect& r : inked)
        all |= r;
    return all;
}
