#pragma once
// The document report: an optional title page, then the node and working
// tables of the document, each from a page of its own, in the document's
// column order and visibility. The result tables stay empty in this
// program: no result rows are ever produced.
#include "model/printing/PreviewDocument.h"

#include <QDateTime>

#include <functional>

class TColumnArray;
class TMine;
class TMineObject;
class TMineObjectList;

// The node and working tables' row choices.
enum TReportRows { rrAll = 0, rrSelected = 1, rrNone = 2 };

// Every object of Source (all, the selected ones or none) added to Dest.
void CollectReportRows(const TMineObjectList& Source, TReportRows Rows, std::vector<TMineObject*>& Dest);

// Print width of a node column by its kind, in cm.
double UzelPrintWidth(int Param);
// Caption and units line of a column's header cell, the units cut to 30.
QString ReportColumnCaption(const QString& Caption, const QString& UnitsLine);

struct TTablesReport {
    const TMine* Mine = nullptr;
    QString FileName;
    const TColumnArray* UzelColumns = nullptr;
    const TColumnArray* BranchColumns = nullptr;
    std::vector<TMineObject*> Uzels;
    std::vector<TMineObject*> Branches;
    bool TitlePage = false;
    bool PageNumbers = true;
    QDateTime Now;
    std::function<void()> ProcessEvents;
};

// Nothing is drawn (not even a page) without a title page and rows.
void DrawTablesDocument(TPreviewDocument& Doc, const TTablesReport& Report);
