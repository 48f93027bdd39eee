#pragma once
// The numbers of the 3D view drawn into an image laid over the frame. The
// texts are unsmoothed, so each character is a set of whole pixels: they are
// taken from the raster engine once per font, and a frame only fills runs of
// pixels, in horizontal bands on several threads. The pixels are those the
// raster engine draws; where they could differ (smoothed glyphs, a layout
// that is not the sum of its characters) Prepare refuses and the caller
// draws through QPainter.
#include "model/scene3d/Scene3DRules.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QThreadPool>

#include <cstdint>
#include <vector>

struct TPlacedLabel {
    // The label's index in the list given to Prepare.
    std::uint32_t Label;
    // The text's top-left corner, in image pixels.
    int X, Y;
    bool Highlighted;
};

class TLabelOverlay {
public:
    // Bands: how many horizontal bands a frame is split into, each on a
    // thread of its own; 0 takes the processor's cores, up to eight.
    explicit TLabelOverlay(int Bands = 0);
    ~TLabelOverlay();
    TLabelOverlay(const TLabelOverlay&) = delete;
    TLabelOverlay& operator=(const TLabelOverlay&) = delete;

    // Takes the characters of the labels' texts in Font; false when they
    // cannot be drawn from masks.
    bool Prepare(const std::vector<TSceneLabel>& Labels, const QFont& Font);
    bool Ready() const { return m_ready; }
    const QFont& Font() const { return m_font; }
    // Clears Image (ARGB32 premultiplied, device pixel ratio 1) and draws the
    // labels in their order, a later one over an earlier one, in Normal or
    // Highlighted (opaque colours). Gives the bounds of the ink, outside
    // which the image is transparent.
    QRect Draw(QImage& Image, const std::vector<TPlacedLabel>& Labels, QRgb Normal, QRgb Highlighted);

private:
    struct TSpan {
        std::int16_t Dy, Dx, Len;
    };
    struct TGlyph {
        std::uint32_t First = 0, Count = 0;
        int Advance = 0;
    };
    bool TakeGlyph(QChar C);
    bool Agrees(std::uint32_t Index, const QString& Text);
    struct TTarget {
        uchar* Bits;
        qsizetype Stride;
        int Width;
    };
    QRect DrawBand(const TTarget& Image, int Top, int Bottom, const std::vector<TPlacedLabel>& Labels,
                   QRgb Normal, QRgb Highlighted) const;

    bool m_ready = false;
    QFont m_font;
    int m_bands;
    std::vector<TSpan> m_spans;
    std::vector<TGlyph> m_glyphs;
    std::vector<std::int16_t> m_glyphOf; // by UTF-16 unit, -1 not yet taken
    // Every label's glyphs, one after another.
    std::vector<std::uint8_t> m_text;
    std::vector<std::uint32_t> m_textStart; // Labels.size() + 1
    // The rows any glyph reaches, from the text's top.
    int m_top = 0, m_bottom = -1;
    QThreadPool m_pool;
};
