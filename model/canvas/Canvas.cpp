/*
 * Implements the device-independent half of the canvas. TFont keeps its height in pixels and
 * derives point sizes from PixelsPerInch. LayoutDrawText turns a DrawText call into positioned
 * runs of text, measured through a backend, so every backend lays text out the same way. TCanvas
 * forwards each drawing call to its backend along with itself, so the backend reads the current
 * Font, Pen and Brush from the canvas. The canvas also keeps the pen position for MoveTo and
 * LineTo, and drops degenerate calls before they reach the backend.
 */
#include "model/canvas/Canvas.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"

#include <algorithm>

// ---- font -------------------------------------------------------------------------

TFont::TFont() : PixelsPerInch(ScreenDpiY)
{
    SetSize(8);
}

int TFont::Size() const
{
    // Guards the division below; a font with no resolution reports size 0.
    if (PixelsPerInch <= 0)
        return 0;
    // The height is stored negative, character height without leading. At 96 ppi, 8 pt becomes
    // -round(10.67) = -11, which reads back as round(8.25) = 8.
    return RoundInt(-double(m_height) * 72.0 / PixelsPerInch);
}

void TFont::SetSize(int Points)
{
    m_height = -RoundInt(double(Points) * PixelsPerInch / 72.0);
}

void TFont::Assign(const TFont& Source)
{
    // Keeps this font's own resolution. When the two resolutions differ, the height is rebuilt
    // from the source's point size: 8 pt at 96 ppi copied into a 300 ppi font becomes -33.
    const int ppi = PixelsPerInch;
    *this = Source;
    PixelsPerInch = ppi;
    if (ppi != Source.PixelsPerInch)
        SetSize(Source.Size());
}

// ---- graphic, backend -----------------------------------------------------------------

TGraphic::~TGraphic() = default;

void TGraphic::SetSize(int Width, int Height)
{
    m_width = Width;
    m_height = Height;
}

TCanvasBackend::~TCanvasBackend() = default;

// ---- DrawText layout ------------------------------------------------------------------

namespace {

// "&x" shows x, "&&" shows "&".
QString StripPrefixes(const QString& Text)
{
    // Most texts have no prefix; they are shared, not copied.
    if (!Text.contains(u'&'))
        return Text;
    // "a&b" → "ab", "&&x" → "&x", and a trailing lone "&" is dropped.
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'&') {
            if (i + 1 < Text.size() && Text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += Text[i];
    }
    return out;
}

QStringList SplitHardLines(const QString& Text)
{
    if (!Text.contains(u'\r') && !Text.contains(u'\n'))
        return QStringList{Text};
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\r' || c == u'\n') {
            lines << cur;
            cur.clear();
            // CR LF counts as one break. So "a\r\n\nb" gives "a", "", "b", and a trailing break
            // gives a final empty line.
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
        } else {
            cur += c;
        }
    }
    lines << cur;
    return lines;
}

int FloorDiv2(int v)
{
    // Rounds toward minus infinity, unlike C++ division: -3 gives -2, not -1. Centring therefore
    // stays consistent when the text is wider than the box.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

struct TLineMeasure {
    TCanvasBackend& Backend;
    const TFont& Font;
    bool ExpandTabs;
    int TabWidth;

    // Width of a line with its tabs expanded from X0; Runs gets the pieces.
    int Measure(const QString& Line, int X0, std::vector<TTextLine>* Runs, int Y) const
    {
        if (!ExpandTabs || !Line.contains(u'\t')) {
            const int w = Line.isEmpty() ? 0 : Backend.TextExtent(Font, Line).cx;
            if (Runs && !Line.isEmpty())
                Runs->push_back(TTextLine{X0, Y, Line});
            return w;
        }
        int x = 0;
        const QStringList parts = Line.split(u'\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                x = TabWidth > 0 ? (x / TabWidth + 1) * TabWidth : x;
            // Empty pieces between adjacent tabs add no run, but the stop is still taken.
            if (!parts[i].isEmpty()) {
                if (Runs)
                    Runs->push_back(TTextLine{X0 + x, Y, parts[i]});
                x += Backend.TextExtent(Font, parts[i]).cx;
            }
        }
        return x;
    }
};

// Greedy breaking between words; a word wider than the box keeps a line of
// its own.
QStringList BreakWords(const QString& Line, int MaxWidth, const TLineMeasure& M)
{
    // Widths only grow as words are added: a line that fits whole breaks
    // nowhere, and most table cells are such lines.
    if (M.Measure(Line, 0, nullptr, 0) <= MaxWidth)
        return QStringList{Line};
    QStringList out;
    QString cur;
    qsizetype i = 0;
    while (i < Line.size()) {
        // Each step takes the spaces before a word together with the word.
        qsizetype j = i;
        while (j < Line.size() && Line[j] == u' ')
            ++j;
        qsizetype k = j;
        while (k < Line.size() && Line[k] != u' ')
            ++k;
        const QString spaces = Line.mid(i, j - i);
        const QString word = Line.mid(j, k - j);
        const QString trial = cur + spaces + word;
        // The first word on a line is always accepted, so a word wider than MaxWidth stands alone.
        // When a break happens, the spaces that led up to the word are dropped.
        if (!cur.isEmpty() && M.Measure(trial, 0, nullptr, 0) > MaxWidth) {
            out << cur;
            cur = word;
        } else {
            cur = trial;
        }
        i = k;
    }
    out << cur;
    return out;
}

} // namespace

TTextLayout LayoutDrawText(TCanvasBackend& Backend, const TFont& Font, const QString& Text, const TRect& R,
                           unsigned Flags)
{
    TTextLayout layout;
    unsigned flags = Flags;
    int tabChars = 8;
    if (flags & DT_TABSTOP) {
        // Bits 8-15 are the tab size then, not flags.
        const int n = int((flags >> 8) & 0xFF);
        if (n > 0)
            tabChars = n;
        // Masking to the low byte also clears any flag above bit 7 for the rest of the layout.
        flags &= 0xFFu;
    }
    const QString text = (flags & DT_NOPREFIX) ? Text : StripPrefixes(Text);
    layout.Bounds = TRect{R.Left, R.Top, R.Left, R.Top};
    // Every line is one space's height tall, whatever its text.
    layout.LineHeight = Backend.TextExtent(Font, QStringLiteral(" ")).cy;
    // Empty text gives no runs, a zero-width Bounds at R's corner and Result 0.
    if (text.isEmpty())
        return layout;

    const bool expandTabs = (flags & DT_EXPANDTABS) != 0;
    // The tab width is tabChars widths of "x"; with the default 8 and an "x" 6 pixels wide, that
    // is 48.
    const int tabWidth = expandTabs ? tabChars * Backend.TextExtent(Font, QStringLiteral("x")).cx : 0;
    const TLineMeasure measure{Backend, Font, expandTabs, tabWidth};

    const int h = layout.LineHeight;
    const bool hardBreak = !(flags & DT_SINGLELINE) && (text.contains(u'\r') || text.contains(u'\n'));
    if (!hardBreak) {
        // One line, the usual table cell: laid out without splitting it.
        const int w = measure.Measure(text, 0, nullptr, 0);
        // Kept on one line if no wrapping is asked for or the text already fits R's width.
        if ((flags & DT_SINGLELINE) || !(flags & DT_WORDBREAK) || w <= R.Right - R.Left) {
            int y = R.Top;
            if (flags & DT_BOTTOM)
                y = R.Bottom - h;
            else if (flags & DT_VCENTER)
                y = R.Top + FloorDiv2(R.Bottom - R.Top - h);
            int x = R.Left;
            if (flags & DT_RIGHT)
                x = R.Right - w;
            else if (flags & DT_CENTER)
                x = R.Left + FloorDiv2(R.Right - R.Left - w);
            measure.Measure(text, x, &layout.Lines, y);
            // Bounds take the text's width from R.Left whatever the alignment; only the runs are
            // moved.
            layout.Bounds = TRect{R.Left, R.Top, R.Left + w, R.Top + h};
            // Result is the text's height plus its vertical offset within R, e.g. DT_BOTTOM in a
            // 40-high box with 13-pixel lines gives 27 + 13 = 40.
            layout.Result = (y - R.Top) + h;
            return layout;
        }
    }

    QStringList lines;
    if (flags & DT_SINGLELINE) {
        lines << text;
    } else {
        for (const QString& hard : SplitHardLines(text)) {
            if (flags & DT_WORDBREAK)
                lines << BreakWords(hard, R.Right - R.Left, measure);
            else
                lines << hard;
        }
    }

    const int n = int(lines.size());
    int y = R.Top;
    // Only a single line is aligned vertically. Several lines always start at R.Top.
    if (n == 1) {
        if (flags & DT_BOTTOM)
            y = R.Bottom - h;
        else if (flags & DT_VCENTER)
            y = R.Top + FloorDiv2(R.Bottom - R.Top - h);
    }
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        const int w = measure.Measure(lines[i], 0, nullptr, 0);
        widest = std::max(widest, w);
        int x = R.Left;
        if (flags & DT_RIGHT)
            x = R.Right - w;
        else if (flags & DT_CENTER)
            x = R.Left + FloorDiv2(R.Right - R.Left - w);
        measure.Measure(lines[i], x, &layout.Lines, y + i * h);
    }
    layout.Bounds = TRect{R.Left, R.Top, R.Left + widest, R.Top + n * h};
    layout.Result = (y - R.Top) + n * h;
    return layout;
}

// ---- canvas -----------------------------------------------------------------------

TCanvas::TCanvas(std::unique_ptr<TCanvasBackend> Backend, int FontPixelsPerInch)
    : m_backend(std::move(Backend))
{
    // A positive resolution replaces the screen default and rebuilds the 8 pt size for it;
    // otherwise the font keeps the default set by TFont's constructor.
    if (FontPixelsPerInch > 0) {
        Font.PixelsPerInch = FontPixelsPerInch;
        Font.SetSize(8);
    }
}

TCanvas::~TCanvas() = default;

void TCanvas::MoveTo(int X, int Y)
{
    m_penPos = TPoint{X, Y};
}

void TCanvas::LineTo(int X, int Y)
{
    const TPoint to{X, Y};
    m_backend->LineTo(*this, m_penPos, to);
    m_penPos = to;
}

void TCanvas::Polyline(std::span<const TPoint> Points)
{
    // Fewer than two points draw nothing and never reach the backend.
    if (Points.size() >= 2)
        m_backend->Polyline(*this, Points);
}

void TCanvas::Polygon(std::span<const TPoint> Points)
{
    if (Points.size() >= 2)
        m_backend->Polygon(*this, Points);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    m_backend->Rectangle(*this, TRect{X1, Y1, X2, Y2});
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    m_backend->Ellipse(*this, TRect{X1, Y1, X2, Y2});
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    m_backend->Chord(*this, TRect{X1, Y1, X2, Y2}, TPoint{X3, Y3}, TPoint{X4, Y4});
}

void TCanvas::FillRect(const TRect& R)
{
    m_backend->FillRect(*this, R);
}

void TCanvas::FrameRect(const TRect& R)
{
    m_backend->FrameRect(*this, R);
}

void TCanvas::DrawFocusRect(const TRect& R)
{
    m_backend->DrawFocusRect(*this, R);
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    m_backend->TextOut(*this, X, Y, Text);
    // Saturates for a damaged file's far or huge text.
    m_penPos = TPoint{RoundInt(double(X) + TextWidth(Text)), Y};
}

TSize TCanvas::TextExtent(const QString& Text)
{
    return m_backend->TextExtent(Font, Text);
}

int TCanvas::DrawText(const QString& Text, TRect& R, unsigned Flags)
{
    return m_backend->DrawText(*this, Text, R, Flags);
}

TColor TCanvas::Pixel(int X, int Y)
{
    return m_backend->GetPixel(*this, X, Y);
}

void TCanvas::SetPixel(int X, int Y, TColor Color)
{
    m_backend->SetPixel(*this, X, Y, Color);
}

void TCanvas::SetClipRect(const TRect& R)
{
    m_backend->SetClipRect(&R);
    // The canvas keeps its own flag alongside the backend's clip, and RemoveClip clears both.
    m_clipped = true;
}

void TCanvas::RemoveClip()
{
    m_backend->SetClipRect(nullptr);
    m_clipped = false;
}

TRect TCanvas::ClipRect()
{
    return m_backend->ClipBox();
}

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic)
{
    if (Graphic.Empty())
        return;
    // Draws at the graphic's natural size through StretchDraw.
    StretchDraw(TRect{X, Y, X + Graphic.Width(), Y + Graphic.Height()}, Graphic);
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic& Graphic)
{
    // An empty graphic, or a target with no width or height (including reversed corners), never
    // reaches the backend.
    if (Graphic.Empty() || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    m_backend->StretchDraw(*this, R, Graphic);
}
