#pragma once
// The document report: an optional title page, then the node, working and
// result tables of the document, each from a page of its own, in the
// document's column order and visibility, then the throttle-washer and
// pressure-shortage tables. Nothing in this program produces result rows,
// so the result tables print only what a caller hands in.
#include "model/printing/PreviewDocument.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

class TColumnArray;
class TDocumentState;
struct TColumnInfo;
class TCrane;
class THydroBranch;
class THydroBranchList;
class TMine;
class TMineObject;
class TMineObjectList;

// The node and working tables' row choices.
enum TReportRows { rrAll = 0, rrSelected = 1, rrNone = 2 };

// Every object of Source (all, the selected ones or none) added to Dest.
void CollectReportRows(const TMineObjectList& Source, TReportRows Rows, std::vector<TMineObject*>& Dest);

// The result rows' choices, in the order of the dialog's items.
enum TResultRows {
    rrResultsAll = 0,
    rrResultsSelected = 1, // of selected workings
    rrResultsEnds = 2, // first and last sections, and consumers
    rrResultsEndsWithFlow = 3, // first and last sections with a flow
    rrResultsWithFlow = 4,
    rrResultsNone = 5
};
void CollectResultRows(const THydroBranchList& Source, int Rows, std::vector<const THydroBranch*>& Dest);

// Print width of a node or result column by its kind, in cm.
double UzelPrintWidth(int Param);
double HydroPrintWidth(int Param);
// A result row's cell: the working's remark, or the value with the
// column's decimals; "~" above 1e11.
QString HydroReportCellText(const THydroBranch& Row, const TColumnInfo& Column);
// Caption and units line of a column's header cell, the units cut to 30.
QString ReportColumnCaption(const QString& Caption, const QString& UnitsLine);

struct TTablesReport {
    const TMine* Mine = nullptr;
    QString FileName;
    const TColumnArray* UzelColumns = nullptr;
    const TColumnArray* BranchColumns = nullptr;
    std::vector<TMineObject*> Uzels;
    std::vector<TMineObject*> Branches;
    const TColumnArray* ResultColumns = nullptr;
    std::vector<const THydroBranch*> Results;
    // The results option's caption, for the result table's title.
    QString ResultsCaption;
    std::vector<const TCrane*> Washers;
    std::vector<const TCrane*> Lowers;
    // Printed after the result rows when there are any.
    QStringList Messages;
    bool TitlePage = false;
    bool PageNumbers = true;
    QDateTime Now;
    std::function<void()> ProcessEvents;
};

// The document's mine, file name and column layouts, and its nodes and
// workings as chosen; a file holds no selection, so every row by default.
void FillTablesReport(const TDocumentState& Document, TTablesReport& Report, TReportRows Uzels = rrAll,
                      TReportRows Branches = rrAll);

// Nothing is drawn (not even a page) without a title page and rows.
void DrawTablesDocument(TPreviewDocument& Doc, const TTablesReport& Report);
