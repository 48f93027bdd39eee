// Recorded report pages: replay against drawing the same commands with
// QPainter, the memory of many pages, and a page switch among them.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/printing/PreviewDocument.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Both RecordPage and DrawDirect draw this many lines and this many text runs, so the two draw the
// same count of commands.
constexpr int Runs = 2000;

QString RunText(int I)
{
    return QStringLiteral("Выработка %1, узел %2").arg(I).arg(I * 3 % 997);
}

// 2,000 text runs and 2,000 lines, as a table page has them.
std::shared_ptr<TPageRecording> RecordPage(int Seed)
{
    auto page = std::make_shared<TPageRecording>(654, 1022);
    TPageCanvas c(page, 96, FixedTextMeasure);
    c.Font.SetSize(10);
    c.Brush.Style = bsClear;
    // Each step records a line and a text run, with every seventh run bold. Seed shifts the Y
    // positions so pages differ, and positions wrap at 1000, so with Seed 0 step 1000 lands back
    // on Y 0.
    for (int i = 0; i < Runs; ++i) {
        c.Font.Style = i % 7 == 0 ? FontStyle::Bold : 0;
        c.MoveTo(0, (i + Seed) % 1000);
        c.LineTo(650, (i + Seed) % 1000);
        c.TextOut((i * 37) % 500, (i * 13 + Seed) % 1000, RunText(i));
    }
    page->Squeeze();
    return page;
}

QTransform Zoom200()
{
    return QTransform::fromScale(2, 2);
}

double Ms(std::chrono::steady_clock::time_point T0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
}

// The same commands straight onto QPainter.
void DrawDirect(QImage& Image)
{
    QPainter p(&Image);
    p.setTransform(Zoom200());
    TFont font;
    font.SetSize(10);
    QFont normal = CanvasQFont(font, &Image);
    font.Style = FontStyle::Bold;
    QFont bold = CanvasQFont(font, &Image);
    p.setPen(QPen(Qt::black, 0));
    for (int i = 0; i < Runs; ++i) {
        // This follows RecordPage's loop with Seed 0, which is why BM_ReplayPage compares it with
        // RecordPage(0).
        p.drawLine(0, i % 1000, 650, i % 1000);
        p.setFont(i % 7 == 0 ? bold : normal);
        p.drawText(QPoint((i * 37) % 500, (i * 13) % 1000 + 12), RunText(i));
    }
}

void BM_ReplayPage(benchmark::State& State)
{
    const auto page = RecordPage(0);
    // Twice the page size in each direction, matching the 2x scale of Zoom200, so the whole page
    // falls on the image.
    QImage image(654 * 2, 1022 * 2, QImage::Format_RGB32);
    double replay = 0, direct = 0;
    long n = 0;
    for (auto _ : State) {
        // Both drawings start from a white image, with each fill kept outside its timing; the
        // painter's scope closes before the replay time is read, so ending the painter is counted.
        image.fill(Qt::white);
        auto t0 = std::chrono::steady_clock::now();
        {
            QPainter p(&image);
            page->Replay(p, Zoom200());
        }
        replay += Ms(t0);
        image.fill(Qt::white);
        t0 = std::chrono::steady_clock::now();
        DrawDirect(image);
        direct += Ms(t0);
        ++n;
    }
    // n is the number of timed iterations, 10 as registered.
    State.counters["replay_ms"] = replay / double(n);
    State.counters["direct_ms"] = direct / double(n);
    State.counters["replay_vs_direct"] = direct > 0 ? replay / direct : 0;
}
BENCHMARK(BM_ReplayPage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ManyPages(benchmark::State& State)
{
    // Pages are recorded inside the timed loop; the clear at its start leaves only the last pass's
    // pages for the counts and the switch below.
    const long pages = BenchSize(5000, 3);
    std::vector<std::shared_ptr<TPageRecording>> document;
    for (auto _ : State) {
        document.clear();
        for (long i = 0; i < pages; ++i)
            document.push_back(RecordPage(int(i)));
    }
    std::size_t overhead = 0, commands = 0;
    for (const auto& page : document) {
        overhead += page->OverheadBytes();
        commands += page->CommandCount();
    }
    // A page switch: the shown page replayed at 100 % onto the control's image.
    QImage image(800, 1100, QImage::Format_RGB32);
    double worst = 0, total = 0;
    // The fill and the painter's setup and end count toward each switch.
    for (long k = 0; k < 10; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        image.fill(Qt::gray);
        QPainter p(&image);
        // Multiplying by 7919 scatters the picks across the document: with 5000 pages they are 0,
        // 2919, 838 and so on; with 3 pages they are 0, 2, 1.
        document[std::size_t(k * 7919 % pages)]->Replay(p, QTransform());
        p.end();
        const double ms = Ms(t0);
        worst = std::max(worst, ms);
        total += ms;
    }
    State.counters["page_switch_ms_mean"] = total / 10;
    State.counters["commands"] = double(commands);
    // Guarded so that a document with no commands reports 0 instead of dividing by zero.
    State.counters["bytes_per_command"] = commands ? double(overhead) / double(commands) : 0;
    State.counters["page_switch_ms_worst"] = worst;
}
BENCHMARK(BM_ManyPages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
