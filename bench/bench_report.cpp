// The document report of generated mines, both tables in full: prepared in
// the report window with its progress window and printed to the "PDF file"
// printer, against drawing the same page texts and lines with QPainter
// straight into a PDF; then how time, memory and a page switch grow with
// ten times the mine. Times are processor time of the thread.
#include "bench/BenchMain.h"
#include "bench/BenchMemory.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/printing/PageRecording.h"
#include "model/printing/TablesReport.h"
#include "printing/NewPrinters.h"
#include "printing/PrevForm.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintPreview.h"
#include "tests/support/FakeMessageService.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace {

class TAllPages : public IPrintDialogs {
public:
    bool ExecutePrint(TPrinter&, int pageCount, TPrintRequest& request) override
    {
        request = {0, pageCount - 1, 1};
        return true;
    }
    bool ExecuteSetup(TPrinter&) override { return false; }
    bool ExecutePrinterChoice(TPrinter&) override { return false; }
};

// Processor time of the thread, so that the figures hold on a busy machine.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TReportRun {
    double PrepareMs = 0, PrintMs = 0, BaselineMs = 0, BaselineFontPerItemMs = 0, ReplayMs = 0,
           SwitchWorstMs = 0;
    int Pages = 0;
    long PeakKb = 0, RecordingBytes = 0;
};

// The texts and lines of every page, drawn onto a PDF without any layout:
// each font made once and set when it changes, as plain code would. With
// `FontPerItem` a new font is set and its metrics asked for every text, the
// baseline before.
double DrawBaseline(const TPreviewDocument& Doc, const QString& Pdf, bool FontPerItem = false)
{
    struct TItem {
        bool Text;
        QString String;
        TFont Font;
        int X1, Y1, X2, Y2;
    };
    std::vector<std::vector<TItem>> pages;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        TRecordingCanvas r;
        Doc.Page(p).Recording()->Replay(r);
        std::vector<TItem> items;
        for (const TRecordedCall& c : r.Calls()) {
            const auto arg = [&](std::size_t i) { return i < c.Args.size() ? c.Args[i] : 0; };
            if (!c.Text.isEmpty())
                items.push_back({true, c.Text, c.Font, arg(0), arg(1), 0, 0});
            else if (c.Op == QLatin1String("LineTo"))
                items.push_back({false, QString(), c.Font, arg(0), arg(1), arg(2), arg(3)});
        }
        pages.push_back(std::move(items));
    }
    // The fonts of the texts, each once, with their ascents: known to plain
    // code before it draws.
    QPdfWriter probe(Pdf + QStringLiteral(".fonts"));
    probe.setResolution(96);
    std::vector<std::pair<QFont, int>> fonts;
    std::vector<std::vector<int>> fontOf(pages.size());
    if (!FontPerItem)
        for (std::size_t i = 0; i < pages.size(); ++i)
            for (const TItem& item : pages[i]) {
                int k = -1;
                if (item.Text) {
                    const QFont f = CanvasQFont(item.Font, &probe);
                    for (std::size_t j = 0; j < fonts.size() && k < 0; ++j)
                        if (fonts[j].first == f)
                            k = int(j);
                    if (k < 0) {
                        fonts.emplace_back(f, QFontMetrics(f, &probe).ascent());
                        k = int(fonts.size()) - 1;
                    }
                }
                fontOf[i].push_back(k);
            }
    const double t0 = CpuMs();
    QPdfWriter writer(Pdf);
    writer.setResolution(96);
    QPainter p(&writer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        int current = -1;
        for (std::size_t n = 0; n < pages[i].size(); ++n) {
            const TItem& item = pages[i][n];
            if (!item.Text) {
                p.drawLine(item.X1, item.Y1, item.X2, item.Y2);
            } else if (FontPerItem) {
                p.setFont(CanvasQFont(item.Font, &writer));
                p.drawText(QPoint(item.X1, item.Y1 + p.fontMetrics().ascent()), item.String);
            } else {
                const int k = fontOf[i][n];
                if (k != current)
                    p.setFont(fonts[size_t(k)].first);
                current = k;
                p.drawText(QPoint(item.X1, item.Y1 + fonts[size_t(k)].second), item.String);
            }
        }
    }
    p.end();
    return CpuMs() - t0;
}

// The recorded pages replayed onto a PDF writer: the replay without the printer.
double ReplayToWriter(const TPreviewDocument& Doc, const QString& Pdf)
{
    const double t0 = CpuMs();
    QPdfWriter writer(Pdf);
    writer.setResolution(96);
    QPainter p(&writer);
    for (int i = 0; i < Doc.PageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        Doc.Page(i).Recording()->Replay(p, QTransform());
    }
    p.end();
    return CpuMs() - t0;
}

TReportRun RunReport(int Workings, bool Baseline)
{
    TDocumentState state;
    GenerateLargeDocument(state, Workings, 41);
    state.SetFileName(QStringLiteral("/data/generated.tnv"));
    TTablesReport report;
    FillTablesReport(state, report);
    report.TitlePage = true;
    report.Now = QDateTime::currentDateTime();
    // As the program lets events through while the report is built.
    report.ProcessEvents = ReportEvents();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    Printer().SystemPrinters = [] { return QStringList(); };
    Printer().AskFileName = [&](const QString&) { return pdf; };
    Printer().SetPrinterIndex(0);

    TFakeMessageService messages;
    TAllPages dialogs;
    TReportRun run;
    ResetPeak();
    {
        TPrevForm form(messages, dialogs);
        form.FileName = report.FileName;
        form.TitlePage = true;
        form.Builder = [&](TPreviewDocument& doc) { DrawTablesDocument(doc, report); };
        double t0 = CpuMs();
        form.PrepareReport();
        run.PrepareMs = CpuMs() - t0;
        TPrintPreview& preview = *form.PrintPreview();
        run.Pages = preview.PageCount();
        for (int i = 0; i < run.Pages; ++i)
            run.RecordingBytes += long(preview.Document().Page(i).Recording()->OverheadBytes());
        t0 = CpuMs();
        form.ActPrintExecute();
        run.PrintMs = CpuMs() - t0;
        run.PeakKb = long(StatusMb("VmHWM:") * 1024);
        // A page switch: the control shows another page and paints it.
        preview.resize(800, 1000);
        for (int k = 0; k < 10 && run.Pages > 0; ++k) {
            t0 = CpuMs();
            preview.SetPageIndex(int(long(k) * 7919 % run.Pages));
            preview.grab();
            run.SwitchWorstMs = std::max(run.SwitchWorstMs, CpuMs() - t0);
        }
        if (Baseline) {
            run.BaselineMs = DrawBaseline(preview.Document(), dir.filePath(QStringLiteral("baseline.pdf")));
            run.BaselineFontPerItemMs =
                DrawBaseline(preview.Document(), dir.filePath(QStringLiteral("baseline-fonts.pdf")), true);
            run.ReplayMs = ReplayToWriter(preview.Document(), dir.filePath(QStringLiteral("replay.pdf")));
        }
    }
    return run;
}

void Report(benchmark::State& State, const char* Prefix, const TReportRun& R)
{
    const std::string p(Prefix);
    State.counters[p + "pages"] = R.Pages;
    State.counters[p + "prepare_ms"] = R.PrepareMs;
    State.counters[p + "print_ms"] = R.PrintMs;
    State.counters[p + "peak_mb"] = double(R.PeakKb) / 1024;
    State.counters[p + "recording_bytes_per_page"] = R.Pages ? double(R.RecordingBytes) / R.Pages : 0;
    State.counters[p + "page_switch_ms_worst"] = R.SwitchWorstMs;
}

// About 100 pages.
void BM_HundredPageReport(benchmark::State& State)
{
    const int workings = int(BenchSize(1200, 20));
    TReportRun run;
    for (auto _ : State)
        run = RunReport(workings, true);
    Report(State, "", run);
    State.counters["baseline_ms"] = run.BaselineMs;
    State.counters["replay_to_writer_ms"] = run.ReplayMs;
    State.counters["report_vs_baseline"] =
        run.BaselineMs > 0 ? (run.PrepareMs + run.PrintMs) / run.BaselineMs : 0;
    // Against the baseline before, which set a new font for every text.
    State.counters["report_vs_font_per_item"] =
        run.BaselineFontPerItemMs > 0 ? (run.PrepareMs + run.PrintMs) / run.BaselineFontPerItemMs : 0;
}
BENCHMARK(BM_HundredPageReport)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten times the mine: at most twelve times the time, memory by the pages.
void BM_LargeMineReport(benchmark::State& State)
{
    const int large = int(BenchSize(100000, 200));
    TReportRun small, big;
    for (auto _ : State) {
        small = RunReport(large / 10, false);
        big = RunReport(large, false);
    }
    Report(State, "small_", small);
    Report(State, "large_", big);
    const double smallMs = small.PrepareMs + small.PrintMs;
    State.counters["time_ratio_10x"] = smallMs > 0 ? (big.PrepareMs + big.PrintMs) / smallMs : 0;
    State.counters["pages_ratio_10x"] = small.Pages ? double(big.Pages) / small.Pages : 0;
}
BENCHMARK(BM_LargeMineReport)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
