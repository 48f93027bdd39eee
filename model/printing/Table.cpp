/*
 * Lays a table out on the preview's pages in cm. Column widths are fitted to the printable width,
 * each row is as high as its tallest wrapped cell, and when the page's bottom comes near the table
 * goes on in a second block beside the first or on a new page. The caller sets the columns, title
 * and parameters, then calls BeginTable. For each row it fills Cells, names the following row with
 * SetNextCells and calls WriteRow, and it finishes with EndTable. Each WriteRow measures the
 * following row in advance, so the page break is judged on that row's real height and its broken
 * words are reused when it is drawn.
 */
#include "model/printing/Table.h"

#include "model/printing/ReportText.h"

#include <algorithm>
#include <cmath>

namespace {

// Space between the title and the header, and between blocks side by side.
constexpr double TitleGap = 0.4;
constexpr double BlockGap = 1.0;
// Texts keep this much from the cell's left and right edges.
constexpr double CellPadding = 0.1;
// Kept free below a row before the next one is begun on this page.
constexpr double BottomSlack = 0.5;

bool IsDash(const QString& Text)
{
    // A cell holding only an en dash is centred, whatever its column's alignment.
    return Text.size() == 1 && Text[0] == QChar(0x2013);
}

} // namespace

bool HasLineBreak(const QString& Text)
{
    return Text.contains(u'\r') || Text.contains(u'\n');
}

// Each column is first raised to its least width. If the sum then fits, or Avail is not positive,
// that is the result. Example: widths {6, 2, 2}, least {1, 1.5, 1}, Avail 5. A factor of 0.5 holds
// column 2 at 1.5; then 0.4375 holds column 3 at 1; then 2.5 / 6 gives {2.5, 1.5, 1}, which sums
// to 5.
std::vector<double> FitColumnWidths(const std::vector<double>& Widths, const std::vector<double>& Least,
                                    double Avail)
{
    const std::size_t n = Widths.size();
    std::vector<double> least(n, 0.0);
    std::vector<double> out(n, 0.0);
    double total = 0, leastTotal = 0;
    for (std::size_t i = 0; i < n; ++i) {
        least[i] = i < Least.size() ? std::max(0.0, Least[i]) : 0.0;
        out[i] = std::max(Widths[i], least[i]);
        total += out[i];
        leastTotal += least[i];
    }
    if (total <= Avail || Avail <= 0)
        return out;
    if (leastTotal >= Avail) {
        // No width keeps every word whole: the longest words break.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = leastTotal > 0 ? least[i] * Avail / leastTotal : Avail / double(n);
        return out;
    }
    // One factor for every column not held at its least; a column the
    // factor would take below its least is held there, and the factor is
    // found again for the others.
    std::vector<bool> held(n, false);
    // Each pass either holds one more column or returns, so there are at most n + 1 passes.
    for (;;) {
        double heldWidth = 0, free = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (held[i])
                heldWidth += least[i];
            else
                free += out[i];
        }
        const double factor = free > 0 ? (Avail - heldWidth) / free : 0;
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i)
            if (!held[i] && out[i] * factor < least[i]) {
                held[i] = true;
                changed = true;
            }
        if (changed)
            continue;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = held[i] ? least[i] : out[i] * factor;
        return out;
    }
}

// Gives wrapped columns width back toward Whole out of what is left of the block's room. The First
// column is served first, up to all it lacks; the spare is then shared by all columns in
// proportion to what each lacks, never beyond it. Example: widths {3, 3}, Whole {5, 4}, Avail 20:
// the room is 9.5 and the spare 3.5; column 0 takes 2, and the remaining 1.5 covers column 1's
// lack of 1, giving {5, 4}.
void WidenWrappedColumns(std::vector<double>& Widths, const std::vector<double>& Whole, double Avail,
                         int First)
{
    double total = 0;
    for (double w : Widths)
        total += w;
    // The block's room: a table narrow enough to continue beside itself
    // keeps its second block.
    const double room = 2 * total + BlockGap <= Avail ? (Avail - BlockGap) / 2 : Avail;
    double spare = room - total;
    if (!(spare > 0))
        return;
    const auto lack = [&](std::size_t I) { return I < Whole.size() ? std::max(0.0, Whole[I] - Widths[I]) : 0.0; };
    if (First >= 0 && std::size_t(First) < Widths.size()) {
        const double more = std::min(spare, lack(std::size_t(First)));
        Widths[std::size_t(First)] += more;
        spare -= more;
    }
    double lacking = 0;
    for (std::size_t i = 0; i < Widths.size(); ++i)
        lacking += lack(i);
    if (!(lacking > 0) || !(spare > 0))
        return;
    const double share = std::min(1.0, spare / lacking);
    for (std::size_t i = 0; i < Widths.size(); ++i)
        Widths[i] += lack(i) * share;
}

// The least width a cell needs so that no word is broken (with Whole, no line). It is the widest
// measured piece plus a pixel, in cm, plus the padding on both sides: 95 px at 38 px/cm gives 96 /
// 38 + 0.2 ≈ 2.73 cm. Both \r\n and \n split lines; the result is 0 when nothing has width.
double CellWordRoom(const TPreviewDocument& Doc, const TFont& Font, const QString& Text, bool Whole)
{
    int widest = 0;
    const QStringList lines =
        QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& line : lines) {
        if (Whole) {
            widest = std::max(widest, Doc.Measure(Font, line).cx);
            continue;
        }
        for (const QString& word : line.split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, Doc.Measure(Font, word).cx);
    }
    if (widest == 0)
        return 0;
    // A pixel more: the cell's edges are rounded to whole pixels.
    return double(widest + 1) / Doc.PixelsPerCM() + 2 * CellPadding;
}

// The page size comes from the canvas's preview, so a canvas without one throws. The fonts start
// as NewFont gives them, and the cell lists are sized to the column count.
TTable::TTable(TPreviewCanvas* Canvas, TPrinterOrientation Orientation, int ColCount, int HeaderCellCount,
               double FooterReserve)
    : m_canvas(Canvas), m_colCount(std::max(0, ColCount)), m_footerReserve(FooterReserve)
{
    // A canvas of its own could not begin the pages the table goes on to.
    if (!m_canvas || !m_canvas->Preview())
        throw EPrintError(QStringLiteral("Owner = nil!"));
    SetOrientation(Orientation);
    Columns.resize(std::size_t(m_colCount));
    for (TColumn& c : Columns)
        c.Font = NewFont();
    Cells = TTexts(m_colCount);
    m_nextCells = TTexts(m_colCount);
    m_nextFitted = TTexts(m_colCount);
    m_nextTextHeights.assign(std::size_t(m_colCount), 0.0);
    Header.Cells.resize(std::size_t(std::max(0, HeaderCellCount)));
    Header.Font = NewFont();
    m_firstTitleFont = NewFont();
    m_nextTitleFont = NewFont();
}

TFont TTable::NewFont() const
{
    TFont f;
    f.PixelsPerInch = m_canvas->PixelsPerInch();
    f.SetSize(8);
    // Paper is white whatever the desktop's colours are.
    f.Color = clBlack;
    return f;
}

// The available size is the paper laid out for the orientation, or the page being drawn when there
// is one, less the margins; the height also leaves the footer reserve free.
void TTable::SetOrientation(TPrinterOrientation Orientation)
{
    m_orientation = Orientation;
    const TPreviewDocument& doc = *m_canvas->Preview();
    double w = Orientation == poPortrait ? doc.PaperWidthCM() : doc.PaperHeightCM();
    double h = Orientation == poPortrait ? doc.PaperHeightCM() : doc.PaperWidthCM();
    if (doc.DrawingPage() >= 0) {
        const TPreviewPage& page = doc.Page(doc.DrawingPage());
        w = page.WidthCM();
        h = page.HeightCM();
    }
    const TPrintMargins& m = doc.Margins();
    m_availWidth = w - m.Left() - m.Right();
    m_availHeight = h - m.Top() - m.Bottom() - m_footerReserve;
}

void TTable::SetTitle(const TTableName& Lines, const QString& FirstFontName, TFontStyles FirstFontStyle,
                      int FirstFontSize, const QString& NextFontName, TFontStyles NextFontStyle,
                      int NextFontSize)
{
    m_title = Lines;
    m_firstTitleFont.Name = FirstFontName;
    m_firstTitleFont.Style = FirstFontStyle;
    m_firstTitleFont.SetSize(FirstFontSize);
    m_nextTitleFont.Name = NextFontName;
    m_nextTitleFont.Style = NextFontStyle;
    m_nextTitleFont.SetSize(NextFontSize);
}

void TTable::SetParams(bool RepeatHeader, int HeaderRows, double HeaderRowHeight, double MinRowHeight,
                       double StartY, double InnerLineWidth, double OuterLineWidth, bool WordWrap)
{
    m_repeatHeader = RepeatHeader;
    m_headerRows = std::max(0, HeaderRows);
    m_headerRowHeight = HeaderRowHeight;
    m_minRowHeight = MinRowHeight;
    m_startY = StartY;
    m_innerLineWidth = InnerLineWidth;
    m_outerLineWidth = OuterLineWidth;
    m_wordWrap = WordWrap;
    m_left = 0;
}

// Names the row after the one WriteRow draws next; with Exists false, MeasureNextRow finds no
// following row.
void TTable::SetNextCells(const TTexts& Texts, bool Exists)
{
    m_nextCells = Texts;
    m_hasNext = Exists;
}

double TTable::TotalWidth() const
{
    return ColumnsWidth(0, m_colCount);
}

double TTable::ColumnsWidth(int First, int Last) const
{
    First = std::clamp(First, 0, m_colCount);
    Last = std::clamp(Last, 0, m_colCount);
    double w = 0;
    for (int i = First; i < Last; ++i)
        w += Columns[std::size_t(i)].Width;
    return w;
}

QString TTable::CellText(const TTexts& Texts, int Column) const
{
    return Column < Texts.size() ? Texts[Column] : QString();
}

TCmRect TTable::TextRect(double X, double Width, double Height) const
{
    return CmRect(X + CellPadding, m_y, X + Width - CellPadding, m_y + Height);
}

double TTable::MeasureText(const QString& Text, const TCmRect& R)
{
    TPreviewCanvas& c = *m_canvas;
    // Most cells are one line that fits: one line high, as laying it out
    // would find, without laying it out ("&" marks a prefix there).
    if (!Text.isEmpty() && !HasLineBreak(Text) && !Text.contains(u'&')) {
        const TRect px = c.CmToRect(R);
        if (c.Handle().TextWidth(Text) <= px.Right - px.Left)
            return c.PxToCm(c.Handle().TextExtent(QStringLiteral(" ")).cy);
    }
    TCmRect r = R;
    return c.DrawText(Text, r, DT_CALCRECT | DT_WORDBREAK);
}

// Breaks each word wider than the cell with line breaks into pieces that fit; the other words stay
// as they are, and word wrapping then breaks between words. Returns Text unchanged when nothing
// needed breaking.
QString TTable::FitWords(const QString& Text, const TCmRect& R)
{
    TPreviewCanvas& c = *m_canvas;
    const TRect px = c.CmToRect(R);
    const int room = px.Right - px.Left;
    // No word is wider than the text it is part of.
    if (room <= 0 || c.Handle().TextWidth(Text) <= room)
        return Text;
    QStringList words = Text.split(u' ');
    bool changed = false;
    for (QString& word : words)
        if (c.Handle().TextWidth(word) > room) {
            word = WrapWords(word, [&](const QString& s) { return c.Handle().TextWidth(s) <= room; })
                       .join(QStringLiteral("\r\n"));
            changed = true;
        }
    return changed ? words.join(u' ') : Text;
}

// m_titleBottom follows the title's last line, and a block beside this one starts below it; with
// no title lines it stays where it was.
void TTable::WriteTitle()
{
    TPreviewCanvas& c = *m_canvas;
    for (const QString& line : m_title) {
        c.TextOut(m_left, m_y, line);
        m_y += c.TextHeight(line);
        m_titleBottom = m_y;
    }
}

void TTable::BeginTable(double Y)
{
    m_y = Y;
    m_titleBottom = Y;
    m_canvas->SetFont(m_firstTitleFont);
    WriteTitle();
    m_y += TitleGap;
    DrawHeader();
    // The first row given already: measured like every later one, so that
    // its short cells are centred in its whole height too.
    if (m_wordWrap && m_hasNext)
        MeasureNextRow();
}

// A header cell spans columns Left to Right and header rows Top to Bottom, both inclusive, and is
// outlined with the outer line width. m_y then moves down by HeaderRows rows, whatever the cells
// cover.
void TTable::DrawHeader()
{
    TPreviewCanvas& c = *m_canvas;
    c.Brush() = TBrush{clWhite, bsSolid};
    c.Pen() = TPen{clBlack, c.CmToPx(m_outerLineWidth), psSolid};
    c.SetFont(Header.Font);
    for (const THeaderCell& cell : Header.Cells) {
        const double x1 = m_left + ColumnsWidth(0, cell.Left);
        const double x2 = m_left + ColumnsWidth(0, cell.Right + 1);
        const double y1 = m_y + cell.Top * m_headerRowHeight;
        const double y2 = m_y + (cell.Bottom + 1) * m_headerRowHeight;
        c.MoveTo(x1, y1);
        c.LineTo(x1, y2);
        c.LineTo(x2, y2);
        c.LineTo(x2, y1);
        c.LineTo(x1, y1);
        c.Brush().Style = bsClear;
        TCmRect r = CmRect(x1, y1, x2, y2);
        if (HasLineBreak(cell.Caption)) {
            TCmRect m = r;
            c.DrawText(cell.Caption, m, Header.Format | DT_CALCRECT);
            m = OffsetCmRect(m, (CmRectWidth(r) - CmRectWidth(m)) / 2,
                             (CmRectHeight(r) - CmRectHeight(m)) / 2);
            m = InflateCmRect(m, CellPadding, 0);
            // A caption wider than its cell stays inside it, cut at its edges.
            m.Left = std::max(m.Left, x1);
            m.Right = std::min(m.Right, x2);
            c.DrawText(cell.Caption, m, Header.Format);
        } else {
            c.DrawText(cell.Caption, r, Header.Format | DT_SINGLELINE);
        }
        c.Brush().Style = bsSolid;
    }
    m_y += m_headerRows * m_headerRowHeight;
}

// Draws Cells as one row at m_y and moves m_y below it. Returns true only when a new page was
// begun for the rows that follow; the last row, or a move to a block beside this one, returns
// false.
bool TTable::WriteRow(bool IsLast)
{
    TPreviewCanvas& c = *m_canvas;
    double x = m_left;
    c.Brush().Style = bsClear;
    m_rowHeight = 0;
    // Any height other than 0 and -1 means MeasureNextRow measured this row, while the previous
    // row was written or in BeginTable.
    const bool measured = m_nextRowHeight != 0 && m_nextRowHeight != -1;
    for (int i = 0; i < m_colCount; ++i) {
        const TColumn& col = Columns[std::size_t(i)];
        TCmRect r = TextRect(x, col.Width, m_minRowHeight);
        x += col.Width;
        c.SetFont(col.Font);
        QString text = CellText(Cells, i);
        if (!m_wordWrap) {
            c.DrawText(text, r,
                       IsDash(text) ? DT_SINGLELINE | DT_VCENTER | DT_CENTER
                                    : col.Format | DT_VCENTER | DT_SINGLELINE);
            continue;
        }
        // A blank keeps an empty cell one line high.
        if (text.isEmpty())
            text = QStringLiteral(" ");
        // Measured as the following row: its words are broken already.
        if (measured && CellText(m_measuredCells, i) == CellText(Cells, i))
            text = m_nextFitted[i];
        else
            text = FitWords(text, r);
        // A measured row takes its height from that measure and this cell's own text height.
        // Otherwise the row is as high as the tallest cell so far plus 0.1 cm.
        double h = 0;
        if (measured) {
            m_rowHeight = m_nextRowHeight;
            h = m_nextTextHeights[std::size_t(i)];
        } else {
            h = MeasureText(text, r);
            m_rowHeight = std::max(m_rowHeight, h + 0.1);
        }
        m_rowHeight = std::max(m_rowHeight, m_minRowHeight);
        // Judged in the pixels the text is drawn in, as its wrapping is.
        const TRect px = c.CmToRect(r);
        if (c.Handle().TextWidth(text) >= px.Right - px.Left || HasLineBreak(text)) {
            // Wrapped text is centred by its measured height: 0.8 cm of text in a 1.2 cm row
            // starts 0.2 cm down.
            r.Top = m_y + (m_rowHeight - h) / 2;
            r.Bottom = r.Top + h;
            c.DrawText(text, r, col.Format | DT_WORDBREAK);
        } else {
            r.Top = m_y + 0.05;
            r.Bottom = m_y + m_rowHeight;
            c.DrawText(text, r,
                       IsDash(text) ? DT_SINGLELINE | DT_VCENTER | DT_CENTER
                                    : col.Format | DT_VCENTER | DT_SINGLELINE);
        }
    }

    if (!m_wordWrap) {
        m_rowHeight = m_minRowHeight;
        m_nextRowHeight = m_minRowHeight;
    } else {
        // Measures the row named by SetNextCells, so the break test below knows that row's height.
        MeasureNextRow();
    }

    c.Pen() = TPen{clBlack, c.CmToPx(m_innerLineWidth), psSolid};
    m_y += m_rowHeight;
    c.Line(m_left, m_y, x, m_y);

    if (IsLast)
        return false;
    // A following row not measured in advance is at least the minimum high;
    // reckoning it as less would start it below the page's bottom.
    const double next = m_nextRowHeight > 0 ? m_nextRowHeight : m_minRowHeight;
    // Example: with 27 cm available, m_y at 25.8 and a following row of 0.9, 25.8 + 0.9 + 0.5 =
    // 27.2 is more than 27, so the block ends here.
    if (!(m_y + next + BottomSlack > m_availHeight))
        return false;
    DrawColumnLines();
    if (!NextBlockPosition()) {
        m_sideBySide = false;
        // On a new page the title is written in the following-pages font, then the header again if
        // asked for.
        m_canvas->Preview()->NewPage(c, m_orientation);
        m_y = 0;
        m_titleBottom = 0;
        c.SetFont(m_nextTitleFont);
        WriteTitle();
        m_y += TitleGap;
        if (m_repeatHeader)
            DrawHeader();
        return true;
    }
    m_sideBySide = true;
    // The block beside starts under the title, which is not written again.
    m_y = m_titleBottom + TitleGap;
    if (m_repeatHeader)
        DrawHeader();
    return false;
}

// Breaks and measures each cell of the named following row with its column's font and width. It
// keeps the broken texts, the heights and the cells it measured, for WriteRow to compare. The
// row's height is its tallest cell plus 0.1 cm, at least the minimum; it is -1 when no row
// follows.
void TTable::MeasureNextRow()
{
    if (!m_hasNext) {
        m_nextRowHeight = -1;
        return;
    }
    TPreviewCanvas& c = *m_canvas;
    m_measuredCells = m_nextCells;
    double x = m_left;
    double highest = 0;
    for (int i = 0; i < m_colCount; ++i) {
        const TColumn& col = Columns[std::size_t(i)];
        c.SetFont(col.Font);
        QString text = CellText(m_nextCells, i);
        if (text.isEmpty())
            text = QStringLiteral(" ");
        const TCmRect r = TextRect(x, col.Width, m_minRowHeight);
        m_nextFitted[i] = FitWords(text, r);
        const double h = MeasureText(m_nextFitted[i], r);
        x += col.Width;
        m_nextTextHeights[std::size_t(i)] = h;
        highest = std::max(highest, h);
    }
    m_nextRowHeight = std::max(highest + 0.1, m_minRowHeight);
    // Each row names the one after it anew.
    m_hasNext = false;
}

// A second block fits when its left edge plus the table's width stays inside. With a width of 8
// and 19 cm available, a block at 0 moves to 9 (16 + 0 + 1 ≤ 19). From 9 the test gives 26 > 19,
// so the left edge goes back to 0 for a new page.
bool TTable::NextBlockPosition()
{
    const double total = TotalWidth();
    if (2 * total + m_left + BlockGap > m_availWidth) {
        m_left = 0;
        return false;
    }
    m_left += total + BlockGap;
    return true;
}

void TTable::DrawColumnLines()
{
    TPreviewCanvas& c = *m_canvas;
    // The lines start at the header's bottom, counted from the title's bottom, and run down to
    // m_y.
    const double top = m_titleBottom + m_headerRows * m_headerRowHeight;
    c.Pen() = TPen{clBlack, c.CmToPx(m_innerLineWidth), psSolid};
    double x = m_left;
    for (int i = 0; i + 1 < m_colCount; ++i) {
        x += Columns[std::size_t(i)].Width;
        c.Line(x, top, x, m_y);
    }
    c.Pen().Width = c.CmToPx(m_outerLineWidth);
    const double right = m_left + TotalWidth();
    c.Line(m_left, top, m_left, m_y);
    c.Line(right, top, right, m_y);
    c.Line(m_left, m_y, right, m_y);
}

double TTable::EndTable()
{
    DrawColumnLines();
    // Side-by-side blocks may end at different heights, so the whole available height is reported
    // as used; otherwise the result is the last block's bottom.
    return m_sideBySide ? m_availHeight : m_y;
}
