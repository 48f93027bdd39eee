/*
 * Builds two kinds of sample mine: a fixed demonstration mine, and a regular grid mine of a
 * requested number of workings. A builder first fills a TBlueprint with plain records for nodes,
 * workings, pipes, devices and text blocks. Every varied value comes from a seeded TRng, so equal
 * input always gives an equal plan. Build then turns the blueprint into model objects, in a fixed
 * order, inside an empty TMine. FinishGeneratedDocument puts all workings on the schema, lowest
 * first, and sets the scale and offsets. For the demo only, NormaliseForSchema then pulls labels
 * and text blocks inside the nodes' left and top edges, so that viewing the document does not mark
 * it modified.
 */
#include "tools/minegen/GeneratedMines.h"

#include "model/base/Numbers.h"
#include "model/canvas/PainterCanvas.h"
#include "model/catalogues/BasePointList.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// ---- a plan of the mine, then the mine built from it ----------------------------
//
// The generators first describe nodes, workings, pipes and equipment as plain
// records, then one builder creates the model objects in the order that keeps
// every label and caption placed as the program places them: nodes with their
// final coordinates and schema points before the workings that join them,
// pipes laid before their devices.

// splitmix64: the same numbers on every platform and library.
class TRng {
public:
    // The whole generator state is this one 64-bit counter, so equal seeds give equal sequences.
    // Below with a Range of zero or less returns 0 without drawing, so it leaves the sequence
    // unchanged.
    explicit TRng(std::uint64_t Seed) : m_state(Seed) {}
    // Each call advances the state by a fixed increment and mixes the result with two
    // xor-shift-multiply rounds and a final xor-shift. Output depends only on the seed and on how
    // many draws came before.
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < Range.
    int Below(int Range) { return Range > 0 ? int(Next() % std::uint64_t(Range)) : 0; }
    // Whole steps of Step in [-Span, Span]: exact binary values, no rounding drift.
    double Jitter(int Span, double Step) { return (Below(2 * Span + 1) - Span) * Step; }
    // One Below(100) draw, which gives 0 to 99: a Percent of 0 is never true and 100 or more is
    // always true, but a draw is consumed either way.
    bool Chance(int Percent) { return Below(100) < Percent; }

private:
    std::uint64_t m_state;
};

// Node numbers are one-based positions in TBlueprint::Nodes, as AddNode returns them. X, Y and Z
// are plan metres; Build turns X and Y into schema pixels.
struct TNodeSpec {
    double X = 0, Y = 0, Z = 0;
    // Marks collar nodes; CloseDeadEnds puts no hydrant at a surface node.
    bool Surface = false;
    // Set for nodes the user would have moved on the schema: where, in
    // pixels, relative to the plan placement.
    bool Moved = false;
    // Added to the computed schema point in Build. A shift of ShiftY -170 puts the node 170 pixels
    // higher than its plan placement.
    float ShiftX = 0, ShiftY = 0;
};

// One of a working's three water pipes, indexed by the pk constants. Build copies every field into
// the branch's existing pipe whether or not Present is set, so an absent pipe still gets these
// defaults.
struct TWaterSpec {
    bool Present = false;
    int Diameter = 150;
    int Wall = 0;
    // On the same 0-to-1 scale as device positions. A dead-end heading sets End below 1 so the
    // pipe stops where its last hydrant stands.
    double Begin = 0, End = 1;
    bool Old = false;
};

// Build creates a TGasPipe on the branch only when Present is set, and colours it with the
// blueprint's GasColor.
struct TGasSpec {
    bool Present = false;
    int Number = 1;
    int Diameter = 309;
    double Begin = 0, End = 1;
    double Temperature = 14.0;
    double Flow = 0;
    double Concentration = 0;
};

// Kind goes to CreateDevice. When Setup is set, it runs after the device has been given its number
// and position. Each Setup casts the device to one concrete class, so it must be queued only with
// the kind that class belongs to.
struct TDeviceSpec {
    int Kind = 0;
    int Pipe = 0; // index in the working's pipe list; 3 the gas pipe
    double Position = 0;
    std::function<void(TDevice&)> Setup;
};

// A working between two node numbers. Its own number is its one-based position in
// TBlueprint::Workings.
struct TWorkingSpec {
    int Begin = 0, End = 0; // node numbers
    QString Remark;
    // -1 leaves the working without a seam or position. Otherwise each value is an index into
    // Seams or Positions, in the order those were filled.
    int Layer = -1, Plf = -1;
    double AirFlow = 0;
    std::array<TWaterSpec, 3> Water;
    TGasSpec Gas;
    std::vector<TDeviceSpec> Devices;

    // The fire water pipe, the entry at index pkFire.
    TWaterSpec& Fire() { return Water[pkFire]; }
    // Queues a device. Build numbers devices in queue order over all workings, starting at
    // FirstDeviceNumber.
    void Add(int Kind, int Pipe, double Position, std::function<void(TDevice&)> Setup)
    {
        Devices.push_back(TDeviceSpec{Kind, Pipe, Position, std::move(Setup)});
    }
};

// A named, coloured seam or position. Its place in Seams or Positions is the index that a
// working's Layer or Plf refers to.
struct TGroupSpec {
    QString Name;
    TColor Color = 0xFFFFFF;
};

struct TTextSpec {
    double X = 0, Y = 0; // plan metres of the block's top-left corner
    QString Text;
    int Size = 10;
    TFontStyles Style = 0;
    TColor FontColor = 0;
    TColor Back = 0xFFFFFF;
    TColor Frame = 0;
    bool Transparent = false;
    bool NoFrame = false;
};

// The whole plan handed from a builder to Build. Node and working numbers come from insertion
// order, so no entry may be erased or reordered once its number has been handed out.
struct TBlueprint {
    QUuid Id;
    QString Name;
    QString Description;
    std::vector<TGroupSpec> Seams;
    std::vector<TGroupSpec> Positions;
    std::vector<TNodeSpec> Nodes;
    std::vector<TWorkingSpec> Workings;
    std::vector<TTextSpec> Texts;
    // Agreed colours for given diameters. Build applies them after all pipes exist, over any
    // colour drawn from ColorSeed.
    std::vector<std::pair<int, TColor>> DiameterColors;
    TColor GasColor = 0x00D7FF; // gold
    std::uint64_t ColorSeed = 1;
    // Both builders reset this at the end of Run from the final node count, through
    // DeviceNumberBase.
    int FirstDeviceNumber = 1001;
    // Left and top margin of the schema, pixels.
    double Margin = 150;

    // Returns the new node's one-based number: the first node added is 1.
    int AddNode(double X, double Y, double Z, bool Surface = false)
    {
        TNodeSpec n;
        n.X = X;
        n.Y = Y;
        n.Z = Z;
        n.Surface = Surface;
        Nodes.push_back(n);
        return int(Nodes.size());
    }
    // One-based lookup. at() throws std::out_of_range for number 0 or a number past the last node.
    const TNodeSpec& Node(int Number) const { return Nodes.at(size_t(Number - 1)); }
    TNodeSpec& Node(int Number) { return Nodes.at(size_t(Number - 1)); }
    // The returned reference lives in the Workings vector, and push_back may move that vector's
    // storage. Callers therefore finish filling one working before adding the next.
    TWorkingSpec& AddWorking(int Begin, int End, const QString& Remark)
    {
        TWorkingSpec w;
        w.Begin = Begin;
        w.End = End;
        w.Remark = Remark;
        Workings.push_back(std::move(w));
        return Workings.back();
    }
};

// The first thousand boundary above the node numbers, plus one.
int DeviceNumberBase(int Nodes)
{
    // For 250 nodes this gives 1001, and for 1000 or 1999 nodes it gives 2001. Device numbers thus
    // always start above every node number.
    return (Nodes / 1000 + 1) * 1000 + 1;
}

// Creates the model objects in this order: seams, positions, nodes, workings with their pipes and
// devices, text blocks, then the diameter palette. The result is left marked as unmodified.
void Build(TMine& mine, const TBlueprint& bp)
{
    // Node and working numbers come straight from blueprint order, so the target must be empty:
    // any existing node, working, seam, position or text block throws std::logic_error.
    if (!mine.Uzels().IsEmpty() || !mine.Branches().IsEmpty() || mine.Layers().Count() > 0 ||
        mine.PLFPositions().Count() > 0 || mine.TextBlocks().Count() > 0)
        throw std::logic_error("the mine to generate into is not empty");

    // New diameters draw their colours from this generator, so the file is
    // the same on every run; the agreed colours are set at the end.
    TRng colors(bp.ColorSeed);
    // The lambda captures the local colors by reference, so the source is removed again at the end
    // of Build.
    mine.DiamColors().SetRandomSource([&colors](int Range) { return colors.Below(Range); });

    mine.SetId(bp.Id);
    mine.SetName(bp.Name);
    mine.SetDescription(bp.Description);

    // Bounding box per axis. The first node sets both ends of the box, so an empty plan leaves the
    // box at zero.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i < bp.Nodes.size(); ++i) {
        const double c[3] = {bp.Nodes[i].X, bp.Nodes[i].Y, bp.Nodes[i].Z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == 0 ? c[a] : std::min(lo[a], c[a]);
            hi[a] = i == 0 ? c[a] : std::max(hi[a], c[a]);
        }
    }
    // Each axis is centred at the rounded middle of the box, and SetCentralPoint counts axes from
    // 1. For X from 12410 to 13700 the centre is 13055.
    int central[3];
    for (int a = 0; a < 3; ++a) {
        central[a] = RoundInt((lo[a] + hi[a]) / 2);
        mine.SetCentralPoint(a + 1, central[a]);
    }

    // Schema points as the schema places a node: (X - central X) * pixels per
    // metre + offset; the offsets put the plan's corner at the margin.
    const double q = SchemaPixelsPerMetre(GeneratorScale());
    // Chosen so that the westmost node lands on the margin: schemaX(lo X) = q*(lo-central) +
    // Margin - q*(lo-central) = Margin. offY does the same for the smallest Y.
    const double offX = bp.Margin - q * (lo[0] - central[0]);
    const double offY = bp.Margin - q * (lo[1] - central[1]);
    auto schemaX = [&](double X) { return q * (X - central[0]) + offX; };
    auto schemaY = [&](double Y) { return q * (Y - central[1]) + offY; };

    // Created in blueprint order, which gives seams and positions the indices that working Layer
    // and Plf fields use.
    for (const TGroupSpec& g : bp.Seams) {
        TLayer* seam = new TLayer(&mine);
        seam->SetName(g.Name);
        seam->SetColor(g.Color);
    }
    for (const TGroupSpec& g : bp.Positions) {
        TPLFPosition* pos = new TPLFPosition(&mine);
        pos->SetName(g.Name);
        pos->SetColor(g.Color);
    }

    // Blueprint node i becomes model node i+1. Its schema point is the computed placement plus any
    // shift, stored as float.
    for (size_t i = 0; i < bp.Nodes.size(); ++i) {
        const TNodeSpec& n = bp.Nodes[i];
        TUzel* node = new TUzel(&mine, int(i) + 1);
        node->SetMovedOnSchema(n.Moved);
        node->SetX(n.X);
        node->SetY(n.Y);
        node->SetZ(n.Z);
        node->SetSurface(n.Surface);
        node->SetX2D(float(schemaX(n.X) + n.ShiftX));
        node->SetY2D(float(schemaY(n.Y) + n.ShiftY));
    }

    // Device numbers run on across all workings, so they follow blueprint working order and then
    // queue order within a working.
    int deviceNumber = bp.FirstDeviceNumber;
    for (size_t i = 0; i < bp.Workings.size(); ++i) {
        const TWorkingSpec& w = bp.Workings[i];
        TBranch* b = new TBranch(&mine, int(i) + 1, w.Begin, w.End);
        b->SetRemark(w.Remark);
        b->SetLayerIndex(w.Layer);
        b->SetPLFIndex(w.Plf);
        b->SetAirFlow(w.AirFlow);
        // All three water pipes of each branch are configured, the absent ones included.
        for (int k = 0; k < 3; ++k) {
            const TWaterSpec& s = w.Water[size_t(k)];
            TWaterPipe* p = b->Pipes().Water(k);
            p->SetDiameter(s.Diameter);
            p->SetWall(s.Wall);
            p->SetOldPipes(s.Old);
            p->SetExtent(1, s.Begin);
            p->SetExtent(2, s.End);
            p->SetPresent(s.Present);
        }
        // The gas pipe exists only from this point. A device queued on pipe index 3 therefore
        // needs Gas.Present set on its working.
        if (w.Gas.Present) {
            TGasPipe* g = new TGasPipe(b);
            g->SetNumber(w.Gas.Number);
            g->SetDiameter(w.Gas.Diameter);
            g->SetExtent(1, w.Gas.Begin);
            g->SetExtent(2, w.Gas.End);
            g->SetTemperature(w.Gas.Temperature);
            g->SetFlow(w.Gas.Flow);
            g->SetConcentration(w.Gas.Concentration);
            g->SetColor(bp.GasColor);
        }
        for (const TDeviceSpec& d : w.Devices) {
            TDevice* device = CreateDevice(b, b->Pipes()[d.Pipe], d.Kind);
            // CreateDevice gave no device for this kind.
            if (!device)
                throw std::logic_error("no device of that kind");
            device->SetNumber(deviceNumber++);
            device->SetPosition(d.Position);
            if (d.Setup)
                d.Setup(*device);
        }
        // Devices are queued in any position order, so every pipe with two or more devices is
        // sorted once all of them exist. For example, a level's first crosscut section queues a
        // gate at 0.03 and a curtain at 0.92, then a hydrant at 0.5.
        for (TPipe* p : b->Pipes())
            if (p->Devices().Count() > 1)
                p->Devices().SortBy(0);
    }

    // A block's corner in plan metres goes through the same schemaX and schemaY as the nodes,
    // rounded to whole pixels. The block is added to the list after its font and colours are set.
    for (const TTextSpec& t : bp.Texts) {
        TTextBlock2D* block = new TTextBlock2D(
            &mine.TextBlocks(), TPoint{RoundInt(schemaX(t.X)), RoundInt(schemaY(t.Y))}, t.Text);
        block->Font().Name = QStringLiteral("Arial");
        block->Font().Size = t.Size;
        block->Font().Style = t.Style;
        block->Font().Color = t.FontColor;
        block->SetBackColor(t.Back);
        block->SetFrameColor(t.Frame);
        block->SetTransparent(t.Transparent);
        block->SetNoFrame(t.NoFrame);
        mine.TextBlocks().Add(block);
    }

    // Agreed colours go in only after every pipe has registered its diameter. The palette is then
    // sorted, and the seeded source is removed before colors goes out of scope.
    for (const auto& [diameter, color] : bp.DiameterColors)
        mine.DiamColors().SetDiameterColor(diameter, color);
    mine.DiamColors().Sort();
    mine.DiamColors().SetRandomSource(nullptr);
    // The built mine should not count as an edit.
    mine.SetModified(false, 0);
}

// ---- equipment --------------------------------------------------------------

// Pump characteristic through two points as the pump dialog derives it:
// H = A - B * q² with q = Q / 3600 in m³/s.
std::function<void(TDevice&)> PumpSetup(const QString& Model, double Q1, double H1, double Q2,
    double H2, std::uint8_t Direction, double ManometerBefore = 0, double ManometerAfter = 0)
{
    // The lambda holds copies of the arguments and casts to TPump, so it pairs only with dkPump.
    // Characteristic slots 1 to 6 hold Q1, H1, Q2, H2, A and B. For the surface pump's points
    // (200, 132) and (300, 120), the formula gives B about 3110 and A about 141.6.
    return [=](TDevice& d) {
        auto& p = static_cast<TPump&>(d);
        p.SetModel(Model);
        const TPumpCoefs c = ComputePumpCoefs(Q1, H1, Q2, H2);
        const double values[6] = {Q1, H1, Q2, H2, c.A, c.B};
        for (int i = 0; i < 6; ++i)
            p.SetCharacteristic(i + 1, values[i]);
        p.SetDirection(Direction);
        p.SetManometer(1, ManometerBefore);
        p.SetManometer(2, ManometerAfter);
    };
}

// The same fixed 3-by-3 table is built for every model; only the model name stored in it differs.
// Each outlet pressure row falls as its column index rises: 7.5, 6.8, 5.2 in the first row.
TReducerCharacter ReducerTable(const QString& Model)
{
    // Inlet and locking pressure of each row, atm; flows m³/h; outlet pressures.
    static const double pin[3] = {20, 40, 60};
    static const double plock[3] = {8, 16, 24};
    static const double flows[3] = {20, 100, 200};
    static const double pout[3][3] = {{7.5, 6.8, 5.2}, {15.2, 14.1, 12.4}, {23.0, 21.7, 19.6}};
    TReducerCharacter c(3, 3);
    c.SetModel(Model);
    for (int i = 0; i < 3; ++i) {
        c.SetPin(i, pin[i]);
        c.SetPlock(i, plock[i]);
        c.SetQ(i, flows[i]);
        for (int j = 0; j < 3; ++j)
            c.SetPout(i, j, pout[i][j]);
    }
    return c;
}

std::function<void(TDevice&)> ReducerSetup(
    const QString& Model, double LockPressure, double ManometerBefore, double ManometerAfter)
{
    // Casts to TReducer, so it pairs only with dkReducer. It attaches the table, marks it present,
    // and sets direction 0, the locking pressure and the manometer readings before and after.
    return [=](TDevice& d) {
        auto& r = static_cast<TReducer&>(d);
        r.SetModel(Model);
        r.SetCharacter(ReducerTable(Model));
        r.SetHasCharacter(true);
        r.SetLockPressure(LockPressure);
        r.SetDirection(0);
        r.SetManometer(1, ManometerBefore);
        r.SetManometer(2, ManometerAfter);
    };
}

// The model text carries the diameter, and Closed shuts the gate.
std::function<void(TDevice&)> GateSetup(int Diameter, bool Closed)
{
    return [=](TDevice& d) {
        auto& g = static_cast<TGate&>(d);
        g.SetModel(QStringLiteral("Задвижка 30с41нж Ду%1").arg(Diameter));
        g.SetClosed(Closed);
    };
}

// Cranes: method 0 fire hydrant, 1 water curtain, 2 automatic installation,
// 3 technological consumer.
struct TCraneKind {
    // Flow goes to the crane's SetFlow. Model is a UTF-16 literal so the kinds can be constexpr;
    // Setup converts it to QString.
    std::uint8_t Method;
    const char16_t* Model;
    double Flow; // m³/h
};
constexpr TCraneKind kHydrant{0, u"Кран пожарный ПК-50", 24};
constexpr TCraneKind kCurtain{1, u"Водяная завеса ВЗ-1", 36};
constexpr TCraneKind kAutomatic{2, u"Установка автоматического пожаротушения УАП-1", 18};
constexpr TCraneKind kSpraying{3, u"Орошение комбайна", 6};

// Numbers the cranes it prepares. Each Setup call takes the next number from 1 in call order, so
// cranes added later by CloseDeadEnds get the highest numbers even when they sit on early
// workings.
class TCranes {
public:
    std::function<void(TDevice&)> Setup(
        const TCraneKind& Kind, bool On = false, double Washer = 0, double Manometer = 0)
    {
        // The number is fixed when Setup is called, not when Build runs the lambda.
        const int ppz = ++m_count;
        const QString model = QString::fromUtf16(Kind.Model);
        return [=](TDevice& d) {
            auto& c = static_cast<TCrane&>(d);
            c.SetModel(model);
            c.SetPPZNumber(QString::number(ppz));
            c.SetMethod(Kind.Method);
            c.SetFlow(Kind.Flow);
            c.SetConsumptionOn(On);
            // Only a positive washer diameter is recorded; 0 leaves the washer fields as
            // CreateDevice left them.
            if (Washer > 0) {
                c.SetWasherInstalled(true);
                c.SetWasherDiameter(Washer);
            }
            c.SetManometer(Manometer);
        };
    }

private:
    int m_count = 0;
};

// Sets only the model, so it fits any device kind.
std::function<void(TDevice&)> ModelSetup(const QString& Model)
{
    return [=](TDevice& d) { d.SetModel(Model); };
}

// ---- pipes ------------------------------------------------------------------

TWaterSpec Laid(int Diameter, bool Old = false)
{
    // A laid pipe over the whole working, since Begin 0 and End 1 are the defaults. The wall
    // follows the diameter: 250 and up gives 9 mm, 200 to 249 gives 7, 150 to 199 gives 6, smaller
    // gives 5, so Laid(150) gets a 6 mm wall.
    TWaterSpec s;
    s.Present = true;
    s.Diameter = Diameter;
    // Steel pipe walls by diameter, mm.
    s.Wall = Diameter >= 250 ? 9 : Diameter >= 200 ? 7 : Diameter >= 150 ? 6 : 5;
    s.Old = Old;
    return s;
}

// Takes an int, so a fractional height must be rounded first, as VentShaft does.
QString Horizon(int Z)
{
    return QStringLiteral("гор. %1 м").arg(Z);
}

// ---- the sample mine ----------------------------------------------------------

constexpr double kShaftX = 12500;
constexpr double kShaftY = 8400;
constexpr double kCollarZ = 186.0;
// Level heights in metres, top to bottom. The shaft sump goes 28 m below the lowest.
constexpr int kLevelZ[3] = {-320, -480, -640};
// The number of seams each level's crosscut reaches. Level calls Seam once for each.
constexpr int kSeamsOnLevel[3] = {2, 3, 3};
// Crosscut line of each level relative to the shaft, and where its yard lies.
constexpr double kCrosscutDX[3] = {110, -110, 0};
// Drift rise away from the crosscut, for the water to run back to the shaft.
constexpr double kGrade = 0.003;

// Index s is both the seam's name here and its Layer index, since Run adds the seam groups in this
// order.
const char16_t* const kSeamNames[3] = {u"Толмачевский", u"Болдыревский", u"Журинский"};

// Schema colours (0x00BBGGRR).
constexpr TColor kSeamColors[3] = {0x0080FF, 0x00A000, 0xC08000};

// Indices into bp.Positions, in the order Run fills it. plfLevel0 + k is level k, and plfLongwalls
// comes right after the three levels, at index 5.
enum TPositions {
    plfMainShaft,
    plfVentShaft,
    plfLevel0, // then one per level
    plfLongwalls = plfLevel0 + 3,
};

// Lays out the sample mine in Run's fixed order. Later steps find their starting nodes through the
// top, shaft, seams and ventTop fields set by earlier steps. All variation comes from rng, so the
// call order fixes every node number and coordinate.
class TDemoBuilder {
public:
    explicit TDemoBuilder(TBlueprint& Bp) : bp(Bp) {}
    void Run();

private:
    // Index 0 of H and V is the east wing and index 1 the west. Each list runs outward from the
    // crosscut.
    struct TSeamNodes {
        int Cross = 0; // crosscut node at the seam
        int V0 = 0; // foot of the vent drift, joined by the manway
        std::vector<int> H[2], V[2]; // haulage and vent drift nodes, east and west
    };

    QString SeamName(int s) const { return QString::fromUtf16(kSeamNames[s]); }
    // Span is truncated to int, so Wobble(3) gives one of -3 to 3 whole metres.
    double Wobble(double Span) { return rng.Jitter(int(Span), 1.0); }
    int Node(double X, double Y, double Z) { return bp.AddNode(X, Y, Z); }
    TWorkingSpec& Working(int B, int E, const QString& Remark, int Plf, double Air)
    {
        TWorkingSpec& w = bp.AddWorking(B, E, Remark);
        w.Plf = Plf;
        w.AirFlow = Air;
        return w;
    }
    void Hydrant(TWorkingSpec& w, double Position)
    {
        w.Add(dkCrane, pkFire, Position, cranes.Setup(kHydrant));
    }

    void Shafts();
    void Level(int k);
    void Seam(int k, int s, int Cross, TSeamNodes& Out);
    void VentShaft();
    void Decline();
    void Incline();
    void Texts();

    TBlueprint& bp;
    // Fixed seed, so the sample comes out the same on every run.
    TRng rng{20240611};
    TCranes cranes;
    int top = 0, sump = 0, ventTop = 0, ventBottom = 0;
    int shaft[3] = {0, 0, 0};
    int yardA[3] = {0, 0, 0};
    // seams[k][s] holds level k, seam s. Level fills it; VentShaft, Decline, Incline and Texts
    // read it, so they must run after all three levels.
    std::vector<std::vector<TSeamNodes>> seams{3};
    // Shared by all levels and seams, so cross passages and flank passages are numbered in one
    // sequence across the whole mine.
    int sboika = 0; // running number of the cross passages
};

void TDemoBuilder::Shafts()
{
    // The collar, the only surface node of the main shaft.
    top = bp.AddNode(kShaftX, kShaftY, kCollarZ, true);
    for (int k = 0; k < 3; ++k)
        shaft[k] = Node(kShaftX, kShaftY, kLevelZ[k]);
    sump = Node(kShaftX, kShaftY, kLevelZ[2] - 28);
    // The shaft's nodes share one plan point; on the schema they are drawn
    // apart, above the shaft, as a user would have moved them.
    const int column[5] = {top, shaft[0], shaft[1], shaft[2], sump};
    // Puts the five column nodes 40 pixels left, with Y shifts from -170 down to -34 in steps of
    // 34, top first. On the schema they then stand in depth order above the shaft.
    for (int i = 0; i < 5; ++i) {
        TNodeSpec& n = bp.Node(column[i]);
        n.Moved = true;
        n.ShiftX = -40;
        n.ShiftY = float(-170 + 34 * i);
    }

    // Per shaft section: the reducer's position and its inlet manometer reading. The gate goes
    // 0.02 further along the working.
    const double reducerAt[3] = {0.96, 0.92, 0.92};
    const double pressureIn[3] = {455, 290, 290};
    // Sections chain from the collar to level 1, then level 2, then level 3, each starting where
    // the last ended.
    int from = top;
    for (int k = 0; k < 3; ++k) {
        const QString remark = k == 0
            ? QStringLiteral("Ствол главный (поверхность - %1)").arg(Horizon(kLevelZ[0]))
            : QStringLiteral("Ствол главный (%1 - %2)")
                  .arg(Horizon(kLevelZ[k - 1]), Horizon(kLevelZ[k]));
        TWorkingSpec& w = Working(from, shaft[k], remark, plfMainShaft, 185);
        w.Fire() = Laid(200);
        w.Water[pkDrainage] = Laid(250);
        w.Water[pkAir] = Laid(200);
        // Only the first section carries the surface pump, at position 0, the start of its fire
        // pipe.
        if (k == 0)
            w.Add(dkPump, pkFire, 0,
                PumpSetup(QStringLiteral("ЦНС 300-120"), 200, 132, 300, 120, 0, 2, 128));
        w.Add(dkReducer, pkFire, reducerAt[k],
            ReducerSetup(QStringLiteral("РД-200"), 16, pressureIn[k], 160));
        w.Add(dkGate, pkFire, reducerAt[k] + 0.02, GateSetup(200, false));
        from = shaft[k];
    }
    // The sump carries no pipes.
    Working(shaft[2], sump, QStringLiteral("Зумпф ствола главного"), plfMainShaft, 0);
}

void TDemoBuilder::Level(int k)
{
    const int z = kLevelZ[k];
    const QString hor = Horizon(z);
    const int plf = plfLevel0 + k;
    // The yard: two branches from the shaft meeting where the crosscut starts.
    static const double yard[3][3][2] = {{{50, -25}, {50, 25}, {110, 0}},
        {{-50, -25}, {-50, 25}, {-110, 0}}, {{-25, 50}, {25, 50}, {0, 110}}};
    // Per level, yard[k] gives the offsets of the two yard nodes and of the crosscut start: level
    // 0 opens toward +X, level 1 toward -X, level 2 toward +Y.
    const int a = Node(kShaftX + yard[k][0][0], kShaftY + yard[k][0][1], z);
    const int b = Node(kShaftX + yard[k][1][0], kShaftY + yard[k][1][1], z);
    const double cx = kShaftX + yard[k][2][0], cy = kShaftY + yard[k][2][1];
    // The crosscut start stands 0.3 m above level height. The crosscut rises from here by kGrade.
    const int c = Node(cx, cy, z + 0.3);
    yardA[k] = a;

    TWorkingSpec& sa = Working(shaft[k], a,
        QStringLiteral("Околоствольный двор %1 (порожняковая ветвь)").arg(hor), plf, 48);
    sa.Fire() = Laid(150);
    sa.Water[pkAir] = Laid(150);
    sa.Add(dkGate, pkFire, 0.3, GateSetup(150, false));
    // On the lowest level, the drainage pipe carries on from the shaft into the yard.
    if (k == 2)
        sa.Water[pkDrainage] = Laid(250);
    TWorkingSpec& sb = Working(
        shaft[k], b, QStringLiteral("Околоствольный двор %1 (грузовая ветвь)").arg(hor), plf, 42);
    sb.Fire() = Laid(150);
    sb.Add(dkCrane, pkFire, 0.6, cranes.Setup(kHydrant, false, 36, 148));
    TWorkingSpec& ac = Working(
        a, c, QStringLiteral("Околоствольный двор %1 (обгонная выработка)").arg(hor), plf, 45);
    ac.Fire() = Laid(150);
    ac.Water[pkAir] = Laid(150);
    ac.Add(dkCrane, pkFire, 0.5, cranes.Setup(kCurtain));
    TWorkingSpec& bc = Working(
        b, c, QStringLiteral("Околоствольный двор %1 (заезд на квершлаг)").arg(hor), plf, 40);
    bc.Fire() = Laid(150);

    // Chambers off the yard, dead ends: a curtain at the entrance and a hydrant
    // where the pipe ends.
    auto chamber = [&](int From, double DX, double DY, const QString& Remark) {
        const TNodeSpec& f = bp.Node(From);
        const int end = Node(f.X + DX, f.Y + DY, z);
        TWorkingSpec& w = Working(From, end, Remark, plf, 6);
        w.Fire() = Laid(100);
        w.Fire().End = 0.85;
        w.Add(dkCrane, pkFire, 0.15, cranes.Setup(kCurtain));
        Hydrant(w, 0.85);
        return end;
    };
    if (k == 0)
        chamber(a, 0, -45, QStringLiteral("Камера электроподстанции %1").arg(hor));
    if (k == 1)
        chamber(b, 0, 45, QStringLiteral("Камера депо электровозов %1").arg(hor));
    if (k == 2) {
        const int pumps =
            chamber(a, -50, 0, QStringLiteral("Камера насосная главного водоотлива %1").arg(hor));
        // chamber adds exactly one working, so back() is the pump chamber just made.
        TWorkingSpec& pc = bp.Workings.back();
        pc.Water[pkDrainage] = Laid(250);
        pc.Add(dkPump, pkDrainage, 0.6,
            PumpSetup(QStringLiteral("ЦНС 300-600"), 250, 640, 300, 600, 1));
        // The water collector ends 60 m further toward -X than the pump chamber and 4 m lower.
        const int sumpEnd = Node(bp.Node(pumps).X - 60, bp.Node(pumps).Y, z - 4);
        TWorkingSpec& v =
            Working(pumps, sumpEnd, QStringLiteral("Водосборник %1").arg(hor), plf, 3);
        v.Water[pkDrainage] = Laid(250);
    }

    // The main crosscut across the seams; past the last seam it is still
    // being driven.
    int from = c;
    double fromY = cy;
    double z0 = z + 0.3;
    for (int s = 0; s < kSeamsOnLevel[k]; ++s) {
        // The seams dip away from the shaft, about 16 degrees: each level
        // meets them 560 m further out.
        const double y = kShaftY + 250 + 560 * k + 200 * s;
        // Each section rises by kGrade over its length in Y. On level 0 the first seam lies 250 m
        // past the crosscut start, so zs = z0 + 0.003*250 = z0 + 0.75.
        const double zs = z0 + kGrade * (y - fromY);
        const int cross = Node(cx, y, zs);
        TWorkingSpec& w = Working(from, cross,
            s == 0 ? QStringLiteral("Квершлаг главный %1").arg(hor)
                   : QStringLiteral("Квершлаг главный %1 (пл. %2 - пл. %3)")
                         .arg(hor, SeamName(s - 1), SeamName(s)),
            plf, 70 - 12 * s);
        // The second argument marks old pipes, set only on the upper level.
        w.Fire() = Laid(150, k == 0);
        w.Water[pkAir] = Laid(150);
        if (s == 0) {
            w.Add(dkGate, pkFire, 0.03, GateSetup(150, false));
            w.Add(dkCrane, pkFire, 0.92, cranes.Setup(kCurtain));
        }
        // A booster pump on the lowest level's section up to its third seam.
        if (k == 2 && s == 2)
            w.Add(dkPump, pkFire, 0.4,
                PumpSetup(QStringLiteral("ЦНС 60-66"), 40, 72, 60, 66, 0, 138, 204));
        Hydrant(w, 0.5);
        // The entry is added before Seam fills it, so seams[k][s] belongs to seam s.
        seams[size_t(k)].emplace_back();
        Seam(k, s, cross, seams[size_t(k)].back());
        from = cross;
        fromY = y;
        z0 = zs;
    }
    // The face lies 140 m past the last seam and 0.003*140 = 0.42 m higher.
    const double endY = fromY + 140;
    const int face = Node(cx + Wobble(3), endY, z0 + kGrade * 140);
    TWorkingSpec& w =
        Working(from, face, QStringLiteral("Квершлаг главный %1 (забой)").arg(hor), plf, 5);
    w.Fire() = Laid(100);
    w.Fire().End = 0.9;
    Hydrant(w, 0.9);
}

void TDemoBuilder::Seam(int k, int s, int Cross, TSeamNodes& Out)
{
    const QString hor = Horizon(kLevelZ[k]);
    const QString seam = QStringLiteral("пл. %1").arg(SeamName(s));
    const int plf = plfLevel0 + k;
    // A copy, not a reference: Seam adds nodes below, and push_back may move the Nodes storage.
    // Decline and Incline copy for the same reason.
    const TNodeSpec c = bp.Node(Cross);
    Out.Cross = Cross;

    // The foot of the vent drift lies 30 m toward +X, 70 m back in Y and 25 m above the crosscut
    // node.
    Out.V0 = Node(c.X + 30, c.Y - 70, c.Z + 25);
    {
        TWorkingSpec& w =
            Working(Cross, Out.V0, QStringLiteral("Ходок людской %1, %2").arg(seam, hor), plf, 8);
        w.Layer = s;
        w.Fire() = Laid(100);
        Hydrant(w, 0.5);
    }

    for (int side = 0; side < 2; ++side) {
        const bool east = side == 0;
        // The east wing has 6 nodes 160 m apart, the west wing 5 nodes 150 m apart.
        const int n = east ? 6 : 5;
        const double step = east ? 160 : 150;
        const double dir = east ? 1 : -1;
        const QString hSide = east ? QStringLiteral("восточный") : QStringLiteral("западный");
        std::vector<int>& H = Out.H[side];
        std::vector<int>& V = Out.V[side];
        for (int i = 1; i <= n; ++i) {
            const double x = c.X + dir * step * i + Wobble(6);
            // The rise grows with distance from the crosscut: at the east end it is 0.003*160*6 =
            // 2.88 m.
            const double rise = kGrade * step * i;
            H.push_back(Node(x, c.Y + Wobble(5), c.Z + rise));
            // One draw per statement: the order of arguments is unspecified.
            const double vx = x + Wobble(3);
            const double vy = c.Y - 70 + Wobble(5);
            V.push_back(Node(vx, vy, c.Z + 25 + rise));
        }

        // Haulage drift from the crosscut.
        int from = Cross;
        for (int i = 1; i <= n; ++i) {
            TWorkingSpec& w = Working(from, H[size_t(i - 1)],
                QStringLiteral("Штрек откаточный %1 %2, %3").arg(hSide, seam, hor), plf, 22 - i);
            w.Layer = s;
            // The first three sections get 150 mm pipe, the rest 100 mm.
            w.Fire() = Laid(i <= 3 ? 150 : 100, k == 0);
            w.Water[pkAir] = Laid(100);
            if (i == 1) {
                w.Add(dkGate, pkFire, 0.05, GateSetup(150, false));
                if (east)
                    w.Add(dkCrane, pkFire, 0.3, cranes.Setup(kAutomatic));
            }
            Hydrant(w, 0.5);
            // A curtain on the next-to-last section: section 5 on the east wing, 4 on the west.
            if (i == n - 1)
                w.Add(dkCrane, pkFire, 0.85, cranes.Setup(kCurtain));
            from = H[size_t(i - 1)];
        }
        // Vent drift up the dip, from the manway.
        from = Out.V0;
        for (int i = 1; i <= n; ++i) {
            TWorkingSpec& w = Working(from, V[size_t(i - 1)],
                QStringLiteral("Штрек вентиляционный %1 %2, %3").arg(hSide, seam, hor), plf,
                18 - i);
            w.Layer = s;
            w.Fire() = Laid(100);
            // Hydrants go on sections 1, 3 and 5 only.
            if (i % 2 == 1)
                Hydrant(w, 0.5);
            from = V[size_t(i - 1)];
        }
        // Cross passages, and at the end of the wing a longwall or a flank passage.
        for (int i = 2; i < n; i += 2) {
            TWorkingSpec& w = Working(H[size_t(i - 1)], V[size_t(i - 1)],
                QStringLiteral("Сбойка №%1 %2, %3").arg(++sboika).arg(seam, hor), plf, 2.5);
            w.Layer = s;
            w.Fire() = Laid(100);
            // The inner passages of the west wings are shut off.
            w.Add(dkGate, pkFire, 0.5, GateSetup(100, !east && i == 4));
        }
        const int he = H.back(), ve = V.back();
        // Only the east wing of each level's first seam ends in a longwall, on the longwall
        // position. Other wing ends get a flank passage, except the west wing of the second seam
        // on the lowest level, which gets a setup room. The label joins level, seam and side
        // numbers: level 1, seam 1, east gives 1-11.
        if (east && s == 0) {
            TWorkingSpec& w = Working(he, ve,
                QStringLiteral("Лава %1-%2%3 %4, %5")
                    .arg(k + 1)
                    .arg(s + 1)
                    .arg(side + 1)
                    .arg(seam, hor),
                plfLongwalls, 14);
            w.Layer = s;
            w.Fire() = Laid(100);
            w.Add(dkCrane, pkFire, 0.1, cranes.Setup(kCurtain));
            w.Add(dkCrane, pkFire, 0.5, cranes.Setup(kSpraying, true));
        } else {
            const bool setupRoom = k == 2 && s == 1 && !east;
            TWorkingSpec& w = Working(he, ve,
                setupRoom
                    ? QStringLiteral("Разрезная печь лавы %1-%2%3 %4, %5")
                          .arg(k + 1)
                          .arg(s + 1)
                          .arg(side + 1)
                          .arg(seam, hor)
                    : QStringLiteral("Сбойка фланговая №%1 %2, %3").arg(++sboika).arg(seam, hor),
                setupRoom ? plfLongwalls : plf, 4);
            w.Layer = s;
            w.Fire() = Laid(100);
            Hydrant(w, 0.5);
        }
        // The east haulage drifts go on as dead-end headings.
        if (east) {
            const TNodeSpec& h = bp.Node(he);
            const int face = Node(h.X + 90, h.Y + Wobble(3), h.Z + kGrade * 90);
            TWorkingSpec& w = Working(he, face,
                QStringLiteral("Штрек откаточный %1 %2, %3 (забой)").arg(hSide, seam, hor), plf,
                4.5);
            w.Layer = s;
            w.Fire() = Laid(100);
            w.Fire().End = 0.9;
            w.Water[pkAir] = Laid(100);
            w.Water[pkAir].End = 0.9;
            Hydrant(w, 0.9);
        }
    }
}

void TDemoBuilder::VentShaft()
{
    // At the east flank of the upper level, joined to the vent drift of the
    // first seam; the degassing pumps stand at its collar.
    TSeamNodes& seam = seams[0][0];
    // The outer end of the east vent drift of the upper level's first seam.
    const int driftEnd = seam.V[0].back();
    const TNodeSpec v = bp.Node(driftEnd);
    // A second surface node, 8.5 m above the main collar. The bottom of the vent shaft lies 1 m
    // below the drift end.
    ventTop = bp.AddNode(v.X + 80, v.Y - 60, kCollarZ + 8.5, true);
    ventBottom = Node(v.X + 80, v.Y - 60, v.Z - 1);
    bp.Node(ventTop).Moved = true;
    bp.Node(ventTop).ShiftY = -70;

    TWorkingSpec& shaftW =
        Working(ventTop, ventBottom, QStringLiteral("Ствол вентиляционный"), plfVentShaft, 178);
    shaftW.Fire() = Laid(150);
    // Fire machine, reducer and gate are queued on the fire pipe, and the vacuum pump at position
    // 0 of the gas pipe.
    shaftW.Add(dkFireMachine, pkFire, 0, [](TDevice& d) {
        auto& f = static_cast<TFireMachine&>(d);
        f.SetModel(QStringLiteral("АЦ-40(131)"));
        f.SetAddPressure(80);
        f.SetVolume(2.4);
    });
    shaftW.Add(dkReducer, pkFire, 0.9, ReducerSetup(QStringLiteral("РД-150"), 16, 0, 0));
    shaftW.Add(dkGate, pkFire, 0.95, GateSetup(150, false));
    shaftW.Gas.Present = true;
    shaftW.Gas.Flow = 32;
    shaftW.Gas.Concentration = 38;
    shaftW.Add(dkVacuumPump, pkGas, 0, [](TDevice& d) {
        auto& p = static_cast<TVacuumPump&>(d);
        p.SetModel(QStringLiteral("ВВН2-150М"));
        p.SetQ1(9000);
        p.SetP1(200);
        p.SetQ2(6000);
        p.SetP2(400);
    });

    // The vent crosscut's level is the rounded height of the shaft bottom, not one of kLevelZ.
    const QString hor = QStringLiteral("гор. %1 м").arg(RoundInt(bp.Node(ventBottom).Z));
    TWorkingSpec& cross = Working(ventBottom, driftEnd,
        QStringLiteral("Квершлаг вентиляционный %1").arg(hor), plfVentShaft, 60);
    cross.Fire() = Laid(150);
    Hydrant(cross, 0.5);
    cross.Gas.Present = true;
    cross.Gas.Flow = 31;
    cross.Gas.Concentration = 39;
    cross.Add(dkNumberDev, pkGas, 0.5, ModelSetup(QStringLiteral("Пункт замера №1")));

    // Along the vent drift back towards the wells drilled ahead of the longwall.
    auto driftGas = [&](int From, int To) -> TWorkingSpec& {
        for (TWorkingSpec& w : bp.Workings)
            if (w.Begin == From && w.End == To) {
                w.Gas.Present = true;
                w.Gas.Diameter = 259;
                w.Gas.Temperature = 16;
                w.Gas.Flow = 30;
                w.Gas.Concentration = 40;
                return w;
            }
        throw std::logic_error("no such drift");
    };
    // The east wing has 6 vent nodes, so gas runs back from V[5] over V[4]-V[5], V[3]-V[4] and
    // V[2]-V[3]. In V[2]-V[3] the pipe starts at 0.35, where the well cluster stands.
    const std::vector<int>& V = seam.V[0];
    const size_t n = V.size();
    driftGas(V[n - 2], V[n - 1])
        .Add(dkNumberDev, pkGas, 0.5, ModelSetup(QStringLiteral("Пункт замера №2")));
    driftGas(V[n - 3], V[n - 2]).Add(dkConnection, pkGas, 0.6, [](TDevice& d) {
        auto& c = static_cast<TConnection&>(d);
        c.SetModel(QStringLiteral("Соединение фланцевое"));
        c.SetTemperature(18);
        c.SetFlow(25);
        c.SetConcentration(35);
    });
    TWorkingSpec& last = driftGas(V[n - 4], V[n - 3]);
    last.Gas.Begin = 0.35;
    last.Add(dkSlit, pkGas, 0.35, [](TDevice& d) {
        auto& slit = static_cast<TSlit&>(d);
        slit.SetModel(QStringLiteral("Куст скважин №1"));
        // Each row gives length, diameter, flow, concentration and depression, in the order of the
        // setters below.
        static const std::int16_t wells[4][5] = {{120, 93, 4, 62, 180}, {135, 93, 5, 58, 180},
            {110, 76, 3, 66, 170}, {150, 93, 6, 55, 190}};
        for (const auto& v : wells) {
            // Four parameter sets are constructed on the slit, one per row.
            TSlitParams* p = new TSlitParams(&slit);
            p->SetLength(v[0]);
            p->SetDiameter(v[1]);
            p->SetFlow(v[2]);
            p->SetConcentration(v[3]);
            p->SetDepression(v[4]);
        }
    });
}

void TDemoBuilder::Decline()
{
    // Down the dip of the second seam from the lowest level, with a
    // jet-break reservoir against the growing head.
    const int from = seams[2][1].H[1][2];
    const TNodeSpec f = bp.Node(from);
    const QString name =
        QStringLiteral("Уклон №1 пл. %1, %2").arg(SeamName(1), Horizon(kLevelZ[2]));
    int prev = from;
    for (int i = 1; i <= 3; ++i) {
        // Each step goes 110 m along +Y and 30 m down. The third step ends at the face, where both
        // pipes stop at 0.92.
        const int node = Node(f.X + Wobble(4), f.Y + 110 * i, f.Z - 30 * i);
        TWorkingSpec& w = Working(prev, node,
            QStringLiteral("%1, уч. %2%3")
                .arg(name)
                .arg(i)
                .arg(i == 3 ? QStringLiteral(" (забой)") : QString()),
            plfLevel0 + 2, i == 3 ? 5 : 9);
        w.Layer = 1;
        w.Fire() = Laid(100);
        w.Water[pkAir] = Laid(100);
        // The reservoir on the middle section comes before its gate, at 0.5 and 0.6.
        if (i == 2) {
            w.Add(dkJetBreakTank, pkFire, 0.5, [](TDevice& d) {
                auto& t = static_cast<TJetBreakTank&>(d);
                t.SetModel(QStringLiteral("БРС-10"));
                t.SetVolume(10);
                t.SetFeedFlow(40);
                t.SetAddPressure(5);
            });
            w.Add(dkGate, pkFire, 0.6, GateSetup(100, false));
        }
        if (i == 3) {
            w.Fire().End = 0.92;
            w.Water[pkAir].End = 0.92;
            Hydrant(w, 0.92);
        } else {
            Hydrant(w, 0.3);
        }
        prev = node;
    }
}

void TDemoBuilder::Incline()
{
    // Up the dip from the west vent drift of the second seam on the upper
    // level; the pipe is shut off at its upper end.
    const int from = seams[0][1].V[1][2];
    const TNodeSpec f = bp.Node(from);
    const QString name =
        QStringLiteral("Бремсберг №2 пл. %1, %2").arg(SeamName(1), Horizon(kLevelZ[0]));
    int prev = from;
    for (int i = 1; i <= 2; ++i) {
        const int node = Node(f.X + Wobble(4), f.Y - 130 * i, f.Z + 38 * i);
        TWorkingSpec& w =
            Working(prev, node, QStringLiteral("%1, уч. %2").arg(name).arg(i), plfLevel0, 6);
        w.Layer = 1;
        w.Fire() = Laid(100);
        if (i == 1)
            Hydrant(w, 0.5);
        else
            w.Add(dkGate, pkFire, 1, GateSetup(100, true));
        prev = node;
    }
}

void TDemoBuilder::Texts()
{
    const TColor paper = 0xE0FFFF; // light yellow
    // The title goes 700 m toward -X and 120 m back in Y from the main collar.
    const TNodeSpec& s = bp.Node(top);
    TTextSpec title;
    title.X = s.X - 700;
    title.Y = s.Y - 120;
    title.Text = QStringLiteral("Шахта «Северо-Восточная»\r\nСхема противопожарного водопровода\r\n"
                                "и дегазационного трубопровода\r\nМасштаб 1:2000");
    title.Size = 14;
    title.Style = FontStyle::Bold;
    title.Back = paper;
    // Texts keeps the title first and the notes last; KeepTextBlocksWithinTheNodes depends on this
    // order.
    bp.Texts.push_back(title);

    // One level caption per level, left of that level's first seam crosscut node.
    for (int k = 0; k < 3; ++k) {
        const TNodeSpec& c = bp.Node(seams[size_t(k)][0].Cross);
        TTextSpec t;
        t.X = c.X - 260;
        t.Y = c.Y + 20;
        t.Text = QStringLiteral("Гор. %1 м").arg(kLevelZ[k]);
        t.Size = 12;
        t.Style = FontStyle::Bold;
        t.FontColor = 0x800000; // navy
        t.Transparent = true;
        t.NoFrame = true;
        bp.Texts.push_back(t);
    }

    const TNodeSpec& v = bp.Node(ventTop);
    TTextSpec vent;
    vent.X = v.X + 40;
    vent.Y = v.Y - 60;
    vent.Text = QStringLiteral("Ствол вентиляционный\r\nВакуум-насосная станция: ВВН2-150М\r\n"
                               "Подключение пожарной машины АЦ-40");
    vent.Size = 9;
    vent.Back = paper;
    bp.Texts.push_back(vent);

    // Below the whole plan, at its left edge.
    double left = s.X, bottom = s.Y;
    // The leftmost X and the largest Y over all nodes. The notes go 60 m past the largest Y.
    for (const TNodeSpec& n : bp.Nodes) {
        left = std::min(left, n.X);
        bottom = std::max(bottom, n.Y);
    }
    TTextSpec notes;
    notes.X = left;
    notes.Y = bottom + 60;
    notes.Text =
        QStringLiteral("Примечания:\r\n"
                       "1. Давление в ставе после гидроредукторов не более 1,6 МПа.\r\n"
                       "2. Пожарные краны установлены в выработках через 150-200 м.\r\n"
                       "3. Водяные завесы - у сопряжений с лавами и в камерах.\r\n"
                       "4. Дегазационный трубопровод (газопровод №1): трубы 325х8 и 273х7 мм.");
    notes.Size = 9;
    notes.Back = paper;
    bp.Texts.push_back(notes);
}

void TDemoBuilder::Run()
{
    bp.Id = QUuid(QStringLiteral("{5B1E7C42-3A9D-4F61-8C2E-9D04A7B3E611}"));
    bp.Name = QStringLiteral("Шахта «Северо-Восточная»");
    bp.Description = QStringLiteral(
        "Демонстрационная модель: ствол главный и ствол вентиляционный, горизонты -320, -480 и "
        "-640 м, пласты Толмачевский, Болдыревский и Журинский. Противопожарный водопровод "
        "питается от насосной станции на поверхности; на стволе вентиляционном - подключение "
        "пожарной машины и вакуум-насосная станция дегазации.");
    for (int s = 0; s < 3; ++s)
        bp.Seams.push_back({QStringLiteral("Пласт %1").arg(SeamName(s)), kSeamColors[s]});
    bp.Positions = {
        {QStringLiteral("Позиция 1. Ствол главный"), 0x0000C0},
        {QStringLiteral("Позиция 2. Ствол вентиляционный"), 0x800080},
        {QStringLiteral("Позиция 3. Горизонт -320 м"), 0x008080},
        {QStringLiteral("Позиция 4. Горизонт -480 м"), 0x808000},
        {QStringLiteral("Позиция 5. Горизонт -640 м"), 0x404080},
        {QStringLiteral("Позиция 6. Очистные забои"), 0x0060FF},
    };
    bp.DiameterColors = {{100, 0x00A000}, {150, 0xFF0000}, {200, 0x0000FF}};
    bp.ColorSeed = 7;

    // Order matters: shaft and level nodes must exist before VentShaft, Decline, Incline and Texts
    // look them up.
    Shafts();
    for (int k = 0; k < 3; ++k)
        Level(k);
    VentShaft();
    Decline();
    Incline();
    Texts();
    // Set last, once the node count is final.
    bp.FirstDeviceNumber = DeviceNumberBase(int(bp.Nodes.size()));
}

// ---- large mines --------------------------------------------------------------

class TLargeBuilder {
public:
    // At least one working is always targeted. The rng is seeded from Seed, so each seed gives its
    // own grid and the same seed the same grid.
    TLargeBuilder(TBlueprint& Bp, int Workings, std::uint32_t Seed)
        : bp(Bp), target(std::max(1, Workings)), rng(0x7A5E000000000000ull ^ Seed), seed(Seed)
    {
    }
    void Run();

private:
    int GridNode(int k, int r, int c);
    TWorkingSpec* Add(int B, int E, const QString& Remark, int Plf, double Air);
    void CloseDeadEnds();

    TBlueprint& bp;
    int target;
    TRng rng;
    std::uint32_t seed;
    TCranes cranes;
    int levels = 1, rows = 1, cols = 2;
    // Indexed by (k*rows + r)*cols + c.
    std::vector<int> grid; // node number by (level, row, column), 0 not yet made
    std::vector<int> shaft; // shaft node of each level
    // Y of row 0 on level k. Levels stack along Y, each rows*120 m deep plus a 260 m gap: with 10
    // rows, level 1 starts at 8600 + 1460 = 10060.
    double levelY0(int k) const { return 8400 + 200 + k * (rows * 120.0 + 260); }
};

int TLargeBuilder::GridNode(int k, int r, int c)
{
    // A node is created on first request only, so a grid point no working reaches never becomes a
    // node. rng draws happen at creation, so the order of requests fixes every coordinate. The
    // node gets 150 m per column and 120 m per row, within ±12 and ±10 m; Z drops 160 m per level,
    // rises 0.003 per metre of column and row, and varies by ±1.5 m in half-metre steps.
    int& n = grid[size_t((k * rows + r) * cols + c)];
    if (n == 0) {
        const double x = 12500 + c * 150.0 + rng.Jitter(12, 1.0);
        const double y = levelY0(k) + r * 120.0 + rng.Jitter(10, 1.0);
        const double z = -200 - 160 * k + 0.003 * (c * 150.0 + r * 120.0) + rng.Jitter(3, 0.5);
        n = bp.AddNode(x, y, z);
    }
    return n;
}

TWorkingSpec* TLargeBuilder::Add(int B, int E, const QString& Remark, int Plf, double Air)
{
    TWorkingSpec& w = bp.AddWorking(B, E, Remark);
    w.Plf = Plf;
    w.AirFlow = Air;
    return &w;
}

void TLargeBuilder::Run()
{
    // The first field is the seed and the other fields are fixed, so each seed gives its own id.
    bp.Id = QUuid(seed, 0x4D47, 0x454E, 0x8F, 0x31, 0x6C, 0x61, 0x72, 0x67, 0x65, 0x21);
    bp.Name = QStringLiteral("Шахта «Крупная» (%1 выработок)").arg(target);
    bp.Description = QStringLiteral("Сгенерированная модель для замеров: регулярная сетка "
                                    "горизонтов, штреков и сбоек, начальное число %1.")
                         .arg(seed);
    bp.Seams = {
        {QStringLiteral("Пласт Верхний"), 0x0080FF}, {QStringLiteral("Пласт Нижний"), 0x00A000}};
    bp.DiameterColors = {{100, 0x00A000}, {150, 0xFF0000}, {200, 0x0000FF}};
    bp.ColorSeed = seed + 1;

    // Levels, then a near-square grid per level large enough for the target;
    // workings come out in an order in which every prefix is connected, so
    // the target can stop it anywhere.
    levels = std::clamp(RoundInt(std::cbrt(target / 400.0)), 1, 24);
    const int perLevel = (target + levels - 1) / levels;
    cols = std::max(2, RoundInt(std::sqrt(perLevel / 2.0)));
    // Per level: shaft section, crosscut to the grid, rows*(cols-1) drifts,
    // (rows-1)*cols crosscuts and passages.
    rows = std::max(1, (perLevel - 2 + cols + 2 * cols - 2) / (2 * cols - 1));
    grid.assign(size_t(levels) * size_t(rows) * size_t(cols), 0);
    // One position per level, so a working's Plf is its level number. Colours repeat every 8
    // levels.
    for (int k = 0; k < levels; ++k)
        bp.Positions.push_back(
            {QStringLiteral("Позиция %1. Горизонт %2 м").arg(k + 1).arg(-200 - 160 * k),
                TColor(0x404040 + 0x101010 * (k % 8))});

    const int top = bp.AddNode(12500, 8400, 186.0, true);
    bp.Node(top).Moved = true;
    bp.Node(top).ShiftY = -40;
    int prev = top;
    // Each working is made only while the target is not reached, and its
    // nodes only with it, so that no node is left without a working.
    auto full = [&] { return int(bp.Workings.size()) >= target; };
    // Each level adds a shaft section from the previous shaft node, then a crosscut to grid point
    // (0, 0). Then, row by row, come the column-0 crosscut section from the row before, the drifts
    // along the row, and the passages from the row before. Each working touches a node already
    // reached, so stopping anywhere leaves the network connected.
    for (int k = 0; k < levels && !full(); ++k) {
        const QString hor = Horizon(-200 - 160 * k);
        const int s = bp.AddNode(12500, 8400, -200 - 160 * k);
        bp.Node(s).Moved = true;
        bp.Node(s).ShiftY = float(-40 + 30 * (k + 1));
        shaft.push_back(s);
        TWorkingSpec* w = Add(prev, s, QStringLiteral("Ствол главный, %1").arg(hor), k, 180);
        w->Fire() = Laid(200);
        w->Water[pkAir] = Laid(200);
        if (k == 0)
            w->Add(
                dkPump, pkFire, 0, PumpSetup(QStringLiteral("ЦНС 300-120"), 200, 132, 300, 120, 0));
        w->Add(dkReducer, pkFire, 0.9, ReducerSetup(QStringLiteral("РД-200"), 16, 0, 0));
        w->Add(dkGate, pkFire, 0.95, GateSetup(200, false));
        prev = s;

        // A shaft section that fills the target ends generation before any grid node is made.
        if (full())
            break;
        w = Add(s, GridNode(k, 0, 0), QStringLiteral("Квершлаг главный %1").arg(hor), k, 70);
        w->Fire() = Laid(150);
        w->Water[pkAir] = Laid(150);
        w->Add(dkGate, pkFire, 0.1, GateSetup(150, false));
        w->Add(dkCrane, pkFire, 0.5, cranes.Setup(kHydrant));

        for (int r = 0; r < rows && !full(); ++r) {
            if (r > 0) {
                const int a = GridNode(k, r - 1, 0);
                const int b = GridNode(k, r, 0);
                w = Add(a, b, QStringLiteral("Квершлаг главный %1, уч. %2").arg(hor).arg(r), k, 60);
                w->Fire() = Laid(150);
                w->Water[pkAir] = Laid(150);
                // Random draws mix with node jitter draws, so changing any call order changes the
                // whole grid.
                if (rng.Chance(25))
                    w->Add(dkCrane, pkFire, 0.3, cranes.Setup(kCurtain));
            }
            for (int c = 1; c < cols && !full(); ++c) {
                const int a = GridNode(k, r, c - 1);
                const int b = GridNode(k, r, c);
                w = Add(
                    a, b, QStringLiteral("Штрек №%1 %2, уч. %3").arg(r + 1).arg(hor).arg(c), k, 20);
                w->Layer = r % 2;
                // The inner half of the columns gets 150 mm pipe: with 41 columns, c up to 20.
                w->Fire() = Laid(c <= cols / 2 ? 150 : 100);
                if (rng.Chance(50))
                    w->Add(dkCrane, pkFire, 0.5, cranes.Setup(kHydrant, rng.Chance(5)));
                // Row-0 drifts carry the level's gas pipe, numbered k+1. The first drift gets the
                // vacuum pump, and every fourth column a measuring point.
                if (r == 0) {
                    w->Gas.Present = true;
                    w->Gas.Number = k + 1;
                    w->Gas.Flow = 20 + rng.Below(20);
                    w->Gas.Concentration = 30 + rng.Below(30);
                    if (c == 1)
                        w->Add(dkVacuumPump, pkGas, 0, [](TDevice& d) {
                            auto& p = static_cast<TVacuumPump&>(d);
                            p.SetModel(QStringLiteral("ВВН2-50"));
                            p.SetQ1(3000);
                            p.SetP1(200);
                            p.SetQ2(2000);
                            p.SetP2(400);
                        });
                    else if (c % 4 == 0)
                        w->Add(dkNumberDev, pkGas, 0.5, ModelSetup(QStringLiteral("Пункт замера")));
                }
            }
            for (int c = 1; c < cols && r > 0 && !full(); ++c) {
                const int a = GridNode(k, r - 1, c);
                const int b = GridNode(k, r, c);
                w = Add(a, b, QStringLiteral("Сбойка %1-%2 %3").arg(r).arg(c).arg(hor), k, 3);
                w->Layer = r % 2;
                w->Fire() = Laid(100);
                if (rng.Chance(10))
                    w->Add(dkGate, pkFire, 0.5, GateSetup(100, rng.Chance(30)));
            }
        }
    }
    // Run after all workings exist, so node degrees are final.
    CloseDeadEnds();

    TTextSpec title;
    title.X = 12500 - 400;
    title.Y = 8400 - 200;
    title.Text = bp.Name + QStringLiteral("\r\nСхема противопожарного водопровода");
    title.Size = 14;
    title.Style = FontStyle::Bold;
    title.Back = 0xE0FFFF;
    bp.Texts.push_back(title);
    bp.FirstDeviceNumber = DeviceNumberBase(int(bp.Nodes.size()));
}

// Where a prefix of the grid ends, pipes end at nodes with one working:
// a hydrant closes each such fire pipe, a well cluster each gas pipe.
void TLargeBuilder::CloseDeadEnds()
{
    // Working count per node number; index 0 stays unused.
    std::vector<int> degree(bp.Nodes.size() + 1, 0);
    for (const TWorkingSpec& w : bp.Workings) {
        ++degree[size_t(w.Begin)];
        ++degree[size_t(w.End)];
    }
    // The same count, over gas-carrying workings only.
    std::vector<int> gasEnds(bp.Nodes.size() + 1, 0);
    for (const TWorkingSpec& w : bp.Workings)
        if (w.Gas.Present) {
            ++gasEnds[size_t(w.Begin)];
            ++gasEnds[size_t(w.End)];
        }
    for (TWorkingSpec& w : bp.Workings) {
        for (const bool atEnd : {false, true}) {
            const int node = atEnd ? w.End : w.Begin;
            // A fire pipe reaching a node with one working gets a hydrant at that end, position 0
            // or 1. The surface collar is skipped.
            if (degree[size_t(node)] == 1 && !bp.Node(node).Surface && w.Fire().Present)
                w.Add(dkCrane, pkFire, atEnd ? 1.0 : 0.0, cranes.Setup(kHydrant));
        }
        // Only the end side is checked: a gas working whose end node touches no other gas working
        // gets a well cluster at position 1.
        if (w.Gas.Present && gasEnds[size_t(w.End)] == 1)
            w.Add(dkSlit, pkGas, 1.0, [](TDevice& d) {
                d.SetModel(QStringLiteral("Куст скважин"));
                // The cluster gets one default parameter set.
                new TSlitParams(static_cast<TSlit*>(&d));
            });
    }
}

} // namespace

TSchemaScale GeneratorScale()
{
    // Shared by Build, FinishGeneratedDocument and NormaliseForSchema; pixels per metre come from
    // it through SchemaPixelsPerMetre.
    return TSchemaScale{38, 2000};
}

void GenerateDemoMine(TMine& Mine)
{
    TBlueprint bp;
    TDemoBuilder(bp).Run();
    Build(Mine, bp);
}

void GenerateLargeMine(TMine& Mine, int Workings, std::uint32_t Seed)
{
    TBlueprint bp;
    TLargeBuilder(bp, Workings, Seed).Run();
    Build(Mine, bp);
}

void FinishGeneratedDocument(TDocumentState& Doc)
{
    TMine& mine = Doc.Mine();
    std::vector<TBranch*> order;
    order.reserve(size_t(mine.Branches().Count()));
    for (TMineObject* o : mine.Branches())
        order.push_back(static_cast<TBranch*>(o));
    // Lower workings first, so that on the plan the upper ones cover them.
    auto meanZ = [](const TBranch* b) {
        // The sum of both node heights, which orders workings as the mean would. A branch missing
        // a node counts as 0.
        return b->BeginNode() && b->EndNode() ? b->BeginNode()->GetZ() + b->EndNode()->GetZ() : 0.0;
    };
    // The stable sort keeps branch number order among workings of equal height.
    std::stable_sort(order.begin(), order.end(),
        [&](const TBranch* a, const TBranch* b) { return meanZ(a) < meanZ(b); });
    for (TBranch* b : order)
        Doc.SetBranchOnSchema(true, b, false);
    // Offsets are recomputed from the schema points Build stored, at the same scale.
    RecalcSchemaOffsets(Doc, GeneratorScale());
    Doc.SetPixPerMetre(SchemaPixelsPerMetre(GeneratorScale()));
    Doc.SetFormatVersion(CurrentFormatVersion);
    // Both flags are cleared, so the generated document opens as unchanged and up to date.
    Doc.SetModified(false);
    Doc.SetResultsOutdated(false);
}

namespace {

// The schema moves every node when what it counts in its extents reaches
// past the nodes' own left or top edge: a label it shows, or a text block
// while blocks are shown. The sample would then read as modified as soon as
// it is looked at with some set of the display settings kept between runs.
// So every label that reaches out is turned inwards, and every block that
// reaches out is moved inside.
void KeepLabelsWithinTheNodes(TDocumentState& Doc)
{
    // fabs turns a negative offset positive on each axis that reaches out. Positive offsets stay
    // as they are.
    const auto inwards = [](TFloatPoint p, bool x, bool y) {
        if (x)
            p.X = std::fabs(p.X);
        if (y)
            p.Y = std::fabs(p.Y);
        return p;
    };
    // Turning one set of labels can bring another object's labels to the edge, so extents are
    // measured again each round. The loop ends when neither side reaches out, or after eight
    // rounds.
    for (int round = 0; round < 8; ++round) {
        TSchemaView view;
        // Node numbers, working information and results are shown, and text blocks hidden.
        view.Settings.Params.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
        view.Settings.Params.TextBlockVisible = 0;
        view.UzelResultsShown = true;
        view.PartResultsShown = true;
        view.SetDocument(&Doc);
        const TSchemaExtents e = view.CalcExtents(TSchemaView::emAll);
        // Half a pixel or more beyond the nodes' edge on either side counts as reaching out.
        const bool x = e.LabelLeft >= 0.5, y = e.LabelTop >= 0.5;
        std::vector<TMineObjectRef> nodes = view.ExtremeUzels(), workings = view.ExtremeBranches();
        // The view is detached before any offset changes.
        view.SetDocument(nullptr);
        if (!x && !y)
            return;
        // Turns the label of every device on the working's first pipe.
        const auto turnDevices = [&](TBranch* w) {
            for (TMineObject* o : w->Pipes()[0]->Devices()) {
                auto* d = static_cast<TDevice*>(o);
                d->SetLabelOffset(inwards(d->LabelOffset(), x, y));
            }
        };
        for (const TMineObjectRef& r : nodes)
            if (auto* u = dynamic_cast<TUzel*>(r.Get())) {
                u->SetNumberLabelOffset(inwards(u->NumberLabelOffset(), x, y));
                u->SetResultLabelOffset(inwards(u->ResultLabelOffset(), x, y));
                // A device's result label at the node marks the node.
                for (TMineObject* o : u->Branches())
                    turnDevices(static_cast<TBranch*>(o));
            }
        for (const TMineObjectRef& r : workings) {
            auto* w = dynamic_cast<TBranch*>(r.Get());
            if (!w)
                continue;
            w->SetNumberLabelOffset(inwards(w->NumberLabelOffset(), x, y));
            w->SetLabelAuto(false);
            turnDevices(w);
            TPipe* fire = w->Pipes()[0];
            const auto turn = [&](TPipePart* part) {
                if (auto* p = dynamic_cast<TWaterPipePart*>(part))
                    p->SetCaptionOffset(inwards(p->CaptionOffset(), x, y));
            };
            // The caption of the pipe's first part and of the part at each device are turned.
            turn(fire->FirstPart());
            for (TMineObject* o : fire->Devices())
                turn(static_cast<TDevice*>(o)->PipePart());
        }
    }
}

void KeepTextBlocksWithinTheNodes(TDocumentState& Doc, TCanvas& Canvas)
{
    TTextBlock2DList& blocks = Doc.Mine().TextBlocks();
    if (blocks.Count() == 0)
        return;
    TSchemaView view;
    // Nothing but the nodes counts here, so the extents are the nodes' own.
    view.Settings.Params.VisibleObjects = 0;
    view.Settings.Params.TextBlockVisible = 0;
    view.SetDocument(&Doc);
    const TSchemaExtents e = view.CalcExtents(TSchemaView::emAll);
    view.SetDocument(nullptr);
    // The title stood above the plan: it goes below the notes, the last block.
    TTextBlock2D* title = blocks[0];
    TTextBlock2D* notes = blocks[blocks.Count() - 1];
    if (title != notes && (title->GetBounds().Top < e.ExtMinY || title->GetBounds().Left < e.ExtMinX)) {
        const TFloatRect t = title->GetBounds(), n = notes->GetBounds();
        // The title's left edge is aligned with the notes' left edge, and its top put 24 pixels
        // below their bottom, rounded up.
        title->MoveBy(std::ceil(n.Left - t.Left), std::ceil(n.Bottom + 24 - t.Top));
    }
    // Whole pixels: blocks stand on them.
    for (int i = 0; i < blocks.Count(); ++i) {
        const TFloatRect b = blocks[i]->GetBounds();
        // Any block still left of or above the nodes moves right or down by the shortfall, rounded
        // up: a Left of 120.4 against ExtMinX 150 moves by ceil(29.6) = 30.
        blocks[i]->MoveBy(std::ceil(std::max(0.0, e.ExtMinX - b.Left)), std::ceil(std::max(0.0, e.ExtMinY - b.Top)));
    }
    // Measured again after moving.
    blocks.MeasureAll(Canvas);
}

} // namespace

// As the schema window shows a document: the text blocks measured, they
// and the labels kept within the nodes' edges, every 2D point moved so that
// the drawing with its labels starts at the margin, the scale followed.
void NormaliseForSchema(TDocumentState& Doc)
{
    // A small bitmap, used only for its canvas to measure text blocks.
    TBitmap buffer(16, 16);
    // Block sizes must be known before extents are measured.
    Doc.Mine().TextBlocks().MeasureAll(buffer.Canvas());
    KeepLabelsWithinTheNodes(Doc);
    KeepTextBlocksWithinTheNodes(Doc, buffer.Canvas());
    TSchemaView view;
    view.SetDocument(&Doc);
    // RefreshScale moves the 2D points so the drawing with its labels starts at the margin.
    view.RefreshScale(SchemaPixelsPerMetre(GeneratorScale()));
    view.SetDocument(nullptr);
    // The offsets as reading the file gives them from the moved points.
    RecalcSchemaOffsets(Doc, GeneratorScale());
    // Cleared again after the offsets are recomputed.
    Doc.SetModified(false);
}

// Only the demo is normalised for the schema.
void GenerateDemoDocument(TDocumentState& Doc)
{
    GenerateDemoMine(Doc.Mine());
    FinishGeneratedDocument(Doc);
    NormaliseForSchema(Doc);
}

// Large mines skip NormaliseForSchema; their labels and text blocks stay where Build placed them.
void GenerateLargeDocument(TDocumentState& Doc, int Workings, std::uint32_t Seed)
{
    GenerateLargeMine(Doc.Mine(), Workings, Seed);
    FinishGeneratedDocument(Doc);
}
