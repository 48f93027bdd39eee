#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "app/dialogs/FreeNumUnit.h"
#include "model/base/VectorState.h"
#include "model/mine/Device.h"
#include "tests/support/GridTestDocument.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

// The document grids on a big mine: 100,000 nodes and 150,000 workings (the
// fire pipe laid on two thirds), and the free-number search over 200,000
// used numbers.
namespace {

long Nodes()
{
    return BenchSize(100000, 20);
}

void Populate(TMine& mine, long nodes)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-5000, 5000);
    for (long i = 1; i <= nodes; ++i) {
        auto* u = new TUzel(&mine, int(i));
        u->SetX(coord(rng));
        u->SetY(coord(rng));
        u->SetZ(coord(rng) / 20);
    }
    const long workings = nodes * 3 / 2;
    for (long i = 1; i <= workings; ++i) {
        const int from = int((i - 1) % nodes) + 1;
        const int to = int((from + 1 + i % 3) % nodes) + 1;
        if (i % 3)
            LaidWorking(mine, int(i), from, to, i % 2 ? 150 : 100, 4);
        else
            new TBranch(&mine, int(i), from, to);
    }
}

std::unique_ptr<TGridTestDocument> BigDocument(long nodes = Nodes())
{
    auto doc = std::make_unique<TGridTestDocument>();
    Populate(doc->Doc.Mine(), nodes);
    doc->Refill();
    doc->resize(1200, 700);
    return doc;
}

// Counts the cells a repaint draws, then draws them as the grid does.
class TCountingDelegate : public QStyledItemDelegate {
public:
    explicit TCountingDelegate(QAbstractItemDelegate* inner) : m_inner(inner) { }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        ++Cells;
        m_inner->paint(p, o, i);
    }
    mutable long Cells = 0;

private:
    QAbstractItemDelegate* m_inner;
};

// One paint of the working grid's visible part, as the screen would do it.
void PaintVisible(TMineGrid* grid, QImage& image)
{
    image.fill(Qt::white);
    grid->viewport()->render(&image);
}

void BM_OpenGrids(benchmark::State& state)
{
    // The grids of a document that already holds the mine: nothing is
    // filled row by row, so this is the same for any size.
    TGridTestDocument source;
    Populate(source.Doc.Mine(), Nodes());
    for (auto _ : state) {
        auto* uzels = CreateUzelGrid(source, &source);
        auto* branches = CreateBranchGrid(source, &source);
        uzels->UpdateRowCount(true);
        branches->UpdateRowCount(true);
        benchmark::DoNotOptimize(branches->RowCount());
        state.PauseTiming();
        delete uzels;
        delete branches;
        source.UzelGrid = source.UGrid;
        source.BranchGrid = source.BGrid;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(source.Doc.Mine().Branches().Count());
}
BENCHMARK(BM_OpenGrids)->Unit(benchmark::kMillisecond);

void BM_ScrollAndRepaint(benchmark::State& state)
{
    auto doc = BigDocument();
    doc->show();
    TMineGrid* grid = doc->BGrid;
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    QScrollBar* bar = grid->verticalScrollBar();
    QAbstractItemDelegate* own = grid->itemDelegate();
    TCountingDelegate counting(own);
    grid->setItemDelegate(&counting);
    std::mt19937 rng(3);
    long paints = 0;
    for (auto _ : state) {
        bar->setValue(int(rng() % unsigned(std::max(1, bar->maximum()))));
        PaintVisible(grid, image);
        ++paints;
    }
    grid->setItemDelegate(own);
    state.counters["rows"] = double(grid->ObjectCount());
    state.counters["cells_per_paint"] = double(counting.Cells) / double(std::max(1L, paints));
    state.counters["visible"] = double(grid->viewport()->height() / grid->DefaultRowHeight());
}
BENCHMARK(BM_ScrollAndRepaint)->Unit(benchmark::kMillisecond);

// Each sort starts from the order of another key, as after a click on
// another header.
void BM_HeaderSortNodes(benchmark::State& state)
{
    auto doc = BigDocument();
    const int key = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SortUzels(*doc, key == 1 ? 2 : 1);
        state.ResumeTiming();
        SortUzels(*doc, key);
    }
    state.counters["nodes"] = double(doc->Doc.Mine().Uzels().Count());
}
// By number, by X.
BENCHMARK(BM_HeaderSortNodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HeaderSortWorkings(benchmark::State& state)
{
    auto doc = BigDocument();
    const int key = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SortBranches(*doc, key == 3 ? 4 : 3);
        state.ResumeTiming();
        SortBranches(*doc, key);
    }
    state.counters["workings"] = double(doc->Doc.Mine().Branches().Count());
}
// By number, by length, by comment, by diameter.
BENCHMARK(BM_HeaderSortWorkings)->Arg(0)->Arg(3)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_ShiftSelectEveryWorking(benchmark::State& state)
{
    auto doc = BigDocument(BenchTiny() ? Nodes() : long(state.range(0)));
    TMineGrid* grid = doc->BGrid;
    for (auto _ : state) {
        grid->FocusCell(1, 1);
        grid->FocusCell(grid->RowCount() - 1, 1, Qt::ShiftModifier);
        benchmark::DoNotOptimize(doc->Doc.Mine().Selection().Count());
    }
    state.counters["selected"] = double(doc->Doc.Mine().Selection().Count());
}
// A third of the mine and the whole: the time grows with the rows, no faster.
BENCHMARK(BM_ShiftSelectEveryWorking)->Arg(33334)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

std::vector<int> UsedNumbers()
{
    // 200,000 numbers with gaps of every size, shuffled.
    std::vector<int> used;
    const long n = BenchSize(200000, 20);
    std::mt19937 rng(11);
    int v = 0;
    for (long i = 0; i < n; ++i) {
        v += 1 + int(rng() % 3 == 0 ? rng() % 6 : 0);
        used.push_back(v);
    }
    std::shuffle(used.begin(), used.end(), rng);
    return used;
}

void BM_FreeNumberAutoPick(benchmark::State& state)
{
    const std::vector<int> used = UsedNumbers();
    for (auto _ : state)
        benchmark::DoNotOptimize(FirstFreeNumber(used, true));
    state.counters["used"] = double(used.size());
}
BENCHMARK(BM_FreeNumberAutoPick)->Unit(benchmark::kMillisecond);

void BM_FreeNumberList(benchmark::State& state)
{
    const std::vector<int> used = UsedNumbers();
    size_t entries = 0;
    for (auto _ : state) {
        auto list = ListFreeNumbers(used, true);
        entries = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["used"] = double(used.size());
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_FreeNumberList)->Unit(benchmark::kMillisecond);

void BM_FreeNumberOfANewNode(benchmark::State& state)
{
    // Collecting the numbers of 100,000 nodes and their devices, then the
    // automatic pick: what adding a node costs.
    TMine mine;
    Populate(mine, Nodes());
    for (long i = 1; i <= Nodes(); ++i) {
        TBranch* w = mine.FindBranch(int(i));
        TDevice* d = CreateDevice(w, w->Pipes().Water(pkFire), dkGate);
        d->SetNumber(int(Nodes() + i));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ChooseFreeNumber({}, mine, nkUzelsAndDevices, true, true));
    state.counters["used"] = double(Nodes() * 2);
}
BENCHMARK(BM_FreeNumberOfANewNode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
