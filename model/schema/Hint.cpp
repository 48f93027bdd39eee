/*
 * Lays out and paints the hint on its canvas. Each setter stores its value and calls Layout, which
 * measures the text in the hint's own font, pushes the position back inside the bounds and derives
 * the painted rectangle. Paint lightens that rectangle, through additive QPainter composition when
 * the canvas has a painter backend and pixel by pixel otherwise. It then writes the text with a
 * clear brush and restores the canvas's font and brush.
 */
#include "model/schema/Hint.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"

#include <QPainter>

#include <algorithm>

EHintError::EHintError(const QString& Message) : std::runtime_error(Message.toStdString()) { }

THint::THint(TCanvas* Canvas, double Alpha, TPoint Offset, TColor FontColor, TFontStyles FontStyle,
             int FontSize, const QString& FontName)
    : m_canvas(Canvas), m_alpha(Alpha), m_offset(Offset)
{
    if (!Canvas)
        throw EHintError(QStringLiteral("Canvas = nil!"));
    m_font.Name = FontName;
    m_font.Color = FontColor;
    m_font.Style = FontStyle;
    // PixelsPerInch is copied from the canvas before SetSize, so the size is set against the
    // resolution of the canvas that will draw it.
    m_font.PixelsPerInch = Canvas->Font.PixelsPerInch;
    m_font.SetSize(FontSize);
    Layout();
}

void THint::SetCanvas(TCanvas* Canvas)
{
    if (!Canvas)
        throw EHintError(QStringLiteral("Canvas = nil!"));
    // Layout and Paint use m_canvas without checking it, so the null check comes before the
    // assignment and the old canvas stays on failure.
    m_canvas = Canvas;
    Layout();
}

void THint::SetPosition(TPoint Point)
{
    m_position = Point;
    Layout();
}

void THint::SetText(const QString& Text)
{
    m_text = Text;
    Layout();
}

void THint::SetBounds(const TRect& Bounds)
{
    m_bounds = Bounds;
    Layout();
}

void THint::Layout()
{
    // The hint's own font measures; the canvas keeps its font.
    const TFont saved = m_canvas->Font;
    m_canvas->Font.Assign(m_font);
    const TSize size = m_canvas->TextExtent(m_text);
    m_canvas->Font = saved;

    // Right is corrected before left, so a text wider than the bounds ends up at the left edge:
    // with bounds 0..100, offset 0, width 150 and X 10, X first becomes -50 and then 0. Top
    // likewise wins over bottom.
    if (m_position.X + m_offset.X + size.cx > m_bounds.Right)
        m_position.X = m_bounds.Right - size.cx - m_offset.X;
    if (m_position.X + m_offset.X < m_bounds.Left)
        m_position.X = m_bounds.Left - m_offset.X;
    if (m_position.Y + m_offset.Y + size.cy > m_bounds.Bottom)
        m_position.Y = m_bounds.Bottom - size.cy - m_offset.Y;
    if (m_position.Y + m_offset.Y < m_bounds.Top)
        m_position.Y = m_bounds.Top - m_offset.Y;

    const int left = m_position.X + m_offset.X;
    const int top = m_position.Y + m_offset.Y;
    // Text at (10, 20) measuring 30 x 12 gives the rectangle {8, 18, 42, 34}.
    m_rect = TRect{left - 2, top - 2, left + size.cx + 2, top + size.cy + 2};
}

void THint::Paint()
{
    if (!m_visible || !m_canvas || m_rect.Right <= m_rect.Left || m_rect.Bottom <= m_rect.Top)
        return;
    // Every channel under the hint gains Alpha × 255, capped at white.
    const int lift = std::clamp(TruncInt(m_alpha * 255), 0, 255);
    const QRect area(m_rect.Left, m_rect.Top, m_rect.Right - m_rect.Left, m_rect.Bottom - m_rect.Top);
    if (auto* painter = dynamic_cast<TPainterBackend*>(&m_canvas->Backend())) {
        QPainter& p = *painter->Painter();
        TPainterSave saved(p);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.fillRect(area, QColor(lift, lift, lift));
    } else {
        // QRect's right() and bottom() are inclusive, so the loops cover exactly m_rect. Pixels
        // the canvas reports as CLR_INVALID are left as they are.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const TColor c = m_canvas->Pixel(x, y);
                if (c != CLR_INVALID)
                    m_canvas->SetPixel(x, y, ColorAdjust(c, lift));
            }
    }

    const TFont savedFont = m_canvas->Font;
    const TBrushStyle savedBrush = m_canvas->Brush.Style;
    m_canvas->Font.Assign(m_font);
    m_canvas->Brush.Style = bsClear;
    // At Position + Offset + (2, 1): the rectangle's margin of 2 keeps it
    // on the lightened ground.
    m_canvas->TextOut(m_rect.Left + 2 + 2, m_rect.Top + 2 + 1, m_text);
    m_canvas->Font = savedFont;
    m_canvas->Brush.Style = savedBrush;
}
