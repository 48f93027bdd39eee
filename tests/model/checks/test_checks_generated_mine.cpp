// The checks on generated mines of a few thousand workings with faults of
// every kind sown in: the whole outcome (each line, the object it points at,
// the marks the checks leave on the model) must stay exactly what it was
// when these fingerprints were taken, however the checks are made faster.
#include "model/checks/PipelineCheck.h"
#include "tests/model/support/CheckFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

// A fixed stream of numbers, the same on every platform.
class TDice {
public:
    // The seed is the whole state, so equal seeds replay the same stream.
    explicit TDice(std::uint32_t Seed) : m_state(Seed) { }
    std::uint32_t Next()
    {
        // Linear congruential step in unsigned 32-bit arithmetic, which wraps by definition; the
        // low 8 bits are dropped, so results stay below 2^24.
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // True once in N.
    bool OneIn(std::uint32_t N) { return Next() % N == 0; }
    // Modulo gives 0 to N-1; N must be positive.
    int Below(int N) { return int(Next() % std::uint32_t(N)); }

private:
    std::uint32_t m_state;
};

// Folds values one byte at a time into a 64-bit hash, so any change in a line, a number or their
// order changes Value.
class TFingerprint {
public:
    void Add(std::uint64_t V)
    {
        for (int i = 0; i < 8; ++i) {
            // Low byte first, XOR then multiply, eight rounds for every value whatever its size.
            m_hash ^= (V >> (8 * i)) & 0xFF;
            m_hash *= 0x100000001B3ull;
        }
    }
    void Add(const QString& S)
    {
        for (QChar c : S)
            Add(c.unicode());
        // An 0xFFFF end mark keeps neighbouring strings apart: "ab" then "c" hashes differently
        // from "a" then "bc".
        Add(0xFFFFu);
    }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

// Nodes in Rows x Cols, numbered out of list order where Shuffled; workings
// along the rows and down every other column; surface nodes with pumps above
// the first row; devices of every water kind on the fire pipes.
void Generate(TCheckBed& B, int Rows, int Cols, TDice& Dice, bool TopologyFaults)
{
    std::vector<TUzel*> grid;
    const int total = Rows * Cols;
    for (int i = 0; i < total; ++i) {
        const int r = i / Cols, c = i % Cols;
        // Numbers run backwards in every third row.
        const int number = r % 3 == 1 ? r * Cols + (Cols - c) : r * Cols + c + 1;
        // Every fifth row is level; in the others, depth also drops by c % 7 along the row.
        const double z = r % 5 == 4 ? -r * 10.0 : -r * 10.0 - (c % 7);
        grid.push_back(B.NodeAt(number, c * 20.0, r * 20.0, z));
    }
    // w counts working numbers and keeps rising through the topology faults, so new workings clash
    // only where a clash is sown on purpose.
    int w = 0;
    std::vector<TBranch*> works;
    auto join = [&](int A, int E) {
        TBranch* br = B.Working(++w, A, E);
        B.Fire(br);
        works.push_back(br);
        return br;
    };
    // 40 rows of 59 give 2360 workings along the rows, and 39 gaps by 30 even columns give 1170
    // down them. With 15 surface workings that makes 3545, above the 3000 the test asserts.
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c + 1 < Cols; ++c)
            join(grid[size_t(r * Cols + c)]->Number(), grid[size_t(r * Cols + c + 1)]->Number());
    for (int r = 0; r + 1 < Rows; ++r)
        for (int c = 0; c < Cols; c += 2)
            join(grid[size_t(r * Cols + c)]->Number(), grid[size_t((r + 1) * Cols + c)]->Number());

    // Device numbers start above every grid node and working number.
    int device = 1000000;
    for (int s = 0; s < Cols / 4; ++s) {
        // Surface nodes take the numbers right after the grid, 2401 to 2415 for 40 by 60, and each
        // feeds every fourth node of row 0.
        TUzel* top = B.NodeAt(total + s + 1, s * 80.0, -30, 100);
        top->SetSurface(true);
        TBranch* br = join(top->Number(), grid[size_t(s * 4)]->Number());
        auto* pump = B.Device<TPump>(br, dkPump, ++device, 0);
        if (Dice.OneIn(6))
            pump->SetDirection(1);
        if (Dice.OneIn(9))
            pump->SetOff(true);
    }

    // A third of the fire pipes get a device. The dice calls must keep this order, since each call
    // moves the stream and changes everything that follows.
    for (TBranch* br : works) {
        auto* p = static_cast<TWaterPipe*>(br->Pipes()[0]);
        if (Dice.OneIn(3)) {
            const int kind = 1 + Dice.Below(5); // pump .. reservoir
            // Kind 5 becomes 10 one time in four.
            const int k = kind == 5 && Dice.OneIn(4) ? 10 : kind;
            // A quarter of the devices stand at position 0 or 1; the rest stand at 0.1 to 0.9.
            const double pos = Dice.OneIn(4) ? double(Dice.Below(2)) : 0.1 * (1 + Dice.Below(9));
            TDevice* d = B.Device(br, k, ++device, pos);
            switch (k) {
            case dkGate:
                static_cast<TGate*>(d)->SetClosed(Dice.OneIn(3));
                break;
            case dkCrane:
                static_cast<TCrane*>(d)->SetConsumptionOn(!Dice.OneIn(5));
                break;
            case dkJetBreakTank: {
                auto* t = static_cast<TJetBreakTank*>(d);
                t->SetVolume(Dice.OneIn(6) ? 0 : 10);
                t->SetFeedFlow(Dice.OneIn(6) ? 0 : 5);
                t->SetBypassFeed(Dice.OneIn(4));
                break;
            }
            case dkReducer:
                static_cast<TReducer*>(d)->SetHasCharacter(!Dice.OneIn(3));
                break;
            case dkPump:
                static_cast<TPump*>(d)->SetDirection(std::uint8_t(Dice.Below(2)));
                break;
            case dkFireMachine: {
                auto* f = static_cast<TFireMachine*>(d);
                f->SetAddPressure(Dice.OneIn(2) ? 0 : 40);
                f->SetVolume(Dice.OneIn(2) ? 0 : 8);
                break;
            }
            default:
                break;
            }
            if (Dice.OneIn(12)) // a second device where the first stands
                B.Device(br, dkCrane, ++device, pos);
        }
        // Rare pipe faults, each with its own odds, so most pipes stay sound.
        if (Dice.OneIn(40))
            p->SetPresent(false);
        if (Dice.OneIn(35))
            p->SetProjected(true);
        if (Dice.OneIn(60))
            p->SetExtent(1, 0.25);
        if (Dice.OneIn(70))
            p->SetExtent(2, 0.75);
        if (Dice.OneIn(90))
            p->SetDiameter(0);
        if (Dice.OneIn(80))
            p->SetKoefR(0.5);
        if (Dice.OneIn(85)) {
            p->SetResistanceMode(1);
            p->SetFixedResistance(0);
        }
    }

    // Without topology faults, the mine is only the grid with its pipe and device faults.
    if (!TopologyFaults)
        return;
    // Twelve random renumberings of workings and nodes sow duplicate numbers.
    for (int i = 0; i < 12; ++i) {
        works[size_t(Dice.Below(int(works.size())))]->SetNumber(Dice.Below(w) + 1);
        grid[size_t(Dice.Below(total))]->SetNumber(Dice.Below(total) + 1);
    }
    works[7]->SetNumber(0);
    grid[11]->SetNumber(-4);
    // A working from a node to itself, and one to a node number that does not exist.
    B.Working(++w, grid[20]->Number(), grid[20]->Number());
    B.Working(++w, grid[21]->Number(), 99999999);
    B.NodeAt(88888888, -500, -500, 0); // isolated
    B.NodeAt(88888889, 0, 0, 0); // on top of the first node
    B.Working(++w, grid[0]->Number(), 88888889); // so of length 0
    B.NodeAt(88888890, -900, 0, 0);
    B.NodeAt(88888891, -950, 0, 0);
    B.Working(++w, 88888890, 88888891); // on its own
    for (int i = 0; i < 6; ++i) {
        B.NodeAt(77777700 + i, 5000.0 + i, 0, 0);
        // Row 1, column 1 already has two workings along its row and none down, because column 1
        // is odd, so six more make eight.
        B.Working(++w, grid[size_t(Cols + 1)]->Number(), 77777700 + i); // a node of 8 or more
    }
    // On even steps a gate takes a grid node's number, on odd steps 0. Every step also adds a gate
    // numbered spare - i, which reuses device numbers already handed out.
    int spare = device;
    for (int i = 0; i < 30; i += 3) {
        TBranch* br = works[size_t(Dice.Below(int(works.size())))];
        B.Device(br, dkGate, i % 2 ? 0 : grid[size_t(i)]->Number(), 0.5);
        B.Device(br, dkGate, spare - i, 0.6);
    }
}

std::uint64_t Outcome(TCheckBed& B, int& Lines)
{
    TFingerprint f;
    Lines = B.List.Count();
    for (int row = 0; row < B.List.Count(); ++row) {
        f.Add(B.List.Line(row));
        const TCustomMsg* m = B.List.Message(row);
        // Each line adds its text, then its kind in the high half and its number in the low half,
        // or 0xEEEE when it has no message, so a line pointing at another object changes the
        // print.
        f.Add(m ? std::uint64_t(m->Kind) << 32 | std::uint32_t(m->Number) : 0xEEEEu);
    }
    f.Add(B.Checks.IsolatedDeviceNumbers());
    for (const TDevice* t : B.Checks.IsolatedTanks())
        f.Add(std::uint64_t(t->Number()));
    // What the flood reached stays on the model for the schema to show.
    for (TMineObject* o : B.Mine.Branches()) {
        auto* br = static_cast<TBranch*>(o);
        f.Add(std::uint64_t(br->Order()));
        TPipe* p = br->Pipes()[0];
        f.Add(std::uint64_t(p->FirstPart()->Order()));
        for (TMineObject* d : p->Devices()) {
            auto* dev = static_cast<TDevice*>(d);
            // Device order in the high bits and its pipe part's order in the low 8.
            f.Add(std::uint64_t(dev->Order()) << 8 | std::uint64_t(dev->PipePart()->Order()));
            if (auto* g = dynamic_cast<TGate*>(dev))
                f.Add(g->ClosedAutomatically());
        }
    }
    return f.Value();
}

struct TRunCase {
    const char* Name;
    bool TopologyFaults;
    bool Warnings;
    bool Projected;
    std::function<void(TDocumentChecks&)> Run;
    int Lines;
    std::uint64_t Fingerprint;
};

class GeneratedMineChecks : public ::testing::TestWithParam<TRunCase> { };

TEST_P(GeneratedMineChecks, GiveTheSameOutcome)
{
    const TRunCase& c = GetParam();
    TCheckBed b;
    // The seed and the grid size fix the mine; changing either changes every fingerprint below.
    TDice dice(20261216);
    Generate(b, 40, 60, dice, c.TopologyFaults);
    ASSERT_GT(b.Mine.Branches().Count(), 3000);
    b.Checks.Options().ShowWarnings = c.Warnings;
    b.Checks.Options().UseProjectedPipes = c.Projected;
    c.Run(b.Checks);
    // A second run over the marks of the first decides the same.
    c.Run(b.Checks);
    int lines = 0;
    const std::uint64_t print = Outcome(b, lines);
    EXPECT_EQ(lines, c.Lines);
    EXPECT_EQ(print, c.Fingerprint) << "0x" << std::hex << print;
}

// Shared by the pipeline runs, which differ only in faults and options.
const auto kPipeline = [](TDocumentChecks& C) { C.CheckPipeline(); };

// Each case gives its name, whether faults and warnings are on, whether projected pipes are used,
// the run, and the expected line count and fingerprint. The name is also the test name. With
// topology faults the pipeline stops early, hence 162 lines against 1224.
INSTANTIATE_TEST_SUITE_P(
    Runs, GeneratedMineChecks,
    ::testing::Values(
        TRunCase{"Topology", true, true, false, [](TDocumentChecks& C) { C.CheckTopology(); }, 139,
                 0x7cf3ff8302b12462ull},
        TRunCase{"DeviceNumbers", true, true, false,
                 [](TDocumentChecks& C) { C.CheckDeviceNumbers(pmFirePipe | pmDrainage); }, 46,
                 0x5c280e441f0b784bull},
        TRunCase{"PipelineStoppedByTopology", true, true, false, kPipeline, 162, 0xc3beba8274799618ull},
        TRunCase{"Pipeline", false, true, false, kPipeline, 1224, 0x96a6c74ebc7bfda2ull},
        TRunCase{"PipelineNoWarnings", false, false, false, kPipeline, 1012, 0x4d126ecf8f80d0a8ull},
        TRunCase{"PipelineProjected", false, true, true, kPipeline, 1155, 0x6c6a8e92a21df525ull},
        TRunCase{"DrainagePipe", false, true, false, [](TDocumentChecks& C) { C.CheckPipe(1, true); }, 164,
                 0x508069960d5f9748ull}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
