// The 3D view's numbers drawn from character masks against the raster
// engine drawing every text itself: the same pixels, band by band.
#include "model/scene3d/LabelOverlay.h"

#include "model/canvas/PainterCanvas.h"

#include <QPainter>
#include <QStaticText>

#include <gtest/gtest.h>

namespace {

// Plain labels are drawn white and highlighted ones yellow, both by the overlay and by the
// reference.
const QRgb kWhite = qRgb(255, 255, 255), kYellow = qRgb(255, 255, 0);

// Arial turned into a QFont by the same CanvasQFont call the canvas uses, so both drawing paths
// get one font.
QFont LabelFont(int size)
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.SetSize(size);
    return CanvasQFont(f, nullptr);
}

// Labels keep the order of the texts, so a placed label's index selects texts[index].
std::vector<TSceneLabel> Labels(const std::vector<QString>& texts)
{
    std::vector<TSceneLabel> out;
    for (const QString& t : texts)
        out.push_back({{0, 0, 0}, t, false, nullptr, int(out.size()) + 1, false});
    return out;
}

// The expected image: each placed label drawn by QPainter as plain static text onto a transparent
// image, in order, so later labels overdraw earlier ones.
QImage Reference(QSize size, const QFont& font, const std::vector<TSceneLabel>& labels,
                 const std::vector<TPlacedLabel>& placed)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setFont(font);
    p.setBackgroundMode(Qt::TransparentMode);
    for (const TPlacedLabel& l : placed) {
        QStaticText t(labels[l.Label].Text);
        t.setTextFormat(Qt::PlainText);
        p.setPen(QColor(l.Highlighted ? kYellow : kWhite));
        p.drawStaticText(QPoint(l.X, l.Y), t);
    }
    return img;
}

// Labels crowded over one another, cut by every edge, some highlighted.
std::vector<TPlacedLabel> Crowd(QSize size, std::size_t labels)
{
    // A fixed-seed linear congruential generator makes the crowd the same on every run. next(n)
    // reduces bits 8 and up modulo n, so positions run from -60 to one less than the size, and one
    // label in five is highlighted. Five fixed labels then sit cut off at the corners and edges or
    // wholly outside.
    std::vector<TPlacedLabel> out;
    std::uint32_t seed = 7;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < 600; ++i)
        out.push_back({std::uint32_t(next(int(labels))), next(size.width() + 60) - 60,
                       next(size.height() + 60) - 60, next(5) == 0});
    for (auto [x, y] : {std::pair{-60, -60},
                        {size.width() - 3, size.height() - 2},
                        {-4, size.height() / 2},
                        {size.width() / 2, -7},
                        {size.width(), size.height()}})
        out.push_back({0, x, y, true});
    return out;
}

// For each font size and band count, Draw over a red image must match the reference exactly, which
// also shows that the image is cleared first. Erasing the returned rectangle from the reference
// must leave nothing, so no ink falls outside it.
TEST(LabelOverlay, MasksGiveTheRasterEnginesPixels)
{
    const std::vector<TSceneLabel> labels =
        Labels({"1", "22", "307", "4096", "-15", "123456789", "88888", "0", "7070707", "2147483647"});
    const QSize size(203, 157);
    struct TCase {
        int FontSize, Bands;
    };
    for (const TCase c : {TCase{1, 1}, {4, 3}, {8, 8}, {10, 2}, {10, 5}, {6, 4}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.FontSize << ", bands " << c.Bands);
        const QFont font = LabelFont(c.FontSize);
        TLabelOverlay overlay(c.Bands);
        ASSERT_TRUE(overlay.Prepare(labels, font));
        const std::vector<TPlacedLabel> placed = Crowd(size, labels.size());
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::red); // left over from a frame before
        const QRect inked = overlay.Draw(img, placed, kWhite, kYellow);
        const QImage ref = Reference(size, font, labels, placed);
        ASSERT_EQ(img, ref);
        // Outside the ink's bounds nothing is drawn.
        QImage outside = ref;
        QPainter clear(&outside);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(inked, Qt::transparent);
        clear.end();
        QImage empty(size, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        EXPECT_EQ(outside, empty);
    }
}

// Prepare rejects an antialiased font. Draw then returns an empty rectangle yet still clears the
// image to transparent, while an empty label list is accepted.
TEST(LabelOverlay, RefusesWhatMasksCannotDraw)
{
    QFont smooth = LabelFont(10);
    smooth.setStyleStrategy(QFont::PreferAntialias);
    TLabelOverlay overlay(2);
    EXPECT_FALSE(overlay.Prepare(Labels({"12", "345"}), smooth)) << "smoothed glyphs";
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::red);
    EXPECT_TRUE(overlay.Draw(img, {{0, 5, 5, false}}, kWhite, kYellow).isEmpty());
    EXPECT_EQ(img.pixel(10, 10), 0u) << "a refused overlay still clears its image";
    EXPECT_TRUE(overlay.Prepare(Labels({}), LabelFont(10)));
}

} // namespace
