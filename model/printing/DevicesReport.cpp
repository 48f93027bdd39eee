/*
 * Builds the device list printout on a preview document. DrawDevicesDocument opens a portrait
 * document, draws an optional title page, then a table of the printout's rows, and ends the
 * document even when drawing throws. The title page shows the printout's filter texts and the
 * counts that CountDevicesByKind gathers from the fire-fighting pipes' devices. Rows[0] of the
 * printout holds the column captions and later rows hold the data, so data row n is Rows[n + 1];
 * DeviceRowsToPrint and RowTexts both keep that offset.
 */
#include "model/printing/DevicesReport.h"

#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/printing/ReportText.h"
#include "model/printing/Table.h"

#include <memory>

// Every device of the fire-fighting pipes counts in All. Cranes and gates also count in their kind
// and, when consuming or closed, in Consumers or ClosedGates. Vacuum pumps, slits, connections,
// numbers and fire machines count only in All.
TDeviceCounts CountDevicesByKind(const TMine& Mine)
{
    TDeviceCounts c;
    for (const TMineObject* o : Mine.DeviceLists(pkFire)) {
        const auto* d = static_cast<const TDevice*>(o);
        ++c.All;
        switch (d->GetKind()) {
        case dkCrane:
            ++c.Cranes;
            if (static_cast<const TCrane*>(d)->ConsumptionOn())
                ++c.Consumers;
            break;
        case dkGate:
            ++c.Gates;
            if (static_cast<const TGate*>(d)->Closed())
                ++c.ClosedGates;
            break;
        case dkPump:
            ++c.Pumps;
            break;
        case dkReducer:
            ++c.Reducers;
            break;
        case dkJetBreakTank:
            ++c.Tanks;
            break;
        case dkVacuumPump:
        case dkSlit:
        case dkConnection:
        case dkNumberDev:
        case dkFireMachine:
            break;
        }
    }
    return c;
}

namespace {

// The text is trimmed and lower-cased before comparing, so " БРС " matches too.
bool IsTankText(const QString& KindText)
{
    return KindText.toLower().trimmed() == QStringLiteral("брс");
}

void DrawTitlePage(TPreviewDocument& Doc, TPreviewCanvas& Canvas, const TDevicesReport& R)
{
    const double w = UsableWidth(Doc);
    double y = DrawTitleHead(Doc, Canvas, R.Now, ProgramLineWithVersion());
    y += 1;
    SetReportFont(Canvas, QStringLiteral("Times New Roman"), 18, FontStyle::Bold);
    WriteLineWithBreak(Doc, Canvas, 0, y, QStringLiteral("Таблица устройств."));
    WriteLineWithBreak(Doc, Canvas, 0, y, QStringLiteral("Шахта \"%1\"").arg(R.MineName));
    y += 0.7;
    Canvas.Line(0.7, y, w / 2, y);
    y += 0.3;
    const double top = y;
    SetReportFont(Canvas, QStringLiteral("Arial"), 10, FontStyle::Bold);
    for (const char* label : {"Пласт: ", "Трубопровод: ", "Устройства: "})
        WriteLineWithBreak(Doc, Canvas, 1, y, QString::fromUtf8(label));
    // Each WriteLineWithBreak moved y down a line, so going back to the labels' first line puts
    // each value beside its label, 2.8 further right.
    y = top;
    SetReportFont(Canvas, QStringLiteral("Arial"), 10);
    WriteLineWithBreak(Doc, Canvas, 3.8, y, R.Printout.LayerText.toLower());
    WriteLineWithBreak(Doc, Canvas, 3.8, y, R.Printout.PipeText.toLower());
    WriteLineWithBreak(Doc, Canvas, 3.8, y, DeviceKindLine(R.Printout.KindText));
    y += 0.3;
    Canvas.Line(0.7, y, w / 2, y);
    y += 0.7;
    const TDeviceCounts& c = R.Counts;
    WriteLineWithBreak(Doc, Canvas, 1, y, QStringLiteral("Всего устройств: %1").arg(c.All));
    y += 0.2;
    WriteLineWithBreak(Doc, Canvas, 2, y, QStringLiteral("всего кранов: %1").arg(c.Cranes));
    WriteLineWithBreak(Doc, Canvas, 2.5, y, QStringLiteral("потребителей: %1").arg(c.Consumers));
    WriteLineWithBreak(Doc, Canvas, 2, y, QStringLiteral("всего задвижек: %1").arg(c.Gates));
    WriteLineWithBreak(Doc, Canvas, 2.5, y, QStringLiteral("закрытых задвижек: %1").arg(c.ClosedGates));
    WriteLineWithBreak(Doc, Canvas, 2, y, QStringLiteral("всего насосов: %1").arg(c.Pumps));
    WriteLineWithBreak(Doc, Canvas, 2, y, QStringLiteral("всего гидроредукторов: %1").arg(c.Reducers));
    WriteLineWithBreak(Doc, Canvas, 2, y, QStringLiteral("всего резеруаров(БРС): %1").arg(c.Tanks));
}

void SetupDeviceTable(TTable& T, const TDevicesReport& R)
{
    const QStringList& captions = R.Printout.Rows.front();
    T.Header.Format = DT_CENTER | DT_VCENTER;
    T.Header.Font.Name = QStringLiteral("Arial");
    T.Header.Font.Style = FontStyle::Bold;
    T.Header.Font.SetSize(9);
    // The widths were measured in screen pixels, and a non-positive density falls back to 38
    // pixels per centimetre. A 190-pixel column at 38 becomes 190 / 38 + 0.2 = 5.2.
    const int ppcm = R.ScreenPixelsPerCm > 0 ? R.ScreenPixelsPerCm : 38;
    for (int i = 0; i < T.ColCount(); ++i) {
        const auto k = std::size_t(i);
        // A column beyond the caption row gets an empty heading.
        T.Header.Cells[k] = THeaderCell{i, 0, i, 0, i < captions.size() ? captions[i] : QString()};
        TColumn& col = T.Columns[k];
        col.Width = double(R.Printout.ColumnWidths[k]) / ppcm + 0.2;
        // The first column is centred and the second is bold; the rest are plain and left-aligned.
        col.Format = i == 0 ? DT_CENTER : DT_LEFT;
        col.Font.Name = QStringLiteral("Arial");
        col.Font.Style = i == 1 ? FontStyle::Bold : 0;
        col.Font.SetSize(8);
    }
    T.SetTitle({DeviceTableTitle(R.Printout.KindText)}, QStringLiteral("Arial"), FontStyle::Bold, 14,
               QStringLiteral("Arial"), FontStyle::Bold, 14);
    T.SetParams(true, 1, 1.0, 0.5, 0, 0.002, 0.03, true);
}

TTexts RowTexts(const TDevicesReport& R, int DataRow, int Cols)
{
    TTexts texts;
    // Rows[0] holds the captions, so data row n is Rows[n + 1]. A negative or too large index
    // yields a row of empty cells, and the result is padded with empty strings or cut to exactly
    // Cols cells.
    const std::size_t i = std::size_t(DataRow) + 1;
    if (DataRow >= 0 && i < R.Printout.Rows.size())
        texts = R.Printout.Rows[i];
    while (texts.size() < Cols)
        texts << QString();
    return texts.mid(0, Cols);
}

void PrintDeviceTable(TTable& T, const TDevicesReport& R)
{
    const std::vector<int>& rows = R.RowsToPrint;
    const int cols = T.ColCount();
    // The first row is handed over as the next row before the table begins, just as each later row
    // is handed over before the row ahead of it is written.
    if (!rows.empty())
        T.SetNextCells(RowTexts(R, rows.front(), cols));
    T.BeginTable(0);
    try {
        for (std::size_t n = 0; n < rows.size(); ++n) {
            if (R.ProcessEvents)
                R.ProcessEvents();
            T.Cells = RowTexts(R, rows[n], cols);
            // The last row has no successor, so it gets empty next cells and false, and WriteRow
            // is told it is last.
            const bool last = n + 1 == rows.size();
            if (!last)
                T.SetNextCells(RowTexts(R, rows[n + 1], cols));
            else
                T.SetNextCells({}, false);
            T.WriteRow(last);
        }
    } catch (...) {
        T.EndTable();
        throw;
    }
    T.EndTable();
}

} // namespace

QString DeviceKindLine(const QString& KindText)
{
    // A tank kind is upper-cased whole; any other kind is lower-cased.
    return IsTankText(KindText) ? KindText.toUpper() : KindText.toLower();
}

QString DeviceTableTitle(const QString& KindText)
{
    // Other kinds get only their first letter upper-cased, and an empty kind stays empty inside
    // the parentheses.
    QString kind = KindText.toLower();
    if (IsTankText(KindText))
        kind = KindText.toUpper();
    else if (!kind.isEmpty())
        kind[0] = kind[0].toUpper();
    return QStringLiteral("Таблица устройств (%1)").arg(kind);
}

std::vector<int> DeviceRowsToPrint(const TDevicePrintout& Printout, bool SelectedOnly)
{
    // The selected rows are returned as stored. Otherwise every data row from 0 is listed, so four
    // Rows (captions plus three) give 0, 1, 2.
    if (SelectedOnly)
        return Printout.SelectedRows;
    std::vector<int> rows;
    for (int i = 0; i + 1 < int(Printout.Rows.size()); ++i)
        rows.push_back(i);
    return rows;
}

void DrawDevicesDocument(TPreviewDocument& Doc, const TDevicesReport& Report)
{
    std::unique_ptr<TPreviewCanvas> canvas = Doc.BeginDocument(poPortrait);
    try {
        const int cols = int(Report.Printout.ColumnWidths.size());
        if (Report.TitlePage)
            DrawTitlePage(Doc, *canvas, Report);
        // A table is drawn only when there is at least one data row after the captions and
        // ColumnWidths is not empty, since SetupDeviceTable reads a width for every column. The
        // new page after the title page is added only when a table follows.
        if (Report.Printout.Rows.size() > 1 && cols > 0) {
            if (Report.TitlePage)
                Doc.NewPage(*canvas, poPortrait);
            // The last argument is 0.7 with page numbers and 0 without.
            TTable table(canvas.get(), poPortrait, cols, cols, Report.PageNumbers ? 0.7 : 0);
            SetupDeviceTable(table, Report);
            PrintDeviceTable(table, Report);
        }
    } catch (...) {
        // The canvas goes back to the document whether or not drawing threw.
        Doc.EndDocument(std::move(canvas));
        throw;
    }
    Doc.EndDocument(std::move(canvas));
}
