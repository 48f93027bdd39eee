// The table engine laying out wrapped rows onto recorded pages through the
// real measurer, against measuring the same cell texts once each with
// QFontMetricsF; and how the time grows with ten times the rows. Times are
// processor time of the thread.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/printing/Table.h"

#include <benchmark/benchmark.h>

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <ctime>

namespace {

constexpr int Columns = 14;
// The working table's print widths.
constexpr double Widths[Columns] = {1.1, 1.2, 1.2, 1.2, 1.0, 3.0, 1.0, 1.2, 1.2, 1.4, 1.4, 1.4, 1.0, 1.0};

const QStringList& Remarks()
{
    static const QStringList r{
        QStringLiteral("Конвейерный штрек"),
        QStringLiteral("Вентиляционная сбойка у ствола N 2 до камеры насосов"),
        QString(),
        QStringLiteral("Уклон пласта"),
        QStringLiteral("Участок после ремонта, трубопровод заменён в прошлом квартале"),
    };
    return r;
}

// The cells of working I as the report writes them.
TTexts RowTexts(long I)
{
    TTexts t;
    t.reserve(Columns);
    t << QString::number(I + 1) << QString::number(I * 7 % 5000 + 1) << QString::number(I * 13 % 5000 + 1)
      << QString::number(double(I % 900) + 0.5, 'f', 2) << QString::number(I % 3) << Remarks()[int(I % 5)]
      << QString::number(I % 2) << QString::number(100 + I % 7 * 25) << QString::number(4 + I % 3)
      << QString::number(double(I % 333) * 0.7, 'f', 1) << QString::number(double(I % 211) * 1.3, 'f', 1)
      << QString::number(0.25 + double(I % 4) * 0.05, 'f', 2) << QString::number(I % 11)
      << QString::number(I % 17);
    return t;
}

// The thread's processor time, so that the figures hold on a busy machine.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TRun {
    double Ms = 0;
    int Pages = 0;
    std::size_t Commands = 0;
    std::size_t Bytes = 0;
};

TRun LayOut(long Rows)
{
    TPreviewDocument doc;
    doc.Margins().SetBottom(0.7);
    TRun run;
    const double t0 = CpuMs();
    {
        auto canvas = doc.BeginDocument(poLandscape);
        TTable table(canvas.get(), poLandscape, Columns, Columns, 0.7);
        table.SetTitle({QStringLiteral("Топологическая таблица ветвей")}, QStringLiteral("Arial"),
                       FontStyle::Bold, 14, QStringLiteral("Arial"), FontStyle::Bold, 12);
        for (int i = 0; i < Columns; ++i) {
            TColumn& c = table.Columns[std::size_t(i)];
            c.Width = Widths[i];
            c.Format = i == 5 ? DT_LEFT : DT_RIGHT;
            c.Font.Name = QStringLiteral("Arial");
            c.Font.Style = i == 0 ? FontStyle::Bold : 0;
            table.Header.Cells[std::size_t(i)] = THeaderCell{i, 0, i, 0, QStringLiteral("Кол.\r\n%1").arg(i)};
        }
        table.Header.Font.Name = QStringLiteral("Arial");
        table.Header.Font.Style = FontStyle::Bold;
        table.Header.Font.SetSize(9);
        table.Header.Format = DT_CENTER | DT_VCENTER;
        table.SetParams(true, 1, 1.0, 0.5, 0, 0.002, 0.03, true);
        TTexts next = RowTexts(0);
        table.SetNextCells(next);
        table.BeginTable(0);
        for (long i = 0; i < Rows; ++i) {
            table.Cells = next;
            const bool last = i + 1 == Rows;
            if (!last) {
                next = RowTexts(i + 1);
                table.SetNextCells(next);
            }
            table.WriteRow(last);
        }
        table.EndTable();
        doc.EndDocument(std::move(canvas));
    }
    run.Ms = CpuMs() - t0;
    run.Pages = doc.PageCount();
    for (int p = 0; p < doc.PageCount(); ++p) {
        const TPageRecording& page = *doc.Page(p).Recording();
        run.Commands += page.CommandCount();
        run.Bytes += page.OverheadBytes();
    }
    return run;
}

// Each cell text measured once, with metrics made beforehand.
double Baseline(long Rows)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(8);
    const QFontMetricsF m(CanvasQFont(font));
    double sum = 0;
    const double t0 = CpuMs();
    for (long i = 0; i < Rows; ++i)
        for (const QString& text : RowTexts(i))
            sum += m.horizontalAdvance(text);
    benchmark::DoNotOptimize(sum);
    return CpuMs() - t0;
}

void BM_TableRows(benchmark::State& State)
{
    const long rows = BenchSize(State.range(0), 50);
    TRun run;
    double baseline = 0;
    for (auto _ : State) {
        // Warmed up alike (the glyphs of every font shaped once), then the
        // better of two runs each, against the machine's noise.
        Baseline(1000);
        LayOut(1000);
        baseline = std::min(Baseline(rows), Baseline(rows));
        run = LayOut(rows);
        const TRun again = LayOut(rows);
        if (again.Ms < run.Ms)
            run = again;
    }
    State.counters["rows"] = double(rows);
    State.counters["engine_ms"] = run.Ms;
    State.counters["baseline_ms"] = baseline;
    State.counters["engine_vs_baseline"] = baseline > 0 ? run.Ms / baseline : 0;
    State.counters["pages"] = run.Pages;
    State.counters["page_bytes"] = double(run.Bytes);
    State.counters["bytes_per_command"] = run.Commands ? double(run.Bytes) / double(run.Commands) : 0;
}
BENCHMARK(BM_TableRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TableScaling(benchmark::State& State)
{
    const long small = BenchSize(10000, 20);
    TRun b;
    double smallMs = 0;
    int smallPages = 0;
    std::size_t smallBytes = 0;
    for (auto _ : State) {
        LayOut(1000);
        // Ten small runs around the large one, so that a change in the
        // machine's load weighs on both alike.
        smallMs = 0;
        for (int i = 0; i < 10; ++i) {
            if (i == 5)
                b = LayOut(small * 10);
            const TRun a = LayOut(small);
            smallMs += a.Ms;
            smallPages = a.Pages;
            smallBytes = a.Bytes;
        }
        smallMs /= 10;
    }
    State.counters["ms_small"] = smallMs;
    State.counters["ms_10x"] = b.Ms;
    State.counters["time_ratio_10x"] = smallMs > 0 ? b.Ms / smallMs : 0;
    State.counters["pages_small"] = smallPages;
    State.counters["pages_10x"] = b.Pages;
    State.counters["bytes_ratio_10x"] = smallBytes ? double(b.Bytes) / double(smallBytes) : 0;
}
BENCHMARK(BM_TableScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
