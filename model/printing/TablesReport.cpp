/*
 * Builds a report of mine tables into a preview document. FillTablesReport picks the nodes and
 * branches to print, and CollectResultRows picks result rows by a mode. DrawTablesDocument sizes
 * the branch and result tables first, with FitToPaper choosing each one's orientation. It then
 * begins the document in the orientation of the first content and draws, in this order and each on
 * a new page after anything already drawn: the title page, the node, branch and result tables
 * (messages follow the results), washers, and pressure shortfalls. Each table is a TReportTable
 * whose Text callback makes cell texts on demand, and PrintReportTable feeds them row by row
 * through TTable. Once begun, the document is ended on both normal and exceptional exit.
 */
#include "model/printing/TablesReport.h"

#include "model/document/ColumnModel.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/printing/DevicesReport.h"
#include "model/printing/ReportText.h"
#include "model/printing/Table.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultValues.h"

#include <QFileInfo>

#include <limits>
#include <memory>

// Appends to Dest without clearing it and keeps Source's order. rrNone adds nothing, rrAll adds
// every item, and any other mode adds only the selected items.
void CollectReportRows(const TMineObjectList& Source, TReportRows Rows, std::vector<TMineObject*>& Dest)
{
    if (Rows == rrNone)
        return;
    for (int i = 0; i < Source.Count(); ++i)
        if (Rows == rrAll || Source.Items(i)->Selected())
            Dest.push_back(Source.Items(i));
}

// Stores the addresses of the document's mine and column sets, so the document must outlive any
// use of the report. Only the node and branch lists are cleared and refilled; the other lists in
// the report are left as they are.
void FillTablesReport(const TDocumentState& Document, TTablesReport& Report, TReportRows Uzels,
                      TReportRows Branches)
{
    Report.Mine = &Document.Mine();
    Report.FileName = Document.FileName();
    Report.UzelColumns = &Document.UzelCols;
    Report.BranchColumns = &Document.BranchCols;
    Report.ResultColumns = &Document.HydroBranchCols;
    Report.Uzels.clear();
    Report.Branches.clear();
    CollectReportRows(Document.Mine().Uzels(), Uzels, Report.Uzels);
    CollectReportRows(Document.Mine().Branches(), Branches, Report.Branches);
}

double UzelPrintWidth(int Param)
{
    // A column kind that FindUzelColumn does not know gets 1.5 cm.
    const TUzelColumn* column = FindUzelColumn(Param);
    return column ? column->PrintWidth : 1.5;
}

double HydroPrintWidth(int Param)
{
    // The array has 17 entries indexed by the result parameter; a kind outside 0..16 falls back to
    // 1.5 cm.
    static const double widths[] = {1.2, 1.4, 1.4, 1.4, 1.0, 1.4, 1.2, 1.3, 1.1,
                                    1.1, 1.2, 1.9, 1.3, 1.4, 1.5, 4.0, 1.5};
    return Param >= 0 && Param < 17 ? widths[Param] : 1.5;
}

QString HydroReportCellText(const THydroBranch& Row, const TColumnInfo& Column)
{
    // The remark column shows the branch's remark text, and is empty for a row without a branch.
    if (Column.Param == hbpRemark)
        return Row.Branch() ? Row.Branch()->Remark() : QString();
    const double v = GetHydroBranchParam(Row, Column.Param);
    // Values above 1e11 print as "~" instead of a number. For example, 2e11 gives "~", while 3.456
    // with 2 decimals goes to FormatNumber.
    return v <= 1e11 ? FormatNumber(v, Column.Decimals) : QStringLiteral("~");
}

namespace {

// A section is "first" or "last" of its fire pipe when no section with a
// length lies before (after) it.
bool IsEndSection(const THydroBranch& Row)
{
    // A row without a part or pipe, or whose part has zero length, is never an end. Example: part
    // lengths [0, 5, 3, 0] make index 1 first, because only a zero-length part lies before it, and
    // index 2 last.
    const TWaterPipePart* part = Row.Part();
    const TPipe* pipe = part ? part->Pipe() : nullptr;
    if (!pipe || part->Length() == 0)
        return false;
    // The search keeps the last index matching the part; -1 means the part is not in its own pipe,
    // and then the row is not an end.
    int index = -1;
    for (int i = 0; i < pipe->PartCount(); ++i)
        if (pipe->GetPart(i) == part)
            index = i;
    if (index < 0)
        return false;
    bool first = true, last = true;
    for (int i = 0; i < index; ++i)
        if (pipe->GetPart(i)->Length() != 0)
            first = false;
    for (int i = index + 1; i < pipe->PartCount(); ++i)
        if (pipe->GetPart(i)->Length() != 0)
            last = false;
    return first || last;
}

bool StartsAtConsumer(const THydroBranch& Row)
{
    // dynamic_cast of a null pointer gives null, so a row without a part, or with a device that is
    // not a TCrane, yields false.
    const auto* crane = dynamic_cast<const TCrane*>(Row.Part() ? Row.Part()->Device() : nullptr);
    return crane && crane->ConsumptionOn();
}

} // namespace

// q is 0 for a row without a part, so the flow modes skip such rows. Unknown modes take nothing.
// rrResultsEnds also takes consumer cranes whatever their flow, but rrResultsEndsWithFlow does
// not.
void CollectResultRows(const THydroBranchList& Source, int Rows, std::vector<const THydroBranch*>& Dest)
{
    for (int i = 0; i < Source.Count(); ++i) {
        const THydroBranch& r = *Source.GetItem(i);
        const double q = r.Part() ? r.Part()->Q() : 0;
        bool take = false;
        switch (Rows) {
        case rrResultsAll:
            take = true;
            break;
        case rrResultsSelected:
            take = r.Branch() && r.Branch()->Selected();
            break;
        case rrResultsEnds:
            take = IsEndSection(r) || StartsAtConsumer(r);
            break;
        case rrResultsEndsWithFlow:
            take = IsEndSection(r) && q != 0;
            break;
        case rrResultsWithFlow:
            take = q != 0;
            break;
        default:
            break;
        }
        if (take)
            Dest.push_back(&r);
    }
}

QString ReportColumnCaption(const QString& Caption, const QString& UnitsLine)
{
    // The units line is cut to its first 30 characters and appended with no separator added here.
    return Caption + UnitsLine.left(30);
}

namespace {

void DrawTitlePage(TPreviewDocument& Doc, TPreviewCanvas& Canvas, const TTablesReport& R)
{
    double y = DrawTitleHead(Doc, Canvas, R.Now, ProgramLineShort());
    y += 1;
    SetReportFont(Canvas, QStringLiteral("Times New Roman"), 18, FontStyle::Bold);
    QString contents;
    // The contents line names the source data when any nodes or branches were chosen, and the
    // results when any result rows were chosen; with neither it is not written.
    if (!R.Uzels.empty() || !R.Branches.empty())
        contents = QStringLiteral("Исходные данные.");
    if (!R.Results.empty())
        contents += QStringLiteral(" Результаты расчета.");
    if (!contents.isEmpty())
        WriteLineWithBreak(Doc, Canvas, 0, y, contents);
    const QString mine = R.Mine ? R.Mine->Name() : QString();
    WriteWrappedText(Doc, Canvas, 0, y, QStringLiteral("Шахта \"%1\"").arg(mine));
    SetReportFont(Canvas, QStringLiteral("Times New Roman"), 12, FontStyle::Bold);
    y += 0.2;
    WriteWrappedText(Doc, Canvas, 0, y, QStringLiteral("Файл \"%1\"").arg(QFileInfo(R.FileName).fileName()));
    y += 1;
    SetReportFont(Canvas, QStringLiteral("Arial"), 10);
    // These counts are of the whole mine, not of the chosen rows, and are 0 when the report has no
    // mine.
    const int uzels = R.Mine ? R.Mine->Uzels().Count() : 0;
    const int branches = R.Mine ? R.Mine->Branches().Count() : 0;
    const int devices = R.Mine ? CountDevicesByKind(*R.Mine).All : 0;
    const int seams = R.Mine ? R.Mine->Layers().Count() : 0;
    WriteLineWithBreak(Doc, Canvas, 1, y, QStringLiteral("узлов: %1").arg(uzels));
    y += 0.1;
    WriteLineWithBreak(Doc, Canvas, 1, y, QStringLiteral("ветвей: %1").arg(branches));
    y += 0.1;
    WriteLineWithBreak(Doc, Canvas, 1, y,
                       QStringLiteral("устройств пожарно-оросительного трубопровода: %1").arg(devices));
    y += 0.1;
    WriteLineWithBreak(Doc, Canvas, 1, y, QStringLiteral("пластов: %1").arg(seams));
}

// The visible records in the document's order.
std::vector<const TColumnInfo*> Visible(const TColumnArray& Columns)
{
    // The pointers point into Columns' records, so they stay valid only while that array is
    // unchanged.
    std::vector<const TColumnInfo*> out;
    for (const TColumnInfo& c : Columns.Records())
        if (c.Visible)
            out.push_back(&c);
    return out;
}

unsigned AlignmentFormat(const TColumnInfo& C)
{
    // Alignment 2 means right, 1 means centre, and any other value means left.
    return C.Alignment == 2 ? DT_RIGHT : C.Alignment == 1 ? DT_CENTER : DT_LEFT;
}

// One table of the report: its columns and a text per cell.
struct TReportTable {
    // Headers, Widths and Formats run in parallel, one entry per column. Text is called with a row
    // in 0..RowCount-1 and a column in 0..Headers size-1. BoldColumn -1 means no column is bold.
    QString Title;
    QStringList Headers;
    std::vector<double> Widths;
    std::vector<unsigned> Formats;
    int BoldColumn = -1;
    double HeaderRowHeight = 1.0;
    bool WordWrap = false;
    // The column that takes the width a page leaves over first (the
    // remark); -1 none.
    int WidenFirst = -1;
    int RowCount = 0;
    std::function<QString(int Row, int Column)> Text;

    double TotalWidth() const
    {
        double w = 0;
        for (double c : Widths)
            w += c;
        return w;
    }
};

// RemarkParam: the kind of the column that is widened first; -1 none.
TReportTable ColumnTable(const QString& Title, const std::vector<const TColumnInfo*>& Cols, bool WordWrap,
                         const std::function<double(const TColumnInfo&)>& Width, int RemarkParam = -1)
{
    // RowCount and Text are left for the caller to set. If several columns share Param 0, or share
    // RemarkParam, the last one wins. The default -1 matches only a column whose Param is -1.
    TReportTable t;
    t.Title = Title;
    t.WordWrap = WordWrap;
    for (std::size_t i = 0; i < Cols.size(); ++i) {
        const TColumnInfo& c = *Cols[i];
        t.Headers << ReportColumnCaption(c.Caption, c.UnitsLine);
        t.Widths.push_back(Width(c));
        t.Formats.push_back(AlignmentFormat(c));
        if (c.Param == 0)
            t.BoldColumn = int(i);
        if (c.Param == RemarkParam)
            t.WidenFirst = int(i);
    }
    return t;
}

// A report table's fonts: its columns are measured in them and printed in
// them.
constexpr int kTableHeaderSize = 9; // bold
// These sizes serve both FitToPaper's measuring and PrintReportTable's printing, so a change here
// keeps the two consistent.
constexpr int kTableCellSize = 8;   // bold in the table's bold column
QString TableFontName() { return QStringLiteral("Arial"); }

TFont ReportFont(const TPreviewDocument& Doc, int Size, TFontStyles Style)
{
    // The document's PixelsPerInch is used so that text measured here matches what the page draws.
    TFont f;
    f.PixelsPerInch = Doc.PixelsPerInch();
    f.Name = TableFontName();
    f.Style = Style;
    f.SetSize(Size);
    f.Color = clBlack;
    return f;
}

// A wrapped table's columns are at least as wide as their longest words
// (captions and cells), so that no word is broken inside and no caption
// leaves its cell. A table wider than a portrait page goes on landscape
// pages, and only one wider than those too is narrowed, none of its columns
// below its longest word while that can be. The width the page leaves over
// goes to the columns whose cells still wrap, the first-widened one before
// the others, none beyond its longest line.
TPrinterOrientation FitToPaper(const TPreviewDocument& Doc, TReportTable& Shape)
{
    // Calls Text for every cell of every row once here, before anything is printed. For captions
    // least is their widest line, so captions break only at their own line breaks. For cells it is
    // the widest word, and whole (the widest line) is measured only for wrapped tables.
    const int n = int(Shape.Headers.size());
    std::vector<double> least(std::size_t(n), 0.0);
    std::vector<double> whole(std::size_t(n), 0.0);
    const TFont header = ReportFont(Doc, kTableHeaderSize, FontStyle::Bold);
    const TFont regular = ReportFont(Doc, kTableCellSize, 0);
    const TFont bold = ReportFont(Doc, kTableCellSize, FontStyle::Bold);
    for (int c = 0; c < n; ++c)
        least[std::size_t(c)] = CellWordRoom(Doc, header, Shape.Headers[c], true);
    for (int r = 0; r < Shape.RowCount; ++r)
        for (int c = 0; c < n; ++c) {
            const TFont& font = c == Shape.BoldColumn ? bold : regular;
            const QString text = Shape.Text(r, c);
            double& l = least[std::size_t(c)];
            l = std::max(l, CellWordRoom(Doc, font, text));
            if (Shape.WordWrap)
                whole[std::size_t(c)] = std::max(whole[std::size_t(c)], CellWordRoom(Doc, font, text, true));
        }
    const double portrait = Doc.PaperWidthCM() - Doc.Margins().Left() - Doc.Margins().Right();
    const double landscape = Doc.PaperHeightCM() - Doc.Margins().Left() - Doc.Margins().Right();
    // Against an infinite page, FitColumnWidths only raises each column to its least width.
    // Portrait is chosen only when the total is strictly narrower: with 18 cm usable, 17.5 cm is
    // portrait and 18 cm is landscape. Landscape width is the paper height less the left and right
    // margins.
    Shape.Widths = FitColumnWidths(Shape.Widths, least, std::numeric_limits<double>::infinity());
    const TPrinterOrientation o = Shape.TotalWidth() < portrait ? poPortrait : poLandscape;
    const double page = o == poPortrait ? portrait : landscape;
    Shape.Widths = FitColumnWidths(Shape.Widths, least, page);
    if (Shape.WordWrap)
        WidenWrappedColumns(Shape.Widths, whole, page, Shape.WidenFirst);
    return o;
}

// Answers where the content after the table may start.
double PrintReportTable(TPreviewCanvas& Canvas, const TTablesReport& R, const TReportTable& Shape,
                        TPrinterOrientation Orientation)
{
    const int n = int(Shape.Headers.size());
    // There is one header cell per column, all in header row 0. The footer reserve is 0.7 cm only
    // when page numbers are printed.
    TTable t(&Canvas, Orientation, n, n, R.PageNumbers ? 0.7 : 0);
    t.Header.Format = DT_CENTER | DT_VCENTER;
    t.Header.Font.Name = TableFontName();
    t.Header.Font.Style = FontStyle::Bold;
    t.Header.Font.SetSize(kTableHeaderSize);
    for (int i = 0; i < n; ++i) {
        t.Header.Cells[std::size_t(i)] = THeaderCell{i, 0, i, 0, Shape.Headers[i]};
        TColumn& col = t.Columns[std::size_t(i)];
        col.Width = Shape.Widths[std::size_t(i)];
        col.Format = Shape.Formats[std::size_t(i)];
        col.Font.Name = TableFontName();
        col.Font.Style = i == Shape.BoldColumn ? FontStyle::Bold : 0;
        col.Font.SetSize(kTableCellSize);
    }
    // Columns wider together than the page would be cut at its edge: they
    // narrow in proportion, and their texts wrap as before.
    const double total = t.TotalWidth();
    // Example: 20 cm of columns on an 18 cm usable width gives a factor of 0.9, so a 2 cm column
    // becomes 1.8 cm. A zero usable width leaves the widths as they are.
    if (total > t.AvailWidth() && t.AvailWidth() > 0) {
        const double factor = t.AvailWidth() / total;
        for (TColumn& col : t.Columns)
            col.Width *= factor;
    }
    t.SetTitle({Shape.Title}, QStringLiteral("Arial"), FontStyle::Bold, 14, QStringLiteral("Arial"),
               FontStyle::Bold, 12);
    // The arguments are: repeat the header, 1 header row, the table's header row height, a 0.5 cm
    // minimum row, start at y 0, 0.002 cm inner lines, 0.03 cm outer lines, and word wrap.
    t.SetParams(true, 1, Shape.HeaderRowHeight, 0.5, 0, 0.002, 0.03, Shape.WordWrap);
    const auto texts = [&](int row) {
        TTexts out;
        for (int c = 0; c < n; ++c)
            out << Shape.Text(row, c);
        return out;
    };
    // Each row's texts are made once: as the following row, then as the row.
    TTexts next = Shape.RowCount > 0 ? texts(0) : TTexts();
    // Row 0 is given before BeginTable so that, with word wrap, its cells are measured and centred
    // like later rows.
    if (Shape.WordWrap && Shape.RowCount > 0)
        t.SetNextCells(next);
    t.BeginTable(0);
    try {
        for (int i = 0; i < Shape.RowCount; ++i) {
            if (R.ProcessEvents)
                R.ProcessEvents();
            // Cells takes row i by move, then next is rebuilt as row i+1. The last row passes
            // Exists=false, so no following row is measured after it.
            t.Cells = std::move(next);
            const bool last = i + 1 == Shape.RowCount;
            next = last ? TTexts() : texts(i + 1);
            if (Shape.WordWrap)
                t.SetNextCells(next, !last);
            t.WriteRow(last);
        }
    } catch (...) {
        // The last block is closed even when ProcessEvents or Text throws, and then the exception
        // goes on to the caller.
        t.EndTable();
        throw;
    }
    return t.EndTable();
}

void PrintMessages(TPreviewDocument& Doc, TPreviewCanvas& Canvas, const QStringList& Messages, double Y)
{
    // Messages start 1 cm below the table's end. The heading is underlined along its text width.
    double y = Y + 1;
    SetReportFont(Canvas, QStringLiteral("Arial"), 12, FontStyle::Bold);
    const QString head = QStringLiteral("Сообщения по отклонениям от нормативных результатов и рекоменации");
    WriteLineWithBreak(Doc, Canvas, 0, y, head);
    Canvas.Line(0, y, Canvas.TextWidth(head), y);
    y += 0.5;
    SetReportFont(Canvas, QStringLiteral("Arial"), 10);
    for (const QString& m : Messages) {
        const double h = Canvas.TextHeight(m);
        // A message that would cross the usable height starts a new page in the orientation of the
        // page now drawn, at y 0.
        if (y + h > UsableHeight(Doc)) {
            Doc.NewPage(Canvas, Doc.Page(Doc.DrawingPage()).Orientation());
            y = 0;
        }
        Canvas.TextOut(1.5, y, m);
        // The bullet is drawn with a solid black brush, and the canvas's previous brush is
        // restored afterwards.
        const TBrush brush = Canvas.Brush();
        Canvas.Brush().Color = clBlack;
        Canvas.Brush().Style = bsSolid;
        Canvas.Ellipse(1.0, y + h / 2 - 0.1, 1.2, y + h / 2 + 0.1);
        Canvas.Brush() = brush;
        y += h + 0.2;
    }
}

} // namespace

void DrawTablesDocument(TPreviewDocument& Doc, const TTablesReport& Report)
{
    // A table section prints only when it has rows and at least one visible column. With no
    // section, no title page, no washers and no lowers, no document is begun at all.
    const bool nodes = !Report.Uzels.empty() && Report.UzelColumns && Report.UzelColumns->VisibleCount() > 0;
    const bool workings =
        !Report.Branches.empty() && Report.BranchColumns && Report.BranchColumns->VisibleCount() > 0;
    const bool results =
        !Report.Results.empty() && Report.ResultColumns && Report.ResultColumns->VisibleCount() > 0;
    if (!Report.TitlePage && !nodes && !workings && !results && Report.Washers.empty() &&
        Report.Lowers.empty())
        return;
    TReportTable workingTable;
    TPrinterOrientation workingOrientation = poPortrait;
    // The branch table's Text captures branchCols and Report by reference; both live until the end
    // of this function, past every call.
    const auto branchCols =
        Report.BranchColumns ? Visible(*Report.BranchColumns) : std::vector<const TColumnInfo*>();
    if (workings) {
        workingTable = ColumnTable(QStringLiteral("Топологическая таблица ветвей"), branchCols, true,
                                   [](const TColumnInfo& c) { return double(c.WidthFactor); }, bpRemark);
        workingTable.RowCount = int(Report.Branches.size());
        workingTable.Text = [&Report, &branchCols](int row, int col) {
            return BranchCellText(static_cast<const TBranch&>(*Report.Branches[std::size_t(row)]),
                                  *branchCols[std::size_t(col)]);
        };
        workingOrientation = FitToPaper(Doc, workingTable);
    }
    TReportTable resultTable;
    TPrinterOrientation resultOrientation = poPortrait;
    if (results) {
        resultTable =
            ColumnTable(QStringLiteral("Таблица результатов (%1)").arg(Report.ResultsCaption.toLower()),
                        Visible(*Report.ResultColumns), true,
                        [](const TColumnInfo& c) { return HydroPrintWidth(c.Param); }, hbpRemark);
        // Text copies cols by value because this vector ends with the block, while resultTable is
        // used later. FitToPaper runs before the document begins, using the document's paper and
        // margins.
        const auto cols = Visible(*Report.ResultColumns);
        resultTable.RowCount = int(Report.Results.size());
        resultTable.Text = [&Report, cols](int row, int col) {
            return HydroReportCellText(*Report.Results[std::size_t(row)], *cols[std::size_t(col)]);
        };
        // Measured against a portrait page, as every page before it is.
        resultOrientation = FitToPaper(Doc, resultTable);
    }
    // The first page lies as the first content does.
    const TPrinterOrientation first = Report.TitlePage || nodes ? poPortrait
                                      : workings                ? workingOrientation
                                      : results                 ? resultOrientation
                                                                : poPortrait;
    // The canvas goes back to EndDocument on both paths. Node, washer and lowers tables always
    // print portrait, while the branch and result tables print in the orientation FitToPaper
    // chose.
    std::unique_ptr<TPreviewCanvas> canvas = Doc.BeginDocument(first);
    try {
        bool drawn = false;
        if (Report.TitlePage) {
            DrawTitlePage(Doc, *canvas, Report);
            drawn = true;
        }
        if (nodes) {
            if (drawn)
                Doc.NewPage(*canvas, poPortrait);
            const auto cols = Visible(*Report.UzelColumns);
            TReportTable t = ColumnTable(QStringLiteral("Топологическая таблица узлов"), cols, false,
                                         [](const TColumnInfo& c) { return UzelPrintWidth(c.Param); });
            t.RowCount = int(Report.Uzels.size());
            t.Text = [&Report, &cols](int row, int col) {
                return UzelCellText(static_cast<const TUzel&>(*Report.Uzels[std::size_t(row)]),
                                    *cols[std::size_t(col)]);
            };
            PrintReportTable(*canvas, Report, t, poPortrait);
            drawn = true;
        }
        if (workings) {
            if (drawn)
                Doc.NewPage(*canvas, workingOrientation);
            PrintReportTable(*canvas, Report, workingTable, workingOrientation);
            drawn = true;
        }
        if (results) {
            if (drawn)
                Doc.NewPage(*canvas, resultOrientation);
            // Messages are printed only after a results table, starting from the y that EndTable
            // returns.
            const double y = PrintReportTable(*canvas, Report, resultTable, resultOrientation);
            if (!Report.Messages.isEmpty())
                PrintMessages(Doc, *canvas, Report.Messages, y);
            drawn = true;
        }
        if (!Report.Washers.empty()) {
            if (drawn)
                Doc.NewPage(*canvas, poPortrait);
            TReportTable t;
            t.Title = QStringLiteral("Дроссельные шайбы");
            // The washer table has six fixed columns and is not passed through FitToPaper. Its
            // widths change only if they exceed the usable width, and its texts do not wrap.
            for (int c = 0; c < 6; ++c) {
                t.Headers << WasherHeader(c);
                t.Formats.push_back(DT_LEFT);
            }
            t.Widths = {1.2, 1.8, 1.8, 1.8, 1.8, 2.0};
            t.BoldColumn = 0;
            t.HeaderRowHeight = 1.5;
            t.RowCount = int(Report.Washers.size());
            t.Text = [&Report](int row, int col) {
                return WasherCellText(*Report.Washers[std::size_t(row)], col);
            };
            PrintReportTable(*canvas, Report, t, poPortrait);
            drawn = true;
        }
        if (!Report.Lowers.empty()) {
            if (drawn)
                Doc.NewPage(*canvas, poPortrait);
            TReportTable t;
            t.Title = QStringLiteral("Недостаток давления");
            t.Headers = QStringList{QStringLiteral("Кран\r\n№"), QStringLiteral("Давление\r\n(м)"),
                                    QStringLiteral("Недостаток\r\n(м)")};
            t.Formats = {DT_LEFT, DT_LEFT, DT_LEFT};
            t.Widths = {1.2, 2.0, 2.0};
            t.BoldColumn = 0;
            t.RowCount = int(Report.Lowers.size());
            t.Text = [&Report](int row, int col) {
                const TCrane& crane = *Report.Lowers[std::size_t(row)];
                const double p = CranePressure(crane);
                switch (col) {
                case 0:
                    return QString::number(crane.Number());
                case 1:
                    return FormatNumber(p, 1);
                default:
                    // Example: a pressure of 45.3 prints as "45.3" in the second column and
                    // "-14.7" in the third.
                    return FormatNumber(p - 60, 1);
                }
            };
            PrintReportTable(*canvas, Report, t, poPortrait);
        }
    } catch (...) {
        Doc.EndDocument(std::move(canvas));
        throw;
    }
    Doc.EndDocument(std::move(canvas));
}
