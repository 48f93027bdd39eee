/*
 * Writes and reads Enhanced Metafile (EMF) pictures. TEmfBackend is a canvas backend that turns
 * each drawing call into records appended to a byte array. It creates pen, brush and font objects
 * on demand, reuses them by their encoded bodies and deletes them once no current or saved state
 * selects them. Finish closes open saves, appends the end record and fills in the header reserved
 * at the start. TMetafile checks every record's size and handles before indexing it, and Play
 * replays the records onto any canvas, scaled into a target rectangle, then restores that canvas's
 * pen, brush, font and pen position.
 */
#include "model/canvas/Metafile.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The header Finish writes is 27 words: type and size, four bounds, four frame values, eleven
// fields, four device and millimetre sizes, and two micrometre sizes, 27 * 4 = 108 bytes.
constexpr int HeaderSize = 108;
constexpr std::uint32_t StockWhiteBrush = 0, StockNullBrush = 5, StockBlackPen = 7, StockNullPen = 8,
                        StockSystemFont = 13;
constexpr std::uint32_t BkTransparent = 1, BkOpaque = 2;
constexpr std::uint32_t EtoOpaque = 2, EtoClipped = 4;
constexpr std::uint32_t PsGeometric = 0x10000;
// The font body UseFont writes: five 32-bit fields, eight single bytes and a 32-character UTF-16
// face name, 20 + 8 + 64 = 92 bytes.
constexpr int LogFontSize = 92;

// A reference device of whole millimetres at the given resolution: 480 px
// of 96 dpi are exactly 127 mm.
TSize ReferencePixels(int ppi)
{
    // Integer division: at 96 ppi this gives 1920 x 1440, at 144 ppi 2880 x 2160, always the same
    // 508 x 381 mm.
    return {1920 * ppi / 96, 1440 * ppi / 96};
}
constexpr TSize ReferenceMillimeters{508, 381};

std::uint32_t Resolved(TColor c)
{
    // System colours are turned into plain RGB first; the top byte is cleared so only the three
    // colour bytes reach the file.
    return ColorToRGB(c) & 0xFFFFFFu;
}

// True only when every coordinate fits a signed 16-bit value; Points then writes the short record
// form.
bool Fits16(std::span<const TPoint> pts)
{
    constexpr int lo = std::numeric_limits<std::int16_t>::min(),
                  hi = std::numeric_limits<std::int16_t>::max();
    return std::all_of(pts.begin(), pts.end(),
                       [](const TPoint& p) { return p.X >= lo && p.X <= hi && p.Y >= lo && p.Y <= hi; });
}

void PutU32(QByteArray& a, std::uint32_t v)
{
    // Always little-endian, whatever the host's byte order.
    char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    a.append(b, 4);
}

void SetU32(QByteArray& a, qsizetype at, std::uint32_t v)
{
    // Overwrites four bytes already in the array, so at + 3 must lie inside it.
    for (int i = 0; i < 4; ++i)
        a[at + i] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const char* p)
{
    std::uint32_t v;
    // memcpy reads from any alignment; qFromLittleEndian then swaps the bytes on big-endian hosts.
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

// Every call goes on to another backend: a picture's records played into a
// metafile that is being written.
class TForwardBackend : public TCanvasBackend {
public:
    // Holds the target by reference, so the target must outlive this backend; StretchDraw uses it
    // only for the length of one Play.
    explicit TForwardBackend(TCanvasBackend& to) : m_to(to) { }
    void LineTo(const TCanvas& C, TPoint F, TPoint T) override { m_to.LineTo(C, F, T); }
    void Polyline(const TCanvas& C, std::span<const TPoint> P) override { m_to.Polyline(C, P); }
    void Polygon(const TCanvas& C, std::span<const TPoint> P) override { m_to.Polygon(C, P); }
    void Rectangle(const TCanvas& C, const TRect& R) override { m_to.Rectangle(C, R); }
    void Ellipse(const TCanvas& C, const TRect& R) override { m_to.Ellipse(C, R); }
    void Chord(const TCanvas& C, const TRect& R, TPoint S, TPoint E) override { m_to.Chord(C, R, S, E); }
    void FillRect(const TCanvas& C, const TRect& R) override { m_to.FillRect(C, R); }
    void FrameRect(const TCanvas& C, const TRect& R) override { m_to.FrameRect(C, R); }
    void DrawFocusRect(const TCanvas& C, const TRect& R) override { m_to.DrawFocusRect(C, R); }
    void TextOut(const TCanvas& C, int X, int Y, const QString& T) override { m_to.TextOut(C, X, Y, T); }
    int DrawText(const TCanvas& C, const QString& T, TRect& R, unsigned F) override
    {
        return m_to.DrawText(C, T, R, F);
    }
    TSize TextExtent(const TFont& F, const QString& T) override { return m_to.TextExtent(F, T); }
    TColor GetPixel(const TCanvas& C, int X, int Y) override { return m_to.GetPixel(C, X, Y); }
    void SetPixel(const TCanvas& C, int X, int Y, TColor Col) override { m_to.SetPixel(C, X, Y, Col); }
    void SetClipRect(const TRect* R) override { m_to.SetClipRect(R); }
    TRect ClipBox() override { return m_to.ClipBox(); }
    void StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& G) override
    {
        m_to.StretchDraw(C, R, G);
    }

private:
    TCanvasBackend& m_to;
};

} // namespace

// ---- writer ---------------------------------------------------------------------------

TEmfBackend::TEmfBackend(int Width, int Height, int PixelsPerInch)
    : m_width(std::max(0, Width)), m_height(std::max(0, Height)),
      m_ppi(PixelsPerInch > 0 ? PixelsPerInch : 96), m_measureImage(1, 1, QImage::Format_RGB32)
{
    // Zero-filled for now and overwritten by Finish once the total size and counts are known;
    // m_records starts at 1 to count that header record.
    m_data = QByteArray(HeaderSize, '\0');
    m_records = 1;
    m_free.push_back(false); // 0 is the metafile itself
    m_measurePainter = std::make_unique<QPainter>(&m_measureImage);
    m_measure = std::make_unique<TPainterBackend>(m_measurePainter.get());
    Simple(Emr::SetMapMode, {1}); // MM_TEXT: logical units are pixels
    // Written out explicitly so a player starts with an opaque background, the same default the
    // reader's state assumes.
    Simple(Emr::SetBkMode, {std::int32_t(BkOpaque)});
}

TEmfBackend::~TEmfBackend()
{
    // The backend that holds the painter's pointer is released first, then the painter is ended.
    m_measure.reset();
    if (m_measurePainter)
        m_measurePainter->end();
}

void TEmfBackend::Begin(std::uint32_t Type)
{
    // Any record written after Finish would fall outside the size and count already stored in the
    // header.
    if (m_finished)
        throw std::logic_error("drawing on a finished metafile");
    // Kept so End can write the record's size at offset 4, where a zero stands until then.
    m_recordStart = m_data.size();
    PutU32(m_data, Type);
    PutU32(m_data, 0);
}

void TEmfBackend::End()
{
    // Records are padded to whole words, and the size written includes the padding: a record
    // ending after 22 bytes gets two zero bytes and size 24.
    while (m_data.size() % 4)
        m_data.append('\0');
    SetU32(m_data, m_recordStart + 4, std::uint32_t(m_data.size() - m_recordStart));
    ++m_records;
}

void TEmfBackend::U32(std::uint32_t V)
{
    PutU32(m_data, V);
}

void TEmfBackend::Rect(const TRect& R)
{
    I32(R.Left);
    I32(R.Top);
    I32(R.Right);
    I32(R.Bottom);
}

void TEmfBackend::Simple(std::uint32_t Type, std::initializer_list<std::int32_t> Values)
{
    Begin(Type);
    for (std::int32_t v : Values)
        I32(v);
    End();
}

std::uint32_t TEmfBackend::NewHandle()
{
    // Reuses the lowest freed slot above 0 before growing the table.
    for (std::uint32_t h = 1; h < m_free.size(); ++h)
        if (m_free[h]) {
            m_free[h] = false;
            return h;
        }
    m_free.push_back(false);
    // Only grows, so the header's handle count covers the most slots ever in use, slot 0 included.
    m_handles = std::uint32_t(m_free.size());
    return m_handles - 1;
}

void TEmfBackend::Select(int Kind, const QByteArray& Key, std::uint32_t Stock, const QByteArray& Body)
{
    // Kind 1 is a pen, 2 a brush and 3 a font, each with its own slot for the selected handle.
    std::uint32_t& slot = Kind == 1 ? m_state.Pen : Kind == 2 ? m_state.Brush : m_state.Font;
    std::uint32_t handle = 0;
    if (Stock) {
        handle = Stock;
    } else {
        // Key is the encoded body, so two pens with the same style, width and resolved colour
        // share one object.
        for (const TObject& o : m_objects)
            if (o.Kind == Kind && o.Key == Key)
                handle = o.Handle;
    }
    // Nothing is written when the object is already selected.
    if (handle == slot)
        return;
    if (!handle) {
        handle = NewHandle();
        // The short pen body UsePen writes is exactly four words; a longer one is the extended
        // form used for widths above 1.
        Begin(Kind == 1   ? (Body.size() > 16 ? Emr::ExtCreatePen : Emr::CreatePen)
              : Kind == 2 ? Emr::CreateBrushIndirect
                          : Emr::ExtCreateFontIndirectW);
        U32(handle);
        m_data.append(Body);
        End();
        m_objects.push_back({handle, Kind, Key});
    }
    Simple(Emr::SelectObject, {std::int32_t(handle)});
    slot = handle;
    // Runs after the new selection, so the object it replaced is deleted at once if nothing else
    // selects it.
    Collect();
}

// Objects no state refers to any more are deleted, so that the handle
// table stays small.
void TEmfBackend::Collect()
{
    // Saved states count too, because RestoreDC brings their selections back.
    auto used = [&](std::uint32_t h) {
        if (m_state.Pen == h || m_state.Brush == h || m_state.Font == h)
            return true;
        return std::any_of(m_saved.begin(), m_saved.end(),
                           [h](const TState& s) { return s.Pen == h || s.Brush == h || s.Font == h; });
    };
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (used(it->Handle)) {
            ++it;
            continue;
        }
        Simple(Emr::DeleteObject, {std::int32_t(it->Handle)});
        // The slot becomes free for NewHandle to reuse.
        m_free[it->Handle] = true;
        it = m_objects.erase(it);
    }
}

void TEmfBackend::UsePen(const TPen& Pen)
{
    if (Pen.Style == psClear) {
        UseNoPen();
        return;
    }
    QByteArray body;
    // Widths 0 and 1 use the short four-word pen body; width 2 and above use the extended
    // geometric form with a solid brush and no style entries.
    if (Pen.Width <= 1) {
        PutU32(body, Pen.Style);
        PutU32(body, std::uint32_t(std::max(0, Pen.Width)));
        PutU32(body, 0);
        PutU32(body, Resolved(Pen.Color));
    } else {
        PutU32(body, 0); // no bitmap
        PutU32(body, 0);
        PutU32(body, 0);
        PutU32(body, 0);
        PutU32(body, PsGeometric | Pen.Style);
        PutU32(body, std::uint32_t(Pen.Width));
        PutU32(body, 0); // BS_SOLID
        PutU32(body, Resolved(Pen.Color));
        PutU32(body, 0);
        PutU32(body, 0); // no style entries
    }
    Select(1, body, 0, body);
}

void TEmfBackend::UseNoPen()
{
    Select(1, {}, Emr::StockObject | StockNullPen, {});
}

void TEmfBackend::UseBrush(const TBrush& Brush)
{
    if (Brush.Style == bsClear) {
        Select(2, {}, Emr::StockObject | StockNullBrush, {});
        return;
    }
    QByteArray body;
    // A solid brush is written as style 0 and hatch 0; any other non-clear style as style 2, with
    // the hatch as its offset from bsHorizontal, which the reader maps back.
    PutU32(body, Brush.Style == bsSolid ? 0 : 2);
    PutU32(body, Resolved(Brush.Color));
    PutU32(body, Brush.Style == bsSolid ? 0 : std::uint32_t(Brush.Style - bsHorizontal));
    Select(2, body, 0, body);
}

void TEmfBackend::UseFont(const TFont& Font)
{
    QByteArray body;
    PutU32(body, std::uint32_t(Font.Height()));
    PutU32(body, 0);
    PutU32(body, std::uint32_t(Font.Escapement));
    PutU32(body, std::uint32_t(Font.Escapement));
    PutU32(body, (Font.Style & FontStyle::Bold) ? 700 : 400);
    body.append(char((Font.Style & FontStyle::Italic) ? 1 : 0));
    body.append(char((Font.Style & FontStyle::Underline) ? 1 : 0));
    body.append(char((Font.Style & FontStyle::StrikeOut) ? 1 : 0));
    body.append(char(Font.Charset & 0xFF));
    body.append(char(0));
    body.append(char(0));
    body.append(char(3)); // NONANTIALIASED_QUALITY, as the canvas draws
    body.append(char(0));
    // At most 31 characters, so the 32-slot field always ends in a zero: a 40-character name keeps
    // 31 characters and a terminator, and the reader stops at that zero.
    const QString face = Font.Name.left(31);
    for (int i = 0; i < 32; ++i) {
        const char16_t c = i < face.size() ? face[i].unicode() : 0;
        body.append(char(c & 0xFF));
        body.append(char(c >> 8));
    }
    Select(3, body, 0, body);
}

void TEmfBackend::UseTextColor(TColor Color)
{
    const TColor c = Resolved(Color);
    // Written only when the colour changes, so consecutive text runs in one colour share one
    // record.
    if (c == m_state.TextColor)
        return;
    Simple(Emr::SetTextColor, {std::int32_t(c)});
    m_state.TextColor = c;
}

// Text and the gaps of dashed pens get the brush colour while it is solid.
void TEmfBackend::UseBackground(const TBrush& Brush)
{
    // Any brush style other than solid, clear and hatched ones alike, gives a transparent
    // background.
    const int mode = Brush.Style == bsSolid ? int(BkOpaque) : int(BkTransparent);
    if (mode != m_state.BkMode) {
        Simple(Emr::SetBkMode, {mode});
        m_state.BkMode = mode;
    }
    if (mode == int(BkOpaque)) {
        const TColor c = Resolved(Brush.Color);
        if (c != m_state.BkColor) {
            Simple(Emr::SetBkColor, {std::int32_t(c)});
            m_state.BkColor = c;
        }
    }
}

void TEmfBackend::Shape(const TCanvas& C)
{
    UsePen(C.Pen);
    UseBrush(C.Brush);
    UseBackground(C.Brush);
}

void TEmfBackend::LineTo(const TCanvas& C, TPoint From, TPoint To)
{
    // The background is set for lines too, so the gaps of dashed pens take the brush colour.
    UsePen(C.Pen);
    UseBackground(C.Brush);
    // The start point is written every time, because the backend receives both ends and keeps no
    // pen position of its own.
    Simple(Emr::MoveToEx, {From.X, From.Y});
    Simple(Emr::LineTo, {To.X, To.Y});
}

void TEmfBackend::Points(std::uint32_t Type16, std::uint32_t Type32, std::span<const TPoint> Pts)
{
    const bool small = Fits16(Pts);
    // The bounds are the inclusive minimum and maximum of all the points.
    TRect b{Pts[0].X, Pts[0].Y, Pts[0].X, Pts[0].Y};
    for (const TPoint& p : Pts)
        b = TRect{std::min(b.Left, p.X), std::min(b.Top, p.Y), std::max(b.Right, p.X),
                  std::max(b.Bottom, p.Y)};
    Begin(small ? Type16 : Type32);
    Rect(b);
    U32(std::uint32_t(Pts.size()));
    for (const TPoint& p : Pts) {
        if (small) {
            // X goes into the low half of one word and Y into the high half: (-1, 2) becomes
            // 0x0002FFFF.
            U32(std::uint32_t(std::uint16_t(std::int16_t(p.X))) |
                (std::uint32_t(std::uint16_t(std::int16_t(p.Y))) << 16));
        } else {
            I32(p.X);
            I32(p.Y);
        }
    }
    End();
}

void TEmfBackend::Polyline(const TCanvas& C, std::span<const TPoint> Pts)
{
    UsePen(C.Pen);
    UseBackground(C.Brush);
    Points(Emr::Polyline16, Emr::Polyline, Pts);
}

void TEmfBackend::Polygon(const TCanvas& C, std::span<const TPoint> Pts)
{
    Shape(C);
    Points(Emr::Polygon16, Emr::Polygon, Pts);
}

void TEmfBackend::Rectangle(const TCanvas& C, const TRect& R)
{
    Shape(C);
    Begin(Emr::Rectangle);
    Rect(R);
    End();
}

void TEmfBackend::Ellipse(const TCanvas& C, const TRect& R)
{
    Shape(C);
    Begin(Emr::Ellipse);
    Rect(R);
    End();
}

void TEmfBackend::Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End_)
{
    Shape(C);
    Begin(Emr::Chord);
    Rect(R);
    I32(Start.X);
    I32(Start.Y);
    I32(End_.X);
    I32(End_.Y);
    End();
}

void TEmfBackend::FillRect(const TCanvas& C, const TRect& R)
{
    // Clear brushes and empty or inverted rectangles write nothing.
    if (C.Brush.Style == bsClear || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    // Without the null pen, the last selected pen would outline the fill.
    UseNoPen();
    UseBrush(C.Brush);
    UseBackground(C.Brush);
    // Without a pen a rectangle loses its last column and row.
    Begin(Emr::Rectangle);
    Rect(TRect{R.Left, R.Top, R.Right + 1, R.Bottom + 1});
    End();
}

void TEmfBackend::FrameRect(const TCanvas& C, const TRect& R)
{
    if (C.Brush.Style == bsClear || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    // Four one-pixel fills in the brush colour: top row, bottom row, left column, right column.
    FillRect(C, TRect{R.Left, R.Top, R.Right, R.Top + 1});
    FillRect(C, TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom});
    FillRect(C, TRect{R.Left, R.Top, R.Left + 1, R.Bottom});
    FillRect(C, TRect{R.Right - 1, R.Top, R.Right, R.Bottom});
}

void TEmfBackend::DrawFocusRect(const TCanvas&, const TRect&) { }

void TEmfBackend::TextRun(const TCanvas& C, int X, int Y, const QString& Text, const TRect* Clip)
{
    if (Text.isEmpty())
        return;
    UseFont(C.Font);
    UseTextColor(C.Font.Color);
    UseBackground(C.Brush);
    const TSize ext = TextExtent(C.Font, Text);
    Begin(Emr::ExtTextOutW);
    // The bounds are inclusive, so one is taken off the extent.
    Rect(TRect{X, Y, X + ext.cx - 1, Y + ext.cy - 1});
    U32(1); // GM_COMPATIBLE
    U32(0);
    U32(0);
    I32(X);
    I32(Y);
    const std::uint32_t n = std::uint32_t(Text.size());
    // The record's fixed part ends at byte 76, where the UTF-16 text starts; the advance table
    // follows at the next word boundary: for 3 characters offDx = 76 + 8 = 84.
    const std::uint32_t offString = 76;
    const std::uint32_t offDx = offString + ((n * 2 + 3) / 4) * 4;
    U32(n);
    U32(offString);
    U32(Clip ? EtoClipped : 0);
    Rect(Clip ? *Clip : TRect{});
    U32(offDx);
    for (QChar c : Text) {
        m_data.append(char(c.unicode() & 0xFF));
        m_data.append(char(c.unicode() >> 8));
    }
    // Padding is counted from the record's start, so it brings the advance table exactly to offDx.
    while ((m_data.size() - m_recordStart) % 4)
        m_data.append('\0');
    // Advances for viewers that place each character themselves.
    int before = 0;
    // Each advance is the width of the first i + 1 characters less that of the first i, so
    // rounding does not pile up: the advances always add up to the whole string's extent.
    for (std::uint32_t i = 0; i < n; ++i) {
        const int upTo = TextExtent(C.Font, Text.left(i + 1)).cx;
        I32(upTo - before);
        before = upTo;
    }
    End();
}

void TEmfBackend::TextOut(const TCanvas& C, int X, int Y, const QString& Text)
{
    TextRun(C, X, Y, Text, nullptr);
}

int TEmfBackend::DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags)
{
    // The shared layout routine wraps and aligns the text with this backend's measurements; each
    // resulting line becomes its own text record.
    const TTextLayout layout = LayoutDrawText(*this, C.Font, Text, R, Flags);
    const bool tabSize = (Flags & DT_TABSTOP) != 0;
    // With DT_TABSTOP set, DT_CALCRECT does not end the call early: the lines are drawn and
    // clipped to R.
    if (!tabSize && (Flags & DT_CALCRECT)) {
        R = layout.Bounds;
        return layout.Result;
    }
    const bool clip = tabSize || !(Flags & DT_NOCLIP);
    for (const TTextLine& line : layout.Lines)
        TextRun(C, line.X, line.Y, line.Text, clip ? &R : nullptr);
    return layout.Result;
}

TSize TEmfBackend::TextExtent(const TFont& Font, const QString& Text)
{
    // Text is measured by a QPainter on a 1x1 image, so widths do not depend on any screen.
    return m_measure->TextExtent(Font, Text);
}

TColor TEmfBackend::GetPixel(const TCanvas&, int, int)
{
    // A recording holds no pixels to read.
    return CLR_INVALID;
}

void TEmfBackend::SetPixel(const TCanvas&, int X, int Y, TColor Color)
{
    Simple(Emr::SetPixelV, {X, Y, std::int32_t(Resolved(Color))});
}

void TEmfBackend::SetClipRect(const TRect* R)
{
    // A clip is replaced by going back to the state before it.
    if (m_clip) {
        Simple(Emr::RestoreDC, {-1});
        // Restoring the saved state also brings back the earlier object selections, so m_state
        // follows; Collect can then delete objects that only the clipped stretch used.
        m_state = m_saved.back();
        m_saved.pop_back();
        m_clip.reset();
        Collect();
    }
    if (!R)
        return;
    // Each clip is a save followed by one intersection, so a single restore undoes it.
    Simple(Emr::SaveDC, {});
    m_saved.push_back(m_state);
    Begin(Emr::IntersectClipRect);
    Rect(*R);
    End();
    m_clip = *R;
}

TRect TEmfBackend::ClipBox()
{
    // Without a clip, the whole picture.
    return m_clip ? *m_clip : TRect{0, 0, m_width, m_height};
}

void TEmfBackend::StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& Graphic)
{
    // Only metafile pictures are carried over; any other graphic is dropped.
    const auto* picture = dynamic_cast<const TMetafile*>(&Graphic);
    if (!picture)
        return;
    // The picture's records come back as calls on this backend through the forwarding canvas, so
    // they are recorded like any others and m_state still follows each change.
    TCanvas inner(std::make_unique<TForwardBackend>(*this), C.Font.PixelsPerInch);
    picture->Play(inner, R, m_clip);
}

QByteArray TEmfBackend::Finish()
{
    // A second call returns the same bytes.
    if (m_finished)
        return m_data;
    // Open saves are closed, so the file ends in the state it began with.
    while (!m_saved.empty()) {
        Simple(Emr::RestoreDC, {-1});
        m_state = m_saved.back();
        m_saved.pop_back();
    }
    m_clip.reset();
    // The last value equals the end record's own 20 bytes.
    Simple(Emr::Eof, {0, 16, 20});
    m_finished = true;

    const TSize dev = ReferencePixels(m_ppi);
    // The frame is in hundredths of a millimetre and inclusive: at 96 ppi a 480-px width gives 480
    // * 508 * 100 / 1920 = 12700, less 1 = 12699.
    auto frame = [&](int px, int devPx, int mm) {
        return std::max(0, RoundInt(double(px) * mm * 100 / devPx) - 1);
    };
    const TRect frameRect = m_frame ? *m_frame
                                    : TRect{0, 0, frame(m_width, dev.cx, ReferenceMillimeters.cx),
                                            frame(m_height, dev.cy, ReferenceMillimeters.cy)};
    QByteArray h;
    PutU32(h, Emr::Header);
    PutU32(h, HeaderSize);
    // The bounds are inclusive pixel coordinates.
    for (int v : {0, 0, std::max(0, m_width - 1), std::max(0, m_height - 1)})
        PutU32(h, std::uint32_t(v));
    for (int v : {frameRect.Left, frameRect.Top, frameRect.Right, frameRect.Bottom})
        PutU32(h, std::uint32_t(v));
    PutU32(h, Emr::Signature);
    PutU32(h, 0x10000);
    // The total includes the header, since m_data has held its reserved bytes from the start.
    PutU32(h, std::uint32_t(m_data.size()));
    PutU32(h, m_records);
    PutU32(h, m_handles & 0xFFFF); // and the reserved word 0
    PutU32(h, 0); // no description
    PutU32(h, 0);
    PutU32(h, 0); // no palette
    for (int v : {dev.cx, dev.cy, ReferenceMillimeters.cx, ReferenceMillimeters.cy})
        PutU32(h, std::uint32_t(v));
    PutU32(h, 0); // no pixel format
    PutU32(h, 0);
    PutU32(h, 0); // no OpenGL
    PutU32(h, std::uint32_t(ReferenceMillimeters.cx * 1000));
    PutU32(h, std::uint32_t(ReferenceMillimeters.cy * 1000));
    // The finished header takes the place of the zeroes reserved in the constructor.
    m_data.replace(0, HeaderSize, h);
    return m_data;
}

TMetafileCanvas::TMetafileCanvas(int Width, int Height, int PixelsPerInch)
    : TCanvas(std::make_unique<TEmfBackend>(Width, Height, PixelsPerInch), 0)
{
}

// ---- reader ---------------------------------------------------------------------------

namespace {

// Reads little-endian words at byte offsets; the caller must have checked the offset lies inside
// the bytes.
struct TChecker {
    const QByteArray& Bytes;
    const char* Data() const { return Bytes.constData(); }
    std::uint32_t U(std::uint32_t at) const { return GetU32(Data() + at); }
    std::int32_t I(std::uint32_t at) const { return std::int32_t(U(at)); }
    [[noreturn]] static void Fail(const char* what) { throw EMetafileError(what); }
};

// The exact size of every record kind whose size never varies; 0 marks kinds that are checked by
// their own rules or rejected. The 12-byte kinds, for instance, are the 8-byte record head plus
// one word.
std::uint32_t FixedSize(std::uint32_t type)
{
    switch (type) {
    case Emr::SaveDC:
        return 8;
    case Emr::SetMapMode:
    case Emr::SetBkMode:
    case Emr::SetTextColor:
    case Emr::SetBkColor:
    case Emr::RestoreDC:
    case Emr::SelectObject:
    case Emr::DeleteObject:
        return 12;
    case Emr::MoveToEx:
    case Emr::LineTo:
        return 16;
    case Emr::SetPixelV:
    case Emr::Eof:
        return 20;
    case Emr::IntersectClipRect:
    case Emr::Ellipse:
    case Emr::Rectangle:
    case Emr::CreateBrushIndirect:
        return 24;
    case Emr::CreatePen:
        return 28;
    case Emr::Chord:
        return 40;
    default:
        return 0;
    }
}

} // namespace

TMetafile::TMetafile() : TGraphic(0, 0) { }

TMetafile::TMetafile(const QByteArray& Bytes) : TGraphic(0, 0), m_bytes(Bytes)
{
    const TChecker c{m_bytes};
    // A size beyond the signed 32-bit limit makes total differ from the real size, so the check
    // below rejects it.
    const std::uint32_t total = std::uint32_t(std::min<qsizetype>(m_bytes.size(), 0x7FFFFFFF));
    // 88 bytes cover every header field read below, the last at offset 84.
    if (m_bytes.size() < 88 || qsizetype(total) != m_bytes.size())
        c.Fail("the file is too short for a metafile");
    if (c.U(0) != Emr::Header)
        c.Fail("the file does not begin with a metafile header");
    if (c.U(40) != Emr::Signature)
        c.Fail("the metafile signature is missing");
    m_header.Bounds = TRect{c.I(8), c.I(12), c.I(16), c.I(20)};
    m_header.Frame = TRect{c.I(24), c.I(28), c.I(32), c.I(36)};
    m_header.Bytes = c.U(48);
    m_header.Records = c.U(52);
    m_header.Handles = std::uint16_t(c.U(56) & 0xFFFF);
    m_header.Device = TSize{c.I(72), c.I(76)};
    m_header.Millimeters = TSize{c.I(80), c.I(84)};
    if (m_header.Bytes != total)
        c.Fail("the metafile's size is not the file's");
    if (m_header.Handles == 0)
        c.Fail("the metafile has no handle table");

    // Starts at offset 0, so the header is read again as record 0 and checked like the rest.
    std::uint32_t at = 0;
    while (at < total) {
        if (total - at < 8)
            c.Fail("a record is cut off");
        const std::uint32_t type = c.U(at), size = c.U(at + 4);
        // Each size is checked before any field is read, so every later read stays inside its
        // record.
        if (size < 8 || size % 4 || size > total - at)
            c.Fail("a record's size does not fit the file");
        // Exactly the first record, and no other, must be the header.
        if (m_records.empty() != (type == Emr::Header))
            c.Fail("the header is not the first record alone");
        if (m_records.size() >= m_header.Records)
            c.Fail("more records than the header counts");
        const std::uint32_t fixed = FixedSize(type);
        // A stock handle, accepted only where stock is true, must be at most 19 once the flag is
        // taken off; any other handle must index the table, 1 to Handles - 1, since slot 0 is the
        // metafile itself.
        auto handle = [&](std::uint32_t h, bool stock) {
            if (stock && (h & Emr::StockObject))
                return (h & ~Emr::StockObject) <= 19;
            return h >= 1 && h < m_header.Handles;
        };
        bool ok = true;
        switch (type) {
        case Emr::Header: {
            ok = size >= 88;
            const std::uint32_t n = c.U(at + 60), off = c.U(at + 64);
            // The description's character count and offset must place the whole string inside the
            // header record.
            if (ok && n)
                ok = off >= 88 && off <= size && n <= (size - off) / 2;
            break;
        }
        case Emr::Polygon16:
        case Emr::Polyline16:
        case Emr::Polygon:
        case Emr::Polyline: {
            const std::uint32_t each = (type == Emr::Polygon16 || type == Emr::Polyline16) ? 4 : 8;
            // The point count must match the size exactly: a Polyline16 with 3 points is 28 + 3 *
            // 4 = 40 bytes.
            ok = size >= 28 && c.U(at + 24) == (size - 28) / each && (size - 28) % each == 0;
            break;
        }
        case Emr::ExtCreatePen: {
            // The fields at 16 and 24 are those the writer leaves zero for no bitmap, and the
            // style-entry count at 48 must fit in the bytes after 52.
            ok = size >= 52 && handle(c.U(at + 8), false) && c.U(at + 16) == 0 && c.U(at + 24) == 0;
            if (ok)
                ok = c.U(at + 48) <= (size - 52) / 4;
            break;
        }
        case Emr::ExtCreateFontIndirectW:
            ok = size >= 12 + LogFontSize && handle(c.U(at + 8), false);
            break;
        case Emr::ExtTextOutW: {
            ok = size >= 76;
            if (!ok)
                break;
            const std::uint32_t n = c.U(at + 44), offString = c.U(at + 48), offDx = c.U(at + 72);
            // Both the string and the advance table must lie entirely inside the record.
            ok = offString >= 76 && offString <= size && n <= (size - offString) / 2;
            if (ok && offDx)
                ok = offDx >= 76 && offDx <= size && n <= (size - offDx) / 4;
            break;
        }
        default:
            if (!fixed)
                c.Fail("the metafile holds a record of an unknown kind");
            ok = size == fixed;
            if (ok && (type == Emr::CreatePen || type == Emr::CreateBrushIndirect))
                ok = handle(c.U(at + 8), false);
            if (ok && (type == Emr::SelectObject || type == Emr::DeleteObject))
                ok = handle(c.U(at + 8), type == Emr::SelectObject);
            break;
        }
        if (!ok)
            c.Fail("a record does not fit its bytes or names a handle beyond the table");
        m_records.push_back({type, at, size});
        at += size;
        // Reading stops at the first end record; any bytes left after it fail the check below.
        if (type == Emr::Eof)
            break;
    }
    if (m_records.empty() || m_records.back().Type != Emr::Eof || at != total)
        c.Fail("the metafile does not end with its end-of-file record");
    if (m_records.size() != m_header.Records)
        c.Fail("the header counts other records than the file holds");

    const TSize& d = m_header.Device;
    const TSize& mm = m_header.Millimeters;
    if (d.cx <= 0 || d.cy <= 0 || mm.cx <= 0 || mm.cy <= 0)
        c.Fail("the metafile names no reference device");
    const double fw = double(m_header.Frame.Right) - m_header.Frame.Left + 1;
    const double fh = double(m_header.Frame.Bottom) - m_header.Frame.Top + 1;
    // The frame's extent in device pixels: a frame 0..12699 with 1920 px per 508 mm gives 12700 *
    // 1920 / 50800 = 480.
    m_deviceSize = TSize{RoundInt(fw * d.cx / (mm.cx * 100.0)), RoundInt(fh * d.cy / (mm.cy * 100.0))};
    if (m_deviceSize.cx <= 0 || m_deviceSize.cy <= 0)
        c.Fail("the metafile's frame is empty");
    // The same frame at 96 dpi: 12700 * 96 / 2540 = 480.
    SetSize(std::max(1, RoundInt(fw * 96 / 2540)), std::max(1, RoundInt(fh * 96 / 2540)));
}

void TMetafile::Paint(QPainter& Painter, const QRect& Target) const
{
    TPainterCanvas canvas(Painter);
    std::optional<TRect> outer;
    // The painter's clip becomes the outer clip that Play goes back to after each restore and at
    // the end.
    if (Painter.hasClipping()) {
        const QRect b = Painter.clipBoundingRect().toAlignedRect();
        outer = TRect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    }
    Play(canvas,
         TRect{Target.left(), Target.top(), Target.left() + Target.width(), Target.top() + Target.height()},
         outer);
}

void TMetafile::Play(TCanvas& Canvas, const TRect& Target, const std::optional<TRect>& OuterClip) const
{
    if (m_records.empty())
        return;
    const TChecker c{m_bytes};
    // Target pixels per device pixel: a 960-wide target for a 480-wide device gives 2.
    const double sx = double(Target.Right - Target.Left) / m_deviceSize.cx;
    const double sy = double(Target.Bottom - Target.Top) / m_deviceSize.cy;
    // The frame's top-left corner in device pixels is subtracted from every coordinate, so that
    // corner lands on the target's corner: with frame left 0 and sx 2, x = 100 maps to Target.Left
    // + 200.
    const double ox = m_header.Frame.Left * double(m_header.Device.cx) / (m_header.Millimeters.cx * 100.0);
    const double oy = m_header.Frame.Top * double(m_header.Device.cy) / (m_header.Millimeters.cy * 100.0);
    const int ox0 = RoundInt(ox), oy0 = RoundInt(oy);
    // A damaged record's coordinates may lie anywhere: added and rounded
    // as doubles, the point saturates at the integer limits.
    auto X = [&](std::int32_t x) { return RoundInt(Target.Left + (double(x) - ox0) * sx); };
    auto Y = [&](std::int32_t y) { return RoundInt(Target.Top + (double(y) - oy0) * sy); };
    auto P = [&](std::uint32_t at) { return TPoint{X(c.I(at)), Y(c.I(at + 4))}; };
    auto R = [&](std::uint32_t at) {
        return TRect{X(c.I(at)), Y(c.I(at + 4)), X(c.I(at + 8)), Y(c.I(at + 12))};
    };

    struct TObject {
        int Kind = 0; // 0 none, 1 pen, 2 brush, 3 font
        TPen Pen;
        TBrush Brush;
        TFont Font;
    };
    struct TState {
        TPen Pen;
        TBrush Brush;
        TFont Font;
        TColor TextColor = 0;
        bool Opaque = true;
        TColor BkColor = clWhite;
        TPoint Pos;
        std::optional<TRect> Clip;
    };
    // One entry per table slot; the constructor has already checked that every handle a record
    // names falls inside it.
    std::vector<TObject> objects(m_header.Handles);
    TState s;
    s.Pen = TPen{};
    s.Brush = TBrush{};
    s.Font = TFont{};
    s.Font.PixelsPerInch = Canvas.Font.PixelsPerInch;
    s.Font.SetSize(8);
    s.Clip = OuterClip;
    std::vector<TState> saved;

    // The caller's tools are kept here and put back after the last record.
    const TPen keepPen = Canvas.Pen;
    const TBrush keepBrush = Canvas.Brush;
    const TFont keepFont = Canvas.Font;
    const TPoint keepPos = Canvas.PenPos();

    auto applyClip = [&] {
        if (s.Clip)
            Canvas.SetClipRect(*s.Clip);
        else
            Canvas.RemoveClip();
    };
    auto shape = [&] {
        Canvas.Pen = s.Pen;
        Canvas.Brush = s.Brush;
    };
    // Lines fill nothing: the gaps of their dashes take the background.
    auto stroke = [&] {
        Canvas.Pen = s.Pen;
        Canvas.Brush = TBrush{s.BkColor, s.Opaque ? bsSolid : bsClear};
    };
    // The mean of both scales, at least 1: width 3 at sx = sy = 2 becomes 6.
    auto scaledWidth = [&](int w) { return std::max(1, RoundInt(w * (sx + sy) / 2)); };
    std::vector<TPoint> pts;
    auto readPoints = [&](const TEmfRecord& r, bool small) {
        // The count was checked against the record's size in the constructor.
        const std::uint32_t n = c.U(r.Offset + 24);
        pts.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (small) {
                const std::uint32_t v = c.U(r.Offset + 28 + 4 * i);
                pts[i] = TPoint{X(std::int16_t(v & 0xFFFF)), Y(std::int16_t(v >> 16))};
            } else {
                pts[i] = P(r.Offset + 28 + 8 * i);
            }
        }
    };
    auto select = [&](std::uint32_t h) {
        if (h & Emr::StockObject) {
            // Stock numbers 0 to 8 map to fixed brushes and pens, and 10 to 17 to an 8-point
            // default font; any other stock number changes nothing.
            switch (h & ~Emr::StockObject) {
            case 0:
                s.Brush = TBrush{clWhite, bsSolid};
                break;
            case 1:
                s.Brush = TBrush{clSilver, bsSolid};
                break;
            case 2:
                s.Brush = TBrush{clGray, bsSolid};
                break;
            case 3:
                s.Brush = TBrush{0x404040, bsSolid};
                break;
            case 4:
                s.Brush = TBrush{clBlack, bsSolid};
                break;
            case 5:
                s.Brush = TBrush{clWhite, bsClear};
                break;
            case 6:
                s.Pen = TPen{clWhite, 1, psSolid};
                break;
            case 7:
                s.Pen = TPen{clBlack, 1, psSolid};
                break;
            case 8:
                s.Pen = TPen{clBlack, 1, psClear};
                break;
            default:
                if ((h & ~Emr::StockObject) >= 10 && (h & ~Emr::StockObject) <= 17) {
                    TFont f;
                    f.PixelsPerInch = Canvas.Font.PixelsPerInch;
                    f.SetSize(8);
                    s.Font = f;
                }
                break;
            }
            return;
        }
        // A slot that was never created or has been deleted has Kind 0 and changes nothing.
        const TObject& o = objects[h];
        if (o.Kind == 1)
            s.Pen = o.Pen;
        else if (o.Kind == 2)
            s.Brush = o.Brush;
        else if (o.Kind == 3)
            s.Font = o.Font;
    };

    for (const TEmfRecord& r : m_records) {
        const std::uint32_t a = r.Offset;
        switch (r.Type) {
        case Emr::SetBkMode:
            s.Opaque = c.U(a + 8) == BkOpaque;
            break;
        case Emr::SetTextColor:
            s.TextColor = c.U(a + 8) & 0xFFFFFF;
            break;
        case Emr::SetBkColor:
            s.BkColor = c.U(a + 8) & 0xFFFFFF;
            break;
        case Emr::MoveToEx:
            s.Pos = P(a + 8);
            break;
        case Emr::LineTo: {
            stroke();
            // The pen position is set from the tracked s.Pos each time, since other canvas calls
            // may have moved it.
            Canvas.SetPenPos(s.Pos);
            const TPoint to = P(a + 8);
            Canvas.LineTo(to.X, to.Y);
            s.Pos = to;
            break;
        }
        case Emr::SetPixelV: {
            const TPoint p = P(a + 8);
            Canvas.SetPixel(p.X, p.Y, c.U(a + 16) & 0xFFFFFF);
            break;
        }
        case Emr::SaveDC:
            saved.push_back(s);
            break;
        case Emr::RestoreDC: {
            const std::int32_t n = c.I(a + 8);
            // A negative n counts back from the latest save, a positive one is 1-based from the
            // oldest: with 3 saves, -1 gives keep 2 and 1 gives keep 0. Either way, the states
            // from keep onward are dropped. Out-of-range values are ignored.
            const qsizetype keep = n < 0 ? qsizetype(saved.size()) + n : qsizetype(n) - 1;
            if (n == 0 || keep < 0 || keep >= qsizetype(saved.size()))
                break;
            s = saved[size_t(keep)];
            saved.resize(size_t(keep));
            applyClip();
            break;
        }
        case Emr::IntersectClipRect: {
            const TRect clip = R(a + 8);
            // Each new clip narrows the one in force, as the writer's save-then-intersect expects.
            s.Clip = s.Clip ? IntersectRect(*s.Clip, clip) : clip;
            applyClip();
            break;
        }
        case Emr::CreatePen: {
            TObject& o = objects[c.U(a + 8)];
            const std::uint32_t style = c.U(a + 12);
            o = TObject{};
            o.Kind = 1;
            // Short-form pens are at most 1 pixel wide whatever the picture's scale, and styles
            // above 6 fall back to style 0.
            o.Pen = TPen{c.U(a + 24) & 0xFFFFFF, std::clamp(c.I(a + 16), 0, 1),
                         TPenStyle(style <= 6 ? style : 0)};
            break;
        }
        case Emr::ExtCreatePen: {
            TObject& o = objects[c.U(a + 8)];
            const std::uint32_t style = c.U(a + 28) & 0xF;
            const bool geometric = (c.U(a + 28) & PsGeometric) != 0;
            // Capped at 10000 before scaling; only geometric pens grow with the picture, others
            // stay at most 1 pixel.
            const int width = int(std::min<std::uint32_t>(c.U(a + 32), 10000));
            o = TObject{};
            o.Kind = 1;
            o.Pen = TPen{c.U(a + 40) & 0xFFFFFF, geometric ? scaledWidth(width) : std::min(width, 1),
                         TPenStyle(style <= 6 ? style : 0)};
            if (c.U(a + 36) == 1) // a hollow brush draws nothing
                o.Pen.Style = psClear;
            break;
        }
        case Emr::CreateBrushIndirect: {
            TObject& o = objects[c.U(a + 8)];
            const std::uint32_t style = c.U(a + 12), hatch = c.U(a + 20);
            o = TObject{};
            o.Kind = 2;
            o.Brush.Color = c.U(a + 16) & 0xFFFFFF;
            // Style 1 is clear, style 2 with hatch 0 to 5 maps back to bsHorizontal + hatch, and
            // anything else is solid.
            o.Brush.Style = style == 1                 ? bsClear
                            : style == 2 && hatch <= 5 ? TBrushStyle(bsHorizontal + hatch)
                                                       : bsSolid;
            break;
        }
        case Emr::ExtCreateFontIndirectW: {
            TObject& o = objects[c.U(a + 8)];
            const std::uint32_t f = a + 12;
            o = TObject{};
            o.Kind = 3;
            o.Font.PixelsPerInch = Canvas.Font.PixelsPerInch;
            // Clamped, then scaled by the vertical scale; a nonzero height that rounds to 0 keeps
            // its sign as -1 or 1 so it does not become 0.
            const std::int32_t h = std::clamp(c.I(f), -10000, 10000);
            int scaled = RoundInt(h * sy);
            if (scaled == 0 && h != 0)
                scaled = h < 0 ? -1 : 1;
            o.Font.SetHeight(scaled);
            // A weight of 600 or more counts as bold.
            o.Font.Escapement = int(c.I(f + 8) % 3600);
            TFontStyles st = 0;
            if (c.I(f + 16) >= 600)
                st |= FontStyle::Bold;
            if (m_bytes[f + 20])
                st |= FontStyle::Italic;
            if (m_bytes[f + 21])
                st |= FontStyle::Underline;
            if (m_bytes[f + 22])
                st |= FontStyle::StrikeOut;
            o.Font.Style = st;
            o.Font.Charset = std::uint8_t(m_bytes[f + 23]);
            QString face;
            // At most 32 characters, stopping at the first zero.
            for (int i = 0; i < 32; ++i) {
                const char16_t ch = char16_t(std::uint8_t(m_bytes[f + 28 + 2 * i]) |
                                             (std::uint8_t(m_bytes[f + 29 + 2 * i]) << 8));
                if (!ch)
                    break;
                face += QChar(ch);
            }
            o.Font.Name = face;
            break;
        }
        case Emr::SelectObject:
            select(c.U(a + 8));
            break;
        case Emr::DeleteObject:
            // The slot is emptied, so a later selection of the same handle changes nothing until
            // it is created again.
            objects[c.U(a + 8)] = TObject{};
            break;
        case Emr::Rectangle:
            shape();
            Canvas.Rectangle(R(a + 8));
            break;
        case Emr::Ellipse:
            shape();
            Canvas.Ellipse(R(a + 8));
            break;
        case Emr::Chord: {
            shape();
            const TRect b = R(a + 8);
            const TPoint p1 = P(a + 24), p2 = P(a + 32);
            Canvas.Chord(b.Left, b.Top, b.Right, b.Bottom, p1.X, p1.Y, p2.X, p2.Y);
            break;
        }
        case Emr::Polygon16:
        case Emr::Polygon:
            readPoints(r, r.Type == Emr::Polygon16);
            shape();
            Canvas.Polygon(pts);
            break;
        case Emr::Polyline16:
        case Emr::Polyline:
            readPoints(r, r.Type == Emr::Polyline16);
            stroke();
            Canvas.Polyline(pts);
            break;
        case Emr::ExtTextOutW: {
            const std::uint32_t n = c.U(a + 44), off = c.U(a + 48), options = c.U(a + 52);
            // The string's count and offset were checked against the record's size in the
            // constructor.
            QString text(qsizetype(n), Qt::Uninitialized);
            for (std::uint32_t i = 0; i < n; ++i)
                text[i] = QChar(char16_t(std::uint8_t(m_bytes[a + off + 2 * i]) |
                                         (std::uint8_t(m_bytes[a + off + 2 * i + 1]) << 8)));
            const TPoint at = P(a + 36);
            const TRect box = R(a + 56);
            Canvas.Font = s.Font;
            Canvas.Font.Color = s.TextColor;
            Canvas.Brush = TBrush{s.BkColor, s.Opaque ? bsSolid : bsClear};
            // An opaque box is filled with the background brush before the text goes over it.
            if (options & EtoOpaque)
                Canvas.FillRect(box);
            if (options & EtoClipped) {
                // The clip is narrowed to the box for this text alone, then applyClip puts back
                // the clip the records set.
                Canvas.SetClipRect(s.Clip ? IntersectRect(*s.Clip, box) : box);
                Canvas.TextOut(at.X, at.Y, text);
                applyClip();
            } else {
                Canvas.TextOut(at.X, at.Y, text);
            }
            break;
        }
        default: // header, map mode, end of file
            break;
        }
    }
    // The outer clip and the caller's tools and pen position are restored, so nested clips and
    // selections do not leak out of the picture.
    s.Clip = OuterClip;
    applyClip();
    Canvas.Pen = keepPen;
    Canvas.Brush = keepBrush;
    Canvas.Font = keepFont;
    Canvas.SetPenPos(keepPos);
}
