#include "model/printing/TablesReport.h"

#include "model/document/ColumnModel.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/printing/DevicesReport.h"
#include "model/printing/ReportText.h"
#include "model/printing/Table.h"

#include <QFileInfo>

#include <memory>

void CollectReportRows(const TMineObjectList& Source, TReportRows Rows, std::vector<TMineObject*>& Dest)
{
    if (Rows == rrNone)
        return;
    for (int i = 0; i < Source.Count(); ++i)
        if (Rows == rrAll || Source.Items(i)->Selected())
            Dest.push_back(Source.Items(i));
}

double UzelPrintWidth(int Param)
{
    static const double widths[] = {1.2, 1.5, 1.5, 1.5};
    return Param >= 0 && Param < 4 ? widths[Param] : 1.5;
}

QString ReportColumnCaption(const QString& Caption, const QString& UnitsLine)
{
    return Caption + UnitsLine.left(30);
}

namespace {

void DrawTitlePage(TPreviewDocument& Doc, TPreviewCanvas& Canvas, const TTablesReport& R)
{
    double y = DrawTitleHead(Doc, Canvas, R.Now, ProgramLineShort());
    y += 1;
    SetReportFont(Canvas, QStringLiteral("Times New Roman"), 18, FontStyle::Bold);
    if (!R.Uzels.empty() || !R.Branches.empty())
        WriteLineWithBreak(Doc, Canvas, 0, y, QStringLiteral("Исходные данные."));
    const QString mine = R.Mine ? R.Mine->Name() : QString();
    WriteLineWithBreak(Doc, Canvas, 0, y, QStringLiteral("Шахта \"%1\"").arg(mine));
    SetReportFont(Canvas, QStringLiteral("Times New Roman"), 12, FontStyle::Bold);
    y += 0.2;
    WriteLineWithBreak(Doc, Canvas, 0, y,
                       QStringLiteral("Файл \"%1\"").arg(QFileInfo(R.FileName).fileName()));
    y += 1;
    SetReportFont(Canvas, QStringLiteral("Arial"), 10);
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
    std::vector<const TColumnInfo*> out;
    for (const TColumnInfo& c : Columns.Records())
        if (c.Visible)
            out.push_back(&c);
    return out;
}

unsigned AlignmentFormat(const TColumnInfo& C)
{
    return C.Alignment == 2 ? DT_RIGHT : C.Alignment == 1 ? DT_CENTER : DT_LEFT;
}

using TCellText = std::function<QString(const TMineObject&, const TColumnInfo&)>;

void PrintObjectTable(TPreviewCanvas& Canvas, const TTablesReport& R, const QString& Title,
                      const std::vector<const TColumnInfo*>& Cols, const std::vector<TMineObject*>& Rows,
                      bool WordWrap, const std::function<double(const TColumnInfo&)>& Width,
                      const TCellText& Text)
{
    const int n = int(Cols.size());
    TTable t(&Canvas, poPortrait, n, n, R.PageNumbers ? 0.7 : 0);
    t.Header.Format = DT_CENTER | DT_VCENTER;
    t.Header.Font.Name = QStringLiteral("Arial");
    t.Header.Font.Style = FontStyle::Bold;
    t.Header.Font.SetSize(9);
    for (int i = 0; i < n; ++i) {
        const TColumnInfo& c = *Cols[std::size_t(i)];
        t.Header.Cells[std::size_t(i)] = THeaderCell{i, 0, i, 0, ReportColumnCaption(c.Caption, c.UnitsLine)};
        TColumn& col = t.Columns[std::size_t(i)];
        col.Width = Width(c);
        col.Format = AlignmentFormat(c);
        col.Font.Name = QStringLiteral("Arial");
        col.Font.Style = c.Param == 0 ? FontStyle::Bold : 0;
        col.Font.SetSize(8);
    }
    t.SetTitle({Title}, QStringLiteral("Arial"), FontStyle::Bold, 14, QStringLiteral("Arial"),
               FontStyle::Bold, 12);
    t.SetParams(true, 1, 1.0, 0.5, 0, 0.002, 0.03, WordWrap);
    const auto texts = [&](std::size_t row) {
        TTexts out;
        for (const TColumnInfo* c : Cols)
            out << Text(*Rows[row], *c);
        return out;
    };
    if (WordWrap && !Rows.empty())
        t.SetNextCells(texts(0));
    t.BeginTable(0);
    try {
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            if (R.ProcessEvents)
                R.ProcessEvents();
            t.Cells = texts(i);
            const bool last = i + 1 == Rows.size();
            if (WordWrap)
                t.SetNextCells(last ? TTexts() : texts(i + 1), !last);
            t.WriteRow(last);
        }
    } catch (...) {
        t.EndTable();
        throw;
    }
    t.EndTable();
}

} // namespace

void DrawTablesDocument(TPreviewDocument& Doc, const TTablesReport& Report)
{
    const bool nodes = !Report.Uzels.empty() && Report.UzelColumns && Report.UzelColumns->VisibleCount() > 0;
    const bool workings =
        !Report.Branches.empty() && Report.BranchColumns && Report.BranchColumns->VisibleCount() > 0;
    if (!Report.TitlePage && !nodes && !workings)
        return;
    std::unique_ptr<TPreviewCanvas> canvas = Doc.BeginDocument(poPortrait);
    try {
        bool drawn = false;
        if (Report.TitlePage) {
            DrawTitlePage(Doc, *canvas, Report);
            drawn = true;
        }
        if (nodes) {
            if (drawn)
                Doc.NewPage(*canvas, poPortrait);
            PrintObjectTable(
                *canvas, Report, QStringLiteral("Топологическая таблица узлов"), Visible(*Report.UzelColumns),
                Report.Uzels, false, [](const TColumnInfo& c) { return UzelPrintWidth(c.Param); },
                [](const TMineObject& o, const TColumnInfo& c) {
                    return UzelCellText(static_cast<const TUzel&>(o), c);
                });
            drawn = true;
        }
        if (workings) {
            if (drawn)
                Doc.NewPage(*canvas, poPortrait);
            PrintObjectTable(
                *canvas, Report, QStringLiteral("Топологическая таблица ветвей"),
                Visible(*Report.BranchColumns), Report.Branches, true,
                [](const TColumnInfo& c) { return double(c.WidthFactor); },
                [](const TMineObject& o, const TColumnInfo& c) {
                    return BranchCellText(static_cast<const TBranch&>(o), c);
                });
        }
    } catch (...) {
        Doc.EndDocument(std::move(canvas));
        throw;
    }
    Doc.EndDocument(std::move(canvas));
}
