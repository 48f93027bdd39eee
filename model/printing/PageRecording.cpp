/*
 * Records report drawing as compact commands in a TPageRecording and plays them back.
 * TPageRecorder is the backend that a TPageCanvas writes through. Each call appends a command,
 * shares its pen, brush and font through a deduplicated state, and puts text and points into
 * shared buffers. Replay walks the commands in order, resets the target's pen, brush and font only
 * when the state index changes, and narrows clip commands to an optional base clip.
 * FontPixelMeasure caches font metrics and text widths per thread, and DrawText measures with it
 * at record time so that a painter can draw the laid-out runs as they are.
 */
#include "model/printing/PageRecording.h"

#include "model/canvas/PainterCanvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// A report measures the same few fonts over and over, and every cell text
// several times (its height in advance, its width, its layout when drawn):
// the metrics of the fonts used lately and the widths of their texts are
// kept. Made once a thread and never freed, so nothing of the toolkit is
// touched after the application is gone.
class TMeasureCache {
public:
    // Looks first in the recent slot that the string's data address hashes to, then in the font's
    // width table, measuring and storing on a miss. Address 0x1000 hashes to (0x100 ^ 0x1) % 64 =
    // 1. Widths are rounded up, so an advance of 12.2 is stored as 13, and the height is the
    // font's whatever the text.
    TSize Measure(const TFont& Font, const QString& Text)
    {
        TEntry& e = EntryFor(Font);
        // A cell's text comes again and again, as the same string: known by
        // its data, which stays the same text while a copy is held here.
        const auto data = reinterpret_cast<quintptr>(Text.constData());
        TRecent& recent = e.Recent[((data >> 4) ^ (data >> 12)) % RecentTexts];
        if (recent.Text.constData() == Text.constData() && recent.Text.size() == Text.size())
            return TSize{recent.Width, e.Height};
        auto it = e.Widths.constFind(Text);
        if (it == e.Widths.constEnd()) {
            // A full table is emptied whole rather than evicted one entry at a time.
            if (e.Widths.size() >= MaxTexts)
                e.Widths.clear();
            it = e.Widths.insert(Text, static_cast<int>(std::ceil(e.Metrics->horizontalAdvance(Text))));
        }
        // This overwrites whatever text shared the slot; after a collision the text falls back to
        // the width table next time.
        recent = TRecent{Text, it.value()};
        return TSize{it.value(), e.Height};
    }

private:
    static constexpr int MaxFonts = 8;
    static constexpr qsizetype MaxTexts = 4096;
    // Enough for the cells of a row and of the one after it.
    static constexpr quintptr RecentTexts = 64;
    struct TRecent {
        QString Text;
        int Width = 0;
    };
    struct TEntry {
        QString Name;
        int Height = 0;
        TFontStyles Style = 0;
        int FontHeight = 0;
        std::unique_ptr<QFontMetricsF> Metrics;
        QHash<QString, int> Widths;
        TRecent Recent[RecentTexts];
    };

    // Searches from the most recently used font onward, and a hit becomes the new most recent. A
    // miss fills the next free slot while fewer than eight are used, then overwrites the slot
    // after the most recent one, which is not necessarily the least used. A reused slot drops its
    // widths and recent texts, since they belonged to the old font.
    TEntry& EntryFor(const TFont& Font)
    {
        for (int i = 0; i < m_used; ++i) {
            TEntry& e = m_entries[(m_last + i) % m_used];
            if (e.Metrics && e.FontHeight == Font.Height() && e.Style == Font.Style && e.Name == Font.Name) {
                m_last = (m_last + i) % m_used;
                return e;
            }
        }
        const int slot = m_used < MaxFonts ? m_used++ : (m_last + 1) % MaxFonts;
        TEntry& e = m_entries[slot];
        e.Name = Font.Name;
        e.FontHeight = Font.Height();
        e.Style = Font.Style;
        e.Metrics = std::make_unique<QFontMetricsF>(CanvasQFont(Font, nullptr, TTextMetrics::Device));
        e.Height = static_cast<int>(std::ceil(e.Metrics->height()));
        e.Widths.clear();
        for (TRecent& r : e.Recent)
            r = TRecent();
        m_last = slot;
        return e;
    }

    TEntry m_entries[MaxFonts];
    int m_used = 0;
    int m_last = 0;
};

} // namespace

TSize FontPixelMeasure(const TFont& Font, const QString& Text)
{
    thread_local TMeasureCache* cache = new TMeasureCache;
    return cache->Measure(Font, Text);
}

// Counts vector capacities rather than sizes, so spare room counts too. Of the text only the
// unused capacity counts, and each picture adds its pixel bytes.
std::size_t TPageRecording::OverheadBytes() const
{
    std::size_t bytes = sizeof(*this) + m_commands.capacity() * sizeof(TCommand) +
                        m_states.capacity() * sizeof(TState) + m_fonts.capacity() * sizeof(TFont) +
                        m_points.capacity() * sizeof(TPoint) +
                        (m_text.capacity() - m_text.size()) * sizeof(QChar);
    for (const TFont& f : m_fonts)
        bytes += f.Name.capacity() * sizeof(QChar);
    for (const QImage& i : m_pictures)
        bytes += i.sizeInBytes() + sizeof(QImage);
    return bytes;
}

namespace {

// Shrinks only when more than a quarter of the capacity is spare: capacity 100 with size 70
// shrinks, with size 80 stays.
template<typename T> void ShrinkSpare(T& Items)
{
    if (Items.capacity() - Items.size() > Items.capacity() / 4)
        Items.shrink_to_fit();
}

// Reserves one eighth more than Count, e.g. 900 for 800; a zero count reserves nothing.
template<typename T> void ReserveFor(T& Items, std::size_t Count)
{
    if (Count > 0)
        Items.reserve(Count + Count / 8);
}

} // namespace

void TPageRecording::Squeeze()
{
    ShrinkSpare(m_commands);
    ShrinkSpare(m_states);
    ShrinkSpare(m_fonts);
    ShrinkSpare(m_points);
    if (m_text.capacity() - m_text.size() > m_text.capacity() / 4)
        m_text.squeeze();
}

void TPageRecording::ReserveLike(const TPageRecording& Previous)
{
    ReserveFor(m_commands, Previous.m_commands.size());
    ReserveFor(m_states, Previous.m_states.size());
    ReserveFor(m_fonts, Previous.m_fonts.size());
    ReserveFor(m_points, Previous.m_points.size());
    if (!Previous.m_text.isEmpty())
        m_text.reserve(Previous.m_text.size() + Previous.m_text.size() / 8);
}

namespace {

// A recorded picture drawn back as what it was.
class TRecordedPicture : public TGraphic {
public:
    // Holds a reference, not a copy, so the image must outlive the wrapper. Replay builds one for
    // each Picture command and passes it straight to StretchDraw.
    explicit TRecordedPicture(const QImage& Image) : TGraphic(Image.width(), Image.height()), m_image(Image)
    {
    }
    QString Name() const override { return QStringLiteral("Picture"); }
    void Paint(QPainter& Painter, const QRect& Target) const override { Painter.drawImage(Target, m_image); }

private:
    const QImage& m_image;
};

} // namespace

namespace {

// Disjoint rectangles give an empty rectangle at the intersection's left and top rather than one
// with negative width or height.
TRect Intersect(const TRect& A, const TRect& B)
{
    TRect r = IntersectRect(A, B);
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

} // namespace

void TPageRecording::Replay(TCanvas& Target, const TRect* BaseClip) const
{
    Replay(Target, BaseClip, false);
}

// With Laid false, every DrawText is laid out by the target and TextRun commands are skipped. With
// Laid true, a DrawText that has runs is skipped and its runs are drawn with TextOut at their
// recorded places.
void TPageRecording::Replay(TCanvas& Target, const TRect* BaseClip, bool Laid) const
{
    TCanvasBackend& b = Target.Backend();
    if (BaseClip)
        Target.SetClipRect(*BaseClip);
    std::uint32_t state = UINT32_MAX;
    for (const TCommand& c : m_commands) {
        // Clip and NoClip commands are stored without a state of their own, so they neither switch
        // the state nor count as the current one.
        if (c.State != state && c.Op != TOp::Clip && c.Op != TOp::NoClip) {
            state = c.State;
            const TState& s = m_states[state];
            Target.Pen = s.Pen;
            Target.Brush = s.Brush;
            Target.Font = m_fonts[s.Font];
        }
        const TRect r{c.A, c.B, c.C, c.D};
        // Offset and Length mean points or text depending on the op, and each case reads only the
        // one its op fills.
        const std::span<const TPoint> points(m_points.data() + c.Offset, c.Length);
        const auto text = [&] { return QString(m_text.constData() + c.Offset, c.Length); };
        switch (c.Op) {
        case TOp::LineTo:
            b.LineTo(Target, TPoint{c.A, c.B}, TPoint{c.C, c.D});
            break;
        case TOp::Polyline:
            b.Polyline(Target, points);
            break;
        case TOp::Polygon:
            b.Polygon(Target, points);
            break;
        case TOp::Rectangle:
            b.Rectangle(Target, r);
            break;
        case TOp::Ellipse:
            b.Ellipse(Target, r);
            break;
        case TOp::Chord:
            b.Chord(Target, r, points[0], points[1]);
            break;
        case TOp::FillRect:
            b.FillRect(Target, r);
            break;
        case TOp::FrameRect:
            b.FrameRect(Target, r);
            break;
        case TOp::FocusRect:
            b.DrawFocusRect(Target, r);
            break;
        case TOp::TextOut:
            b.TextOut(Target, c.A, c.B, text());
            break;
        case TOp::DrawText:
            if (!Laid || c.Runs == 0) {
                TRect box = r;
                b.DrawText(Target, text(), box, c.Flags);
            }
            break;
        case TOp::TextRun:
            if (Laid)
                b.TextOut(Target, c.A, c.B, text());
            break;
        case TOp::SetPixel:
            b.SetPixel(Target, c.A, c.B, static_cast<TColor>(c.C));
            break;
        case TOp::Clip:
            // A page clip can only narrow the base clip, never widen it. NoClip falls back to the
            // base clip rather than removing clipping.
            Target.SetClipRect(BaseClip ? Intersect(r, *BaseClip) : r);
            break;
        case TOp::NoClip:
            if (BaseClip)
                Target.SetClipRect(*BaseClip);
            else
                Target.RemoveClip();
            break;
        case TOp::Picture:
            b.StretchDraw(Target, r, TRecordedPicture(m_pictures[c.Offset]));
            break;
        }
    }
    // Leaves the target unclipped at the end, whether the clip came from BaseClip or from the
    // page.
    if (Target.Clipped())
        Target.RemoveClip();
}

// Composes Mapping onto the painter's current transform, so the painter's earlier clip, read back
// afterwards in page pixels, joins the page rectangle in the base clip. QRect's right and bottom
// are inclusive, hence the + 1 to match TRect.
void TPageRecording::Replay(QPainter& Painter, const QTransform& Mapping) const
{
    TPainterSave saved(Painter);
    Painter.setWorldTransform(Mapping, true);
    TRect base{0, 0, m_width, m_height};
    if (Painter.hasClipping()) {
        const QRect c = Painter.clipBoundingRect().toAlignedRect();
        base = Intersect(base, TRect{c.left(), c.top(), c.right() + 1, c.bottom() + 1});
    }
    {
        TPainterCanvas canvas(Painter);
        // Nothing else draws on the painter meanwhile, so the lines of a
        // table go out together and texts need no saved state each.
        TLineBatch batch(canvas);
        Replay(canvas, &base, true);
    }
}

// ---- recorder ----------------------------------------------------------------------

TPageRecorder::TPageRecorder(std::shared_ptr<TPageRecording> Page, TTextMeasure Measure)
    : m_page(std::move(Page)), m_measure(std::move(Measure))
{
}

// Checks the last command's state first, then the existing states newest first. A new state reuses
// a stored equal font or appends the font, and the state's index is returned.
std::uint32_t TPageRecorder::StateOf(const TCanvas& C)
{
    TPageRecording& p = *m_page;
    const auto same = [&](const TPageRecording::TState& s) {
        return s.Pen == C.Pen && s.Brush == C.Brush && p.m_fonts[s.Font] == C.Font;
    };
    if (m_lastState != UINT32_MAX && same(p.m_states[m_lastState]))
        return m_lastState;
    // Reports use a handful of states per page; the newest are the likeliest.
    for (std::size_t i = p.m_states.size(); i-- > 0;)
        if (same(p.m_states[i]))
            return m_lastState = static_cast<std::uint32_t>(i);
    std::uint32_t font = UINT32_MAX;
    for (std::size_t i = p.m_fonts.size(); i-- > 0;)
        if (p.m_fonts[i] == C.Font) {
            font = static_cast<std::uint32_t>(i);
            break;
        }
    if (font == UINT32_MAX) {
        font = static_cast<std::uint32_t>(p.m_fonts.size());
        p.m_fonts.push_back(C.Font);
    }
    p.m_states.push_back({C.Pen, C.Brush, font});
    return m_lastState = static_cast<std::uint32_t>(p.m_states.size() - 1);
}

TPageRecorder::TCommand& TPageRecorder::Add(const TCanvas& C, TOp Op, int A, int B, int X, int Y)
{
    // The returned reference stays valid only until the next command is added, because the vector
    // may move.
    TCommand& cmd = m_page->m_commands.emplace_back();
    cmd.Op = Op;
    cmd.State = StateOf(C);
    cmd.A = A;
    cmd.B = B;
    cmd.C = X;
    cmd.D = Y;
    return cmd;
}

void TPageRecorder::AddText(TCommand& Cmd, const QString& Text)
{
    // Offset and Length count QChar units in the page's shared text.
    Cmd.Offset = static_cast<std::uint32_t>(m_page->m_text.size());
    Cmd.Length = static_cast<std::uint32_t>(Text.size());
    m_page->m_text += Text;
}

void TPageRecorder::AddPoints(TCommand& Cmd, std::span<const TPoint> Points)
{
    Cmd.Offset = static_cast<std::uint32_t>(m_page->m_points.size());
    Cmd.Length = static_cast<std::uint32_t>(Points.size());
    m_page->m_points.insert(m_page->m_points.end(), Points.begin(), Points.end());
}

void TPageRecorder::LineTo(const TCanvas& C, TPoint From, TPoint To)
{
    Add(C, TOp::LineTo, From.X, From.Y, To.X, To.Y);
}

void TPageRecorder::Polyline(const TCanvas& C, std::span<const TPoint> Points)
{
    AddPoints(Add(C, TOp::Polyline), Points);
}

void TPageRecorder::Polygon(const TCanvas& C, std::span<const TPoint> Points)
{
    AddPoints(Add(C, TOp::Polygon), Points);
}

void TPageRecorder::Rectangle(const TCanvas& C, const TRect& R)
{
    Add(C, TOp::Rectangle, R.Left, R.Top, R.Right, R.Bottom);
}

void TPageRecorder::Ellipse(const TCanvas& C, const TRect& R)
{
    Add(C, TOp::Ellipse, R.Left, R.Top, R.Right, R.Bottom);
}

void TPageRecorder::Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End)
{
    const TPoint ends[2] = {Start, End};
    AddPoints(Add(C, TOp::Chord, R.Left, R.Top, R.Right, R.Bottom), ends);
}

void TPageRecorder::FillRect(const TCanvas& C, const TRect& R)
{
    Add(C, TOp::FillRect, R.Left, R.Top, R.Right, R.Bottom);
}

void TPageRecorder::FrameRect(const TCanvas& C, const TRect& R)
{
    Add(C, TOp::FrameRect, R.Left, R.Top, R.Right, R.Bottom);
}

void TPageRecorder::DrawFocusRect(const TCanvas& C, const TRect& R)
{
    Add(C, TOp::FocusRect, R.Left, R.Top, R.Right, R.Bottom);
}

void TPageRecorder::TextOut(const TCanvas& C, int X, int Y, const QString& Text)
{
    AddText(Add(C, TOp::TextOut, X, Y), Text);
}

int TPageRecorder::DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags)
{
    // The text is laid out once, here: a painter replaying the page draws
    // the runs where they landed, and without a clip when they fit the box
    // (table cells are mostly such). Other targets get the DrawText itself.
    const TTextLayout layout = LayoutDrawText(*this, C.Font, Text, R, Flags);
    // With DT_CALCRECT nothing is recorded, and R becomes the layout's bounds.
    if (Flags & DT_CALCRECT) {
        R = layout.Bounds;
        return layout.Result;
    }
    // Runs are kept only without tab stops and for 1 to 255 lines, a count that fits the 8-bit
    // Runs field. Unless DT_NOCLIP is set, every run must also fit the box: with Left 10 and Right
    // 100, a run at X 12 measuring 90 wide ends at 102, and then no runs are kept.
    bool laid = !(Flags & DT_TABSTOP) && !layout.Lines.empty() && layout.Lines.size() <= UINT8_MAX;
    if (laid && !(Flags & DT_NOCLIP))
        for (const TTextLine& run : layout.Lines)
            if (run.X < R.Left || run.Y < R.Top || run.Y + layout.LineHeight > R.Bottom ||
                run.X + m_measure(C.Font, run.Text).cx > R.Right) {
                laid = false;
                break;
            }
    const std::size_t index = m_page->m_commands.size();
    {
        TCommand& cmd = Add(C, TOp::DrawText, R.Left, R.Top, R.Right, R.Bottom);
        // Flag bits above the low 16 are not kept.
        cmd.Flags = static_cast<std::uint16_t>(Flags);
        cmd.Runs = laid ? static_cast<std::uint8_t>(layout.Lines.size()) : 0;
        AddText(cmd, Text);
    }
    if (laid)
        for (const TTextLine& run : layout.Lines) {
            // The DrawText command is copied by value on each pass, because adding a TextRun may
            // move the vector and invalidate a reference.
            const TCommand whole = m_page->m_commands[index];
            TCommand& cmd = Add(C, TOp::TextRun, run.X, run.Y);
            if (run.Text == Text) {
                // The usual single line shares the text of its DrawText.
                cmd.Offset = whole.Offset;
                cmd.Length = whole.Length;
            } else {
                AddText(cmd, run.Text);
            }
        }
    return layout.Result;
}

TSize TPageRecorder::TextExtent(const TFont& Font, const QString& Text)
{
    return m_measure(Font, Text);
}

TColor TPageRecorder::GetPixel(const TCanvas&, int, int)
{
    return CLR_INVALID;
}

void TPageRecorder::SetPixel(const TCanvas& C, int X, int Y, TColor Color)
{
    Add(C, TOp::SetPixel, X, Y, static_cast<int>(Color));
}

void TPageRecorder::SetClipRect(const TRect* R)
{
    // The clip is remembered for ClipBox as well as recorded as a command.
    m_clipped = R != nullptr;
    if (R)
        m_clip = *R;
    // The clip carries no state of its own.
    TCommand& cmd = m_page->m_commands.emplace_back();
    cmd.Op = R ? TOp::Clip : TOp::NoClip;
    if (R) {
        cmd.A = R->Left;
        cmd.B = R->Top;
        cmd.C = R->Right;
        cmd.D = R->Bottom;
    }
}

TRect TPageRecorder::ClipBox()
{
    // When unclipped, the box is the whole page.
    return m_clipped ? m_clip : TRect{0, 0, m_page->Width(), m_page->Height()};
}

void TPageRecorder::StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& Graphic)
{
    // The picture as it looks now, at the size it is drawn.
    const int w = std::max(1, std::abs(R.Right - R.Left));
    // Taking abs lets a reversed rectangle still record its picture: Left 50 and Right 10 give a
    // width of 40, and a zero extent becomes 1.
    const int h = std::max(1, std::abs(R.Bottom - R.Top));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill lets whatever lies under the parts the graphic does not paint show
    // through on replay.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        Graphic.Paint(p, QRect(0, 0, w, h));
    }
    TCommand& cmd = Add(C, TOp::Picture, R.Left, R.Top, R.Right, R.Bottom);
    // The picture's index goes in Offset, which is where Replay reads it.
    cmd.Offset = static_cast<std::uint32_t>(m_page->m_pictures.size());
    m_page->m_pictures.push_back(std::move(image));
}

TPageCanvas::TPageCanvas(std::shared_ptr<TPageRecording> Page, int FontPixelsPerInch, TTextMeasure Measure)
    : TCanvas(std::make_unique<TPageRecorder>(std::move(Page), std::move(Measure)), FontPixelsPerInch)
{
}
