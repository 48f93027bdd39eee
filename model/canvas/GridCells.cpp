/*
 * Paints owner-drawn grid cells and fits their text, always through the TCanvas passed in, with
 * its current font and brush. DrawTextCell asks FitCellText what to show, DrawTabbedCellText
 * shortens each tab-separated piece with ElideText, and DrawHeaderCell frames its cell with
 * Frame3D. Frame3D and FillRectColor change pen or brush fields and leave them changed for the
 * caller.
 */
#include "model/canvas/GridCells.h"

#include <QStringList>

#include <algorithm>

namespace {

// Digits with their sign, separators, exponent and group spaces.
bool IsNumberText(const QString& Text)
{
    // Returns true only when every character is a digit or one of + - . , e E, space and no-break
    // space, and at least one digit occurs. "1 234,5" passes; "e" and the empty text do not.
    bool digit = false;
    for (const QChar c : Text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringView(u"+-.,eE \u00A0").contains(c))
            return false;
    }
    return digit;
}

} // namespace

QString FitCellText(TCanvas& Canvas, const QString& Text, int Width, bool& Cut)
{
    Cut = false;
    // A text containing a tab is returned whole with Cut false, even when it is too wide.
    if (Text.isEmpty() || Text.contains(u'\t') || Canvas.TextWidth(Text) <= Width)
        return Text;
    Cut = true;
    if (!IsNumberText(Text))
        return Text;
    // Marks are dropped from the end until they fit, so a very narrow cell gets an empty text.
    QString marks = QStringLiteral("###");
    while (!marks.isEmpty() && Canvas.TextWidth(marks) > Width)
        marks.chop(1);
    return marks;
}

void Frame3D(TCanvas& Canvas, const TRect& R, TColor Top, TColor Bottom)
{
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Color = Top;
    // Each Polyline leaves out its last point. The first stops short of (Right-1, Top), where the
    // second begins in Bottom; the second ends at Left-1 so the bottom row reaches Left,
    // overdrawing the first line's starting pixel.
    const TPoint topLeft[] = {{R.Left, R.Bottom - 1}, {R.Left, R.Top}, {R.Right - 1, R.Top}};
    Canvas.Polyline(topLeft);
    Canvas.Pen.Color = Bottom;
    const TPoint bottomRight[] = {
        {R.Right - 1, R.Top}, {R.Right - 1, R.Bottom - 1}, {R.Left - 1, R.Bottom - 1}};
    Canvas.Polyline(bottomRight);
}

void DrawHeaderCell(TCanvas& Canvas, const TRect& Rect, const QString& Text, bool Down)
{
    Canvas.FillRect(Rect);
    // Grown by one, so the frame's right and bottom lines fall on Rect.Right and Rect.Bottom, one
    // pixel beyond the filled area.
    TRect r{Rect.Left, Rect.Top, Rect.Right + 1, Rect.Bottom + 1};
    if (Down)
        Frame3D(Canvas, r, clBtnShadow, clBtnHighlight);
    else
        Frame3D(Canvas, r, clBtnHighlight, clBtnShadow);
    if (Text.isEmpty())
        return;
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    Canvas.DrawText(Text, r, DT_CENTER | DT_VCENTER);
}

void DrawTextCell(TCanvas& Canvas, const TRect& Rect, const QString& Text, bool Focused,
                  int Alignment)
{
    Canvas.FillRect(Rect);
    TRect r{Rect.Left + 2, Rect.Top + 1, Rect.Right - 2, Rect.Bottom - 1};
    // Right-aligned and centred text that overflows would lose its head
    // under the clip: a number would read as another one.
    bool cut = false;
    const QString shown = FitCellText(Canvas, Text, r.Right - r.Left, cut);
    // Cut text is drawn from the left whatever Alignment says; only Alignment's low two bits
    // become DT_CENTER or DT_RIGHT.
    const unsigned align = cut ? 0u : unsigned(Alignment) & 0x3u;
    if (!shown.isEmpty())
        Canvas.DrawText(shown, r, align | 0xC4u);
    // The focus rectangle spans Rect.Left+1 to Rect.Right-1 across and Top+1 to Bottom-1 down.
    r.Left -= 1;
    r.Right += 1;
    if (Focused)
        Canvas.DrawFocusRect(r);
}

void FillRectColor(TCanvas& Canvas, const TRect& Rect, TColor Color)
{
    Canvas.Brush.Color = Color;
    Canvas.FillRect(Rect);
}

QString ElideText(TCanvas& Canvas, const QString& Text, int Width)
{
    if (Canvas.TextWidth(Text) <= Width)
        return Text;
    // The longest head that leaves room for the ellipsis.
    const QString dots = QStringLiteral("\u2026");
    // Binary search for the longest head lo whose text plus the ellipsis fits, with zero taken as
    // fitting. mid rounds up so the loop still moves when lo is hi-1. Example: ten characters
    // fitting up to six try 5, 8, 6 and 7, ending at 6.
    qsizetype lo = 0, hi = Text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (Canvas.TextWidth(Text.left(mid) + dots) <= Width)
            lo = mid;
        else
            hi = mid - 1;
    }
    QString head = Text.left(lo);
    // Trailing spaces are dropped so the ellipsis follows the last visible character.
    while (head.endsWith(u' '))
        head.chop(1);
    return head + dots;
}

void DrawTabbedCellText(TCanvas& Canvas, const TRect& Rect, const QString& Text, int TabChars)
{
    const TRect r{Rect.Left + 2, Rect.Top + 1, Rect.Right - 2, Rect.Bottom - 1};
    const unsigned flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    // Kept at least 1 so the division below never divides by zero when TabChars or the width of
    // "x" is 0.
    const int tab = std::max(1, TabChars * Canvas.TextWidth(QStringLiteral("x")));
    const int blank = Canvas.TextWidth(QStringLiteral(" "));
    const QStringList parts = Text.split(u'\t');
    int x = 0; // from r.Left
    for (qsizetype i = 0; i < parts.size() && r.Left + x < r.Right; ++i) {
        if (i > 0) {
            const int end = x;
            // The next stop lies strictly after the previous piece. With tab 40 and blank 4, a
            // piece ending at 38 goes to 40, but that gap of 2 is under a blank, so it moves on to
            // 80; one ending at 40 also goes to 80. After an empty piece, as with two tabs in a
            // row, no gap is required.
            x = (end / tab + 1) * tab;
            if (!parts[i - 1].isEmpty() && x - end < blank)
                x += tab;
            if (r.Left + x >= r.Right)
                break;
        }
        const int room = r.Right - r.Left - x;
        const QString piece = ElideText(Canvas, parts[i], room);
        // Capped at room so x never passes the right edge, even when the ellipsis alone is wider.
        const int width = std::min(room, Canvas.TextWidth(piece));
        TRect at{r.Left + x, r.Top, r.Right, r.Bottom};
        Canvas.DrawText(piece, at, flags);
        x += width;
    }
}
