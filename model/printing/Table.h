#pragma once
// The one layout of every printed table: title lines, a header of cells that
// may span columns and header rows, then rows of text cells written one at a
// time. When the next row would not fit above the usable bottom, the table
// goes on in a block beside the first (when it is narrow enough) or on a new
// page, with the title and, if asked, the header again. All lengths are in
// cm, x from the left margin and y from the top margin of the page drawn.
//
// Use: construct, SetTitle, fill Columns and Header, SetParams,
// BeginTable(y), then for every row fill Cells (and, with word wrap,
// SetNextCells with the row after it) and WriteRow(is last), and EndTable,
// also when an exception stopped the rows. With word wrap, giving the first
// row to SetNextCells before BeginTable centres its cells like the others'.
#include "model/printing/PreviewDocument.h"

#include <QString>
#include <QStringList>

#include <vector>

// A header cell over columns Left..Right and header rows Top..Bottom
// (inclusive, from 0). The caption may hold line breaks "\r\n".
struct THeaderCell {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    QString Caption;
};
using THeaderCells = std::vector<THeaderCell>;

class THeaderTable {
public:
    THeaderCells Cells;
    TFont Font;
    // DT_* flags of the captions.
    unsigned Format = 0;
};

using TTableName = QStringList;
// One text per column.
using TTexts = QStringList;
using TCmArray = std::vector<double>;

struct TColumn {
    double Width = 0;
    // DT_* alignment flags.
    unsigned Format = DT_LEFT;
    TFont Font;
};
using TColumns = std::vector<TColumn>;

// A carriage return or a line feed.
bool HasLineBreak(const QString& Text);
inline double CmRectWidth(const TCmRect& R)
{
    return R.Right - R.Left;
}
inline double CmRectHeight(const TCmRect& R)
{
    return R.Bottom - R.Top;
}

// Column widths for a page Avail wide: each column at least its Least (the
// room its longest word needs), and when together they are wider than the
// page, narrowed in proportion to their widths, none below its Least. Only
// when the Leasts alone are wider than the page are they narrowed in
// proportion to fit it.
std::vector<double> FitColumnWidths(const std::vector<double>& Widths, const std::vector<double>& Least,
                                    double Avail);
// Width a page Avail wide leaves over given to the columns narrower than
// their Whole (the room their longest line needs): First up to its Whole,
// then the others in proportion to what they lack. A table that goes on
// beside itself (two blocks and the 1 cm between them fit) keeps doing so.
void WidenWrappedColumns(std::vector<double>& Widths, const std::vector<double>& Whole, double Avail,
                         int First);
// The width a cell needs, in cm, for its widest word (Whole: its widest
// line) in Font, with its padding; measured as the page measures.
double CellWordRoom(const TPreviewDocument& Doc, const TFont& Font, const QString& Text, bool Whole = false);

class TTable {
public:
    // The canvas must be one a preview document began: new pages come from
    // it. Without one: "Owner = nil!". Counts below 0 count as 0.
    TTable(TPreviewCanvas* Canvas, TPrinterOrientation Orientation, int ColCount, int HeaderCellCount,
           double FooterReserve);
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // The orientation of the pages the table begins, and the usable size of
    // the page being drawn now: call it once that page is begun.
    void SetOrientation(TPrinterOrientation Orientation);
    void SetTitle(const TTableName& Lines, const QString& FirstFontName, TFontStyles FirstFontStyle,
                  int FirstFontSize, const QString& NextFontName, TFontStyles NextFontStyle,
                  int NextFontSize);
    void SetParams(bool RepeatHeader, int HeaderRows, double HeaderRowHeight, double MinRowHeight,
                   double StartY, double InnerLineWidth, double OuterLineWidth, bool WordWrap);

    // Title and header from y on. With word wrap, the first row given by
    // SetNextCells before is measured in advance as the later ones are.
    void BeginTable(double Y);
    // Writes Cells as one row; true when a new page was begun after it.
    bool WriteRow(bool IsLast);
    // Closes the last block; answers where the content after the table may
    // start: the usable height (a full page) after a block beside, else the
    // y below the table.
    double EndTable();
    double TotalWidth() const;

    // The row after Cells, so that the page breaks before a row that would
    // not fit and that row's cells are centred in its whole height. Exists
    // says whether there is such a row; the next WriteRow takes it.
    void SetNextCells(const TTexts& Texts, bool Exists = true);

    TTexts Cells;
    TColumns Columns;
    THeaderTable Header;

    int ColCount() const { return m_colCount; }
    const TTableName& Title() const { return m_title; }
    const TFont& FirstTitleFont() const { return m_firstTitleFont; }
    const TFont& NextTitleFont() const { return m_nextTitleFont; }
    const TTexts& NextCells() const { return m_nextCells; }
    bool HasNextCells() const { return m_hasNext; }
    TPrinterOrientation Orientation() const { return m_orientation; }
    double AvailWidth() const { return m_availWidth; }
    double AvailHeight() const { return m_availHeight; }
    double Left() const { return m_left; }
    double TitleBottom() const { return m_titleBottom; }
    double Y() const { return m_y; }
    double RowHeight() const { return m_rowHeight; }
    // 0 before the first row, -1 when no following row is known.
    double NextRowHeight() const { return m_nextRowHeight; }
    bool SideBySide() const { return m_sideBySide; }

private:
    void WriteTitle();
    void DrawHeader();
    void DrawColumnLines();
    // The height of the row SetNextCells gave, -1 when none was given.
    void MeasureNextRow();
    // Moves Left to the next block; false when there is no room beside.
    bool NextBlockPosition();
    TCmRect TextRect(double X, double Width, double Height) const;
    // Height of a wrapped text in R.
    double MeasureText(const QString& Text, const TCmRect& R);
    // Words wider than the text rectangle broken into lines of their own
    // pieces: the cell's wrapping keeps words whole, and a narrowed column
    // would let them run past its edge.
    QString FitWords(const QString& Text, const TCmRect& R);
    QString CellText(const TTexts& Texts, int Column) const;
    double ColumnsWidth(int First, int Last) const;
    TFont NewFont() const;

    TPreviewCanvas* m_canvas;
    TTableName m_title;
    TFont m_firstTitleFont;
    TFont m_nextTitleFont;
    double m_rowHeight = 0;
    TTexts m_nextCells;
    // The following row's texts when it was measured, and as measured,
    // long words broken.
    TTexts m_measuredCells;
    TTexts m_nextFitted;
    bool m_hasNext = false;
    double m_nextRowHeight = 0;
    TCmArray m_nextTextHeights;
    bool m_wordWrap = false;
    double m_availWidth = 0;
    double m_availHeight = 0;
    double m_left = 0;
    double m_titleBottom = 0;
    double m_y = 0;
    double m_startY = 0;
    double m_innerLineWidth = 0.002;
    double m_outerLineWidth = 0.03;
    double m_minRowHeight = 0;
    double m_headerRowHeight = 0;
    int m_colCount = 0;
    int m_headerRows = 0;
    double m_footerReserve = 0;
    bool m_repeatHeader = false;
    TPrinterOrientation m_orientation = poPortrait;
    bool m_sideBySide = false;
};
