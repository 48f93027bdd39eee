/*
 * Records each drawing call of a canvas as a TRecordedCall holding the operation's name, its
 * integer arguments and a copy of the canvas's pen, brush and font, and turns the records into
 * text lines for tests. Add builds every record, and ToString prints only the state that kind of
 * call uses, as StateShown decides. Text is measured by a replaceable function, FixedTextMeasure
 * by default, and DrawText lays text out through LayoutDrawText with that measure so that
 * DT_CALCRECT still returns bounds. Pixels read back as CLR_INVALID, and the clip is only
 * remembered for ClipBox.
 */
#include "model/canvas/RecordingCanvas.h"

#include "model/base/Numbers.h"

#include <cmath>

namespace {

const char* PenStyleName(TPenStyle S)
{
    switch (S) {
    case psSolid: return "solid";
    case psDash: return "dash";
    case psDot: return "dot";
    case psDashDot: return "dashdot";
    case psDashDotDot: return "dashdotdot";
    case psClear: return "clear";
    case psInsideFrame: return "insideframe";
    }
    // Reached only for a value that matches none of the cases above.
    return "?";
}

const char* BrushStyleName(TBrushStyle S)
{
    switch (S) {
    case bsSolid: return "solid";
    case bsClear: return "clear";
    case bsHorizontal: return "horizontal";
    case bsVertical: return "vertical";
    case bsFDiagonal: return "fdiagonal";
    case bsBDiagonal: return "bdiagonal";
    case bsCross: return "cross";
    case bsDiagCross: return "diagcross";
    }
    return "?";
}

// Bit flags for which parts of the canvas state a call's log line shows.
enum : unsigned { kPen = 1, kBrush = 2, kFont = 4 };

// Any operation not named here, such as SetPixel, Clip, Draw or DrawFocusRect, gets 0, and its
// line shows no pen, brush or font.
unsigned StateShown(const QString& Op)
{
    if (Op == u"LineTo" || Op == u"Polyline")
        return kPen;
    if (Op == u"Polygon" || Op == u"Rectangle" || Op == u"Ellipse" || Op == u"Chord")
        return kPen | kBrush;
    if (Op == u"FillRect" || Op == u"FrameRect")
        return kBrush;
    if (Op == u"TextOut" || Op == u"DrawText")
        return kFont | kBrush;
    return 0;
}

std::vector<int> RectArgs(const TRect& R)
{
    return {R.Left, R.Top, R.Right, R.Bottom};
}

} // namespace

QString ColorText(TColor Color)
{
    // Pads to six hex digits, or to eight when the value is above 0xFFFFFF: 255 gives 0000FF, and
    // 0x1000000 gives 01000000.
    return QStringLiteral("%1").arg(Color, Color > 0xFFFFFF ? 8 : 6, 16, QLatin1Char('0')).toUpper();
}

QString TRecordedCall::ToString() const
{
    QStringList args;
    for (int a : Args)
        args << QString::number(a);
    QString s = Op + u'(' + args.join(u',') + u')';
    // The text is quoted for the calls that carry one; for Draw it holds the graphic's name.
    if (Op == u"TextOut" || Op == u"DrawText" || Op == u"Draw")
        s += QStringLiteral(" \"%1\"").arg(Text);
    if (Op == u"DrawText")
        s += QStringLiteral(" flags=%1").arg(Flags, 0, 16);
    // SetPixel keeps its colour in Flags, so the value is printed as a colour rather than as hex
    // flags.
    if (Op == u"SetPixel")
        s += QStringLiteral(" color=") + ColorText(Flags);
    const unsigned shown = StateShown(Op);
    if (shown & kFont)
        s += QStringLiteral(" font=%1/%2/%3/%4/%5")
                 .arg(Font.Name)
                 .arg(Font.Height())
                 .arg(ColorText(Font.Color))
                 .arg(Font.Style)
                 .arg(Font.Escapement);
    if (shown & kPen)
        s += QStringLiteral(" pen=%1/%2/%3")
                 .arg(ColorText(Pen.Color))
                 .arg(Pen.Width)
                 .arg(QLatin1String(PenStyleName(Pen.Style)));
    if (shown & kBrush)
        s += QStringLiteral(" brush=%1/%2")
                 .arg(ColorText(Brush.Color))
                 .arg(QLatin1String(BrushStyleName(Brush.Style)));
    return s;
}

TSize FixedTextMeasure(const TFont& Font, const QString& Text)
{
    // A damaged file's font may be of any height: the sizes saturate.
    double p = std::abs(double(Font.Height()));
    // Height 0 stands for 12 pixels, and a negative height counts by its magnitude. For example,
    // height -16 gives p = 16, a character width of floor(17/2) = 8 and a line height of 16 + 4 =
    // 20, so "abc" measures 24 by 20.
    if (p == 0)
        p = 12;
    return TSize{RoundInt(double(Text.size()) * std::floor((p + 1) / 2)), RoundInt(p + std::floor(p / 4))};
}

TRecordedCall& TRecordingBackend::Add(const TCanvas& C, const char* Op, std::vector<int> Args)
{
    // Each record copies the canvas's pen, brush and font as they are at the time of the call, so
    // later changes to the canvas leave it unchanged.
    TRecordedCall call;
    call.Op = QString::fromLatin1(Op);
    call.Args = std::move(Args);
    call.Pen = C.Pen;
    call.Brush = C.Brush;
    call.Font = C.Font;
    Calls.push_back(std::move(call));
    // The returned reference lets callers fill in Text or Flags; it is valid only until the next
    // push_back into Calls.
    return Calls.back();
}

void TRecordingBackend::LineTo(const TCanvas& C, TPoint From, TPoint To)
{
    Add(C, "LineTo", {From.X, From.Y, To.X, To.Y});
}

void TRecordingBackend::Polyline(const TCanvas& C, std::span<const TPoint> Points)
{
    std::vector<int> a;
    // Points are flattened into X, Y pairs in the order of the call.
    for (const TPoint& p : Points)
        a.insert(a.end(), {p.X, p.Y});
    Add(C, "Polyline", std::move(a));
}

void TRecordingBackend::Polygon(const TCanvas& C, std::span<const TPoint> Points)
{
    std::vector<int> a;
    for (const TPoint& p : Points)
        a.insert(a.end(), {p.X, p.Y});
    Add(C, "Polygon", std::move(a));
}

void TRecordingBackend::Rectangle(const TCanvas& C, const TRect& R)
{
    Add(C, "Rectangle", RectArgs(R));
}

void TRecordingBackend::Ellipse(const TCanvas& C, const TRect& R)
{
    Add(C, "Ellipse", RectArgs(R));
}

void TRecordingBackend::Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End)
{
    Add(C, "Chord", {R.Left, R.Top, R.Right, R.Bottom, Start.X, Start.Y, End.X, End.Y});
}

void TRecordingBackend::FillRect(const TCanvas& C, const TRect& R)
{
    Add(C, "FillRect", RectArgs(R));
}

void TRecordingBackend::FrameRect(const TCanvas& C, const TRect& R)
{
    Add(C, "FrameRect", RectArgs(R));
}

void TRecordingBackend::DrawFocusRect(const TCanvas& C, const TRect& R)
{
    Add(C, "DrawFocusRect", RectArgs(R));
}

void TRecordingBackend::TextOut(const TCanvas& C, int X, int Y, const QString& Text)
{
    Add(C, "TextOut", {X, Y}).Text = Text;
}

int TRecordingBackend::DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags)
{
    TRecordedCall& call = Add(C, "DrawText", RectArgs(R));
    call.Text = Text;
    call.Flags = Flags;
    const TTextLayout layout = LayoutDrawText(*this, C.Font, Text, R, Flags);
    // The bounds are written back only for DT_CALCRECT without DT_TABSTOP; the record keeps the
    // rectangle as it came in.
    if ((Flags & DT_CALCRECT) && !(Flags & DT_TABSTOP))
        R = layout.Bounds;
    return layout.Result;
}

TSize TRecordingBackend::TextExtent(const TFont& Font, const QString& Text)
{
    // Without a measure function, every extent is zero.
    return Measure ? Measure(Font, Text) : TSize{};
}

TColor TRecordingBackend::GetPixel(const TCanvas&, int, int)
{
    // Nothing is drawn, so there is no pixel to read.
    return CLR_INVALID;
}

void TRecordingBackend::SetPixel(const TCanvas& C, int X, int Y, TColor Color)
{
    Add(C, "SetPixel", {X, Y}).Flags = Color;
}

void TRecordingBackend::SetClipRect(const TRect* R)
{
    // A clip change is logged as a Clip entry; a null rectangle logs Clip() with no arguments and
    // lifts the clip.
    TRecordedCall call;
    call.Op = QStringLiteral("Clip");
    if (R) {
        call.Args = RectArgs(*R);
        m_clip = *R;
    }
    m_clipped = R != nullptr;
    Calls.push_back(std::move(call));
}

TRect TRecordingBackend::ClipBox()
{
    // Without a clip, Surface stands for the whole drawing area.
    return m_clipped ? m_clip : Surface;
}

void TRecordingBackend::StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& Graphic)
{
    // Only the graphic's name is recorded, not its pixels.
    Add(C, "Draw", RectArgs(R)).Text = Graphic.Name();
}

TRecordingCanvas::TRecordingCanvas() : TCanvas(std::make_unique<TRecordingBackend>(), 96)
{
}

QStringList TRecordingCanvas::Log()
{
    QStringList out;
    for (const TRecordedCall& c : Calls())
        out << c.ToString();
    return out;
}

std::vector<TRecordedCall> TRecordingCanvas::CallsOf(const QString& Op)
{
    // Copies of the matching records, in the order they were made.
    std::vector<TRecordedCall> out;
    for (const TRecordedCall& c : Calls())
        if (c.Op == Op)
            out.push_back(c);
    return out;
}
