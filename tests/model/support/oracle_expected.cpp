// What a correct reader makes of each format version: every field the version
// holds as written, every other field at the default the reader gives it.
#include "tests/model/support/oracle_mine.h"

#include "model/base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t kBranchRemark = 5;
constexpr std::uint8_t kBranchPLF = 12;
constexpr std::uint8_t kBranchLayer = 13;
constexpr std::uint8_t kResultP2 = 14;
constexpr std::uint8_t kResultDeltaP = 16;

// The grid's column move: the record at a is taken out, those between shift
// one place towards a, the record is put at b.
template <size_t N>
void MoveColumn(std::array<OracleColumn, N>& cols, size_t a, size_t b)
{
    if (a >= N || b >= N || a == b)
        return;
    const OracleColumn taken = cols[a];
    if (a < b)
        std::copy(cols.begin() + a + 1, cols.begin() + b + 1, cols.begin() + a);
    else
        std::copy_backward(cols.begin() + b, cols.begin() + a, cols.begin() + a + 1);
    cols[b] = taken;
}

template <size_t N>
size_t IndexOfParam(const std::array<OracleColumn, N>& cols, std::uint8_t param)
{
    for (size_t i = 0; i < N; ++i)
        if (cols[i].param == param)
            return i;
    return N;
}

// Replaces the default record of each stored kind (order of the stored
// records is lost, width and visibility kept).
template <size_t N>
void ReplaceByKind(std::array<OracleColumn, N>& into, const std::array<OracleColumn, N>& stored,
                   bool (*isStored)(std::uint8_t, int), int version)
{
    for (const OracleColumn& c : stored) {
        if (!isStored(c.param, version))
            continue;
        const size_t i = IndexOfParam(into, c.param);
        if (i < N)
            into[i] = c;
    }
}

bool OldWorkingColumn(std::uint8_t param, int version)
{
    return param <= 5 || (version >= 5 && param == 6);
}

bool TwelveWorkingColumns(std::uint8_t param, int)
{
    return param != kBranchPLF && param != kBranchLayer;
}

void ExpectColumns(OracleDocument& d, const OracleDocument& src, int v)
{
    const OracleDocument defaults = OracleDefaultDocument();
    // Choice: node records are read in array order in every version, the
    // 76-byte ones too.
    d.nodeColumns = src.nodeColumns;

    if (v == 17 || v == 6 || v == 7) {
        // Fourteen working records in array order; for versions 6 and 7 this
        // follows the container's column table (choice).
        d.workingColumns = src.workingColumns;
    } else if (v >= 8) {
        // Twelve records, each replacing the default record of its kind, so
        // the stored order is lost (choice: kept widths and flags, default
        // order); the plan-position and seam columns keep their defaults.
        d.workingColumns = defaults.workingColumns;
        ReplaceByKind(d.workingColumns, src.workingColumns, TwelveWorkingColumns, v);
    } else {
        // Six (seven from version 5) records by kind, then the comment column
        // is moved to the last grid column (the grid's move: to the place of
        // the last shown record).
        d.workingColumns = defaults.workingColumns;
        ReplaceByKind(d.workingColumns, src.workingColumns, OldWorkingColumn, v);
        size_t last = d.workingColumns.size();
        for (size_t i = d.workingColumns.size(); i-- > 0;)
            if (d.workingColumns[i].visible) {
                last = i;
                break;
            }
        if (last < d.workingColumns.size())
            MoveColumn(d.workingColumns, IndexOfParam(d.workingColumns, kBranchRemark), last);
    }

    if (v >= 8) {
        d.resultColumns = src.resultColumns;
    } else {
        // Sixteen records in array order; the head-loss column is the default
        // one at the end. Choice: versions 0-5 leave it there, only 6 and 7
        // move it.
        size_t n = 0;
        for (const OracleColumn& c : src.resultColumns)
            if (c.param != kResultDeltaP)
                d.resultColumns[n++] = c;
        d.resultColumns[16] = defaults.resultColumns[16];
        if (v >= 6) {
            // Versions 6 and 7 move it, as the grid moves a column, to the grid
            // column right after P к.: the place of the first shown record
            // after it (choice; the same as "right after" while that record is
            // shown, as in the rich document).
            const size_t p2 = IndexOfParam(d.resultColumns, kResultP2);
            size_t target = 16;
            for (size_t i = p2 + 1; i < 16; ++i)
                if (d.resultColumns[i].visible) {
                    target = i;
                    break;
                }
            if (p2 < 16)
                MoveColumn(d.resultColumns, 16, target);
        }
    }
}

void ExpectDevice(OracleDevice& d, std::uint8_t pipeKind, int v)
{
    const OracleDevice fresh;
    if (v < 13)
        d.ppzNumber.clear(); // PPZ number from 13
    if (v < 10)
        d.labelOffset = fresh.labelOffset; // constructor's (15, -15)
    if (v < 10 || pipeKind != 0) {
        // Caption of the device's part: stored only on pipe 0 from 10; before
        // that it is placed by the caption rule.
        d.partCaptionOffset.reset();
        d.partCaptionFlip = 1;
    }

    switch (d.kind) {
    case 1: // no block before 2; 49 bytes (no switch-off, no manometers) in 2
        if (v < 2)
            d.pump = OraclePump{};
        else if (v < 3) {
            d.pump.off = false;
            d.pump.manometerBefore = d.pump.manometerAfter = 0;
        }
        break;
    case 2: {
        OracleReducer& r = d.reducer;
        if (v < 2) {
            r = OracleReducer{}; // no tail
            break;
        }
        if (v < 13)
            r.manometerBefore = r.manometerAfter = 0; // manometers from 13
        // The 56-byte block of old files holds only the switch-off and the
        // direction; before 13 the locking pressure comes only with a
        // characteristic.
        if (v < 13 && (v < 12 || !r.hasCharacter))
            r.lockPressure = 0;
        if (v < 12)
            r.hasCharacter = false; // characteristic from 12
        // Choice: without a stored characteristic the reducer keeps the
        // default table with an empty model; its own Model comes from the
        // common record either way.
        if (!r.hasCharacter)
            r.character = OracleReducerCharacter{};
        break;
    }
    case 4: {
        OracleCrane& c = d.crane;
        if (v < 13) {
            // 16-bit whole flow only; no manometer or washer index.
            c.flow = double(std::uint64_t(Trunc64(c.flow)) & 0xFFFF);
            c.manometer = 0;
            c.washerIndex = 0;
        }
        if (v < 9) {
            c.washerInstalled = false;
            c.washerDiameter = 5.0; // constructor default
        }
        break;
    }
    case 5:
        if (v < 2)
            d.tank = OracleTank{}; // no tail
        else if (v < 13)
            d.tank.manometer = 0; // 32 bytes, no manometer
        break;
    default:
        break; // gate, vacuum pump, wells, connection, fire engine: every version
    }
}

void ExpectPipe(OraclePipe& p, int v)
{
    if (v < 4)
        p.wall = 0;
    if (v < 6)
        p.color.reset(); // taken from the diameter table (random for a new diameter)
    if (v < 10 || p.kind != 0) {
        // First part's caption: stored for pipe 0 from 10, else placed.
        p.firstPartCaptionOffset.reset();
        p.firstPartCaptionFlip = 1;
    }
    if (v < 10) {
        p.resistanceMode = 0;
        p.oldPipes = false;
        p.fixedResistance = 0;
    }
    if (v < 15)
        p.projected = false;
    if (v < 17) // fire engines are not written below 17
        std::erase_if(p.devices, [](const OracleDevice& d) { return d.kind == 10; });
    for (OracleDevice& d : p.devices)
        ExpectDevice(d, p.kind, v);
    // The reader sorts the devices by position (its sort is not stable; the
    // rich document has no two devices of a pipe at one position).
    std::stable_sort(p.devices.begin(), p.devices.end(),
                     [](const OracleDevice& a, const OracleDevice& b) { return a.position < b.position; });
}

} // namespace

OracleMine OracleExpectedAfterRead(const OracleMine& src, int v, const OracleReadContext& context)
{
    OracleMine m = src;
    if (v < 9)
        m.id.reset(); // the reader keeps the identity its new mine made
    if (v < 14)
        m.plfPositions.clear();
    if (v < 16)
        m.textBlocks.clear();

    // Node fields a version lacks read as zero (the record buffer is zeroed
    // first); the label offsets keep the constructor's values. The stored 2D
    // point always wins over the one set with X and Y.
    const OracleNode freshNode;
    for (OracleNode& n : m.nodes) {
        if (v < 3)
            n.movedOnSchema = false;
        if (v < 7)
            n.labelHidden = 0;
        if (v < 10) {
            n.numberLabelOffset = freshNode.numberLabelOffset; // (12, 12)
            n.resultLabelOffset = freshNode.resultLabelOffset; // (15, -15)
        }
        if (v < 11)
            n.resultShown = false;
    }

    for (OracleWorking& w : m.workings) {
        if (v < 5)
            w.airFlow = 0;
        if (v < 6)
            w.resultShown = true; // preset before the record is read
        if (v < 7)
            w.labelHidden = 0;
        if (v < 10) {
            w.numberLabelOffset.reset(); // placed once both ends link
            w.labelAuto = true;
        }
        if (v < 14)
            w.plfIndex = -1; // preset before the record is read
        for (OraclePipe& p : w.pipes)
            ExpectPipe(p, v);
    }

    OracleDocument& d = m.document;
    ExpectColumns(d, src.document, v);
    if (v < 15)
        d.useProjectedPipes = 0; // new document's value

    // Every working joins the draw list (choice: also one stored as -1, which
    // then sorts first); from version 1 the list is kept sorted by the stored
    // index, before that it is working order and every Order stays 0. Ties
    // keep working order here, which the program's sort does not promise.
    const size_t count = m.workings.size();
    d.schemaOrder.resize(count, 0);
    if (v < 1)
        std::fill(d.schemaOrder.begin(), d.schemaOrder.end(), 0);
    d.schemaDrawList.resize(count);
    for (size_t i = 0; i < count; ++i)
        d.schemaDrawList[i] = int(i);
    if (v >= 1)
        std::stable_sort(d.schemaDrawList.begin(), d.schemaDrawList.end(),
                         [&](int a, int b) { return d.schemaOrder[a] < d.schemaOrder[b]; });

    if (v < 3) {
        // Choice: a new document's offsets (0, 0), not recomputed, as only
        // files with stored offsets recompute them.
        d.schemaOffsetX = d.schemaOffsetY = 0;
    } else {
        auto inRange = [](float x) { return x >= -1000000.0f && x <= 1000000.0f; };
        if (!inRange(d.schemaOffsetX))
            d.schemaOffsetX = 0;
        if (!inRange(d.schemaOffsetY))
            d.schemaOffsetY = 0;
        if (!m.nodes.empty()) {
            // Recomputed from the first node not moved on the schema (node 0
            // when all are), both axes with the horizontal pixels per cm.
            const OracleNode* node = &m.nodes.front();
            for (const OracleNode& n : m.nodes)
                if (!n.movedOnSchema) {
                    node = &n;
                    break;
                }
            const double q = context.scaleDenominator > 0
                                 ? 100.0 / context.scaleDenominator * context.pixelsPerCmX
                                 : context.pixelsPerCmX * 0.05;
            d.schemaOffsetX = float(double(node->x2d) - q * (node->x - m.centralX));
            d.schemaOffsetY = float(double(node->y2d) - q * (node->y - m.centralY));
        }
    }
    return m;
}

// ---------------------------------------------------------------------------

namespace {

QString Show(double x) { return QString::number(x, 'g', 17); }
QString Show(float x) { return QString::number(double(x), 'g', 9); }
QString Show(bool x) { return x ? QStringLiteral("true") : QStringLiteral("false"); }
QString Show(std::uint8_t x) { return QString::number(x); }
QString Show(std::int16_t x) { return QString::number(x); }
QString Show(std::int32_t x) { return QString::number(x); }
QString Show(std::uint32_t x) { return QStringLiteral("0x%1").arg(x, 8, 16, QLatin1Char('0')); }
QString Show(const QString& x) { return QLatin1Char('"') + x + QLatin1Char('"'); }
QString Show(const QUuid& x) { return x.toString(QUuid::WithBraces); }
QString Show(const OraclePoint& p) { return QStringLiteral("(%1, %2)").arg(Show(p.x), Show(p.y)); }

class Differ {
public:
    QStringList lines;

    template <typename T>
    void Field(const QString& path, const T& e, const T& a)
    {
        if (!(e == a))
            lines << QStringLiteral("%1: expected %2, got %3").arg(path, Show(e), Show(a));
    }
    template <typename T>
    void Field(const QString& path, const std::optional<T>& e, const std::optional<T>& a)
    {
        if (!e)
            return; // not determined by the file
        if (!a)
            lines << QStringLiteral("%1: expected %2, got nothing").arg(path, Show(*e));
        else
            Field(path, *e, *a);
    }
    void Near(const QString& path, float e, float a)
    {
        if (!(std::fabs(double(e) - double(a)) <= 1e-3))
            lines << QStringLiteral("%1: expected %2, got %3").arg(path, Show(e), Show(a));
    }
    template <typename T, typename F>
    void List(const QString& path, const T& e, const T& a, F each)
    {
        if (e.size() != a.size())
            lines << QStringLiteral("%1: expected %2 items, got %3").arg(path).arg(e.size()).arg(a.size());
        const size_t n = std::min(e.size(), a.size());
        for (size_t i = 0; i < n; ++i)
            each(QStringLiteral("%1[%2]").arg(path).arg(i), e[i], a[i]);
    }
    template <typename T>
    void Values(const QString& path, const T& e, const T& a)
    {
        List(path, e, a, [this](const QString& p, const auto& x, const auto& y) { Field(p, x, y); });
    }
};

#define F(name) df.Field(path + QStringLiteral("." #name), e.name, a.name)

void Layer(Differ& df, const QString& path, const OracleLayer& e, const OracleLayer& a)
{
    F(visible); F(name); F(color); F(extra);
}

void Node(Differ& df, const QString& path, const OracleNode& e, const OracleNode& a)
{
    F(number); F(x); F(y); F(z); F(x2d); F(y2d); F(surface); F(movedOnSchema); F(labelHidden);
    F(numberLabelOffset); F(resultLabelOffset); F(resultShown);
}

void Device(Differ& df, const QString& path, const OracleDevice& e, const OracleDevice& a)
{
    F(kind); F(number); F(position); F(model); F(ppzNumber); F(labelOffset);
    F(partCaptionOffset); F(partCaptionFlip);
    if (e.kind != a.kind)
        return;
    switch (e.kind) {
    case 1:
        F(pump.q1); F(pump.h1); F(pump.q2); F(pump.h2); F(pump.a); F(pump.b); F(pump.direction);
        F(pump.off); F(pump.manometerBefore); F(pump.manometerAfter);
        break;
    case 2:
        F(reducer.hasCharacter); F(reducer.character.model); F(reducer.character.np);
        F(reducer.character.nq);
        df.Values(path + QStringLiteral(".reducer.character.pin"), e.reducer.character.pin, a.reducer.character.pin);
        df.Values(path + QStringLiteral(".reducer.character.plock"), e.reducer.character.plock, a.reducer.character.plock);
        df.Values(path + QStringLiteral(".reducer.character.q"), e.reducer.character.q, a.reducer.character.q);
        df.Values(path + QStringLiteral(".reducer.character.pout"), e.reducer.character.pout, a.reducer.character.pout);
        F(reducer.lockPressure); F(reducer.off); F(reducer.direction);
        F(reducer.manometerBefore); F(reducer.manometerAfter);
        break;
    case 3:
        F(gateClosed);
        break;
    case 4:
        F(crane.consumptionOn); F(crane.method); F(crane.washerInstalled); F(crane.washerDiameter);
        F(crane.manometer); F(crane.flow); F(crane.washerIndex);
        break;
    case 5:
        F(tank.bypassFeed); F(tank.addPressure); F(tank.volume); F(tank.feedFlow); F(tank.manometer);
        break;
    case 6:
        F(vacuumPump.q1); F(vacuumPump.p1); F(vacuumPump.p2); F(vacuumPump.q2);
        break;
    case 7:
        df.List(path + QStringLiteral(".wells"), e.wells, a.wells,
                [&df](const QString& path, const OracleWell& e, const OracleWell& a) {
                    F(length); F(diameter); F(flow); F(concentration); F(depression);
                });
        break;
    case 8:
        F(connection.temperature); F(connection.flow); F(connection.concentration);
        break;
    case 10:
        F(fireEngine.addPressure); F(fireEngine.manometer); F(fireEngine.volume);
        break;
    default:
        break;
    }
}

void Pipe(Differ& df, const QString& path, const OraclePipe& e, const OraclePipe& a)
{
    F(kind); F(diameter); F(begin); F(end); F(wall); F(color);
    F(firstPartCaptionOffset); F(firstPartCaptionFlip);
    F(resistanceMode); F(oldPipes); F(fixedResistance); F(projected);
    if (e.kind <= 2) {
        F(present); F(koefR);
    } else {
        F(gasNumber); F(diameterType); F(temperature); F(gasFlow); F(concentration); F(fixedFlow);
    }
    df.List(path + QStringLiteral(".devices"), e.devices, a.devices,
            [&df](const QString& p, const OracleDevice& x, const OracleDevice& y) { Device(df, p, x, y); });
}

void Working(Differ& df, const QString& path, const OracleWorking& e, const OracleWorking& a)
{
    F(number); F(beginNumber); F(endNumber); F(layerIndex); F(airFlow); F(resultShown);
    F(labelHidden); F(numberLabelOffset); F(labelAuto); F(plfIndex); F(remark);
    df.List(path + QStringLiteral(".pipes"), e.pipes, a.pipes,
            [&df](const QString& p, const OraclePipe& x, const OraclePipe& y) { Pipe(df, p, x, y); });
}

void TextBlock(Differ& df, const QString& path, const OracleTextBlock& e, const OracleTextBlock& a)
{
    F(x); F(y); F(text); F(backColor); F(frameColor); F(transparent); F(noFrame); F(angle);
    F(fontName); F(fontSize); F(fontStyle); F(fontColor);
}

void Column(Differ& df, const QString& path, const OracleColumn& e, const OracleColumn& a)
{
    F(param); F(width); F(visible);
}

#undef F

} // namespace

QStringList OracleCompare(const OracleMine& e, const OracleMine& a)
{
    Differ df;
    df.Field(QStringLiteral("id"), e.id, a.id);
    df.Field(QStringLiteral("name"), e.name, a.name);
    df.Field(QStringLiteral("description"), e.description, a.description);
    df.Field(QStringLiteral("centralX"), e.centralX, a.centralX);
    df.Field(QStringLiteral("centralY"), e.centralY, a.centralY);
    df.Field(QStringLiteral("centralZ"), e.centralZ, a.centralZ);
    auto layer = [&df](const QString& p, const OracleLayer& x, const OracleLayer& y) { Layer(df, p, x, y); };
    df.List(QStringLiteral("seams"), e.seams, a.seams, layer);
    df.List(QStringLiteral("plfPositions"), e.plfPositions, a.plfPositions, layer);
    df.List(QStringLiteral("nodes"), e.nodes, a.nodes,
            [&df](const QString& p, const OracleNode& x, const OracleNode& y) { Node(df, p, x, y); });
    df.List(QStringLiteral("workings"), e.workings, a.workings,
            [&df](const QString& p, const OracleWorking& x, const OracleWorking& y) { Working(df, p, x, y); });
    df.List(QStringLiteral("textBlocks"), e.textBlocks, a.textBlocks,
            [&df](const QString& p, const OracleTextBlock& x, const OracleTextBlock& y) { TextBlock(df, p, x, y); });

    const OracleDocument& ed = e.document;
    const OracleDocument& ad = a.document;
    auto column = [&df](const QString& p, const OracleColumn& x, const OracleColumn& y) { Column(df, p, x, y); };
    df.List(QStringLiteral("document.nodeColumns"), ed.nodeColumns, ad.nodeColumns, column);
    df.List(QStringLiteral("document.workingColumns"), ed.workingColumns, ad.workingColumns, column);
    df.List(QStringLiteral("document.resultColumns"), ed.resultColumns, ad.resultColumns, column);
    df.Field(QStringLiteral("document.branchColorMode"), ed.branchColorMode, ad.branchColorMode);
    df.Field(QStringLiteral("document.dummyZ"), ed.dummyZ, ad.dummyZ);
    df.Field(QStringLiteral("document.fileOnlyByte"), ed.fileOnlyByte, ad.fileOnlyByte);
    df.Field(QStringLiteral("document.useProjectedPipes"), ed.useProjectedPipes, ad.useProjectedPipes);
    df.Values(QStringLiteral("document.schemaOrder"), ed.schemaOrder, ad.schemaOrder);
    df.Values(QStringLiteral("document.schemaDrawList"), ed.schemaDrawList, ad.schemaDrawList);
    df.Near(QStringLiteral("document.schemaOffsetX"), ed.schemaOffsetX, ad.schemaOffsetX);
    df.Near(QStringLiteral("document.schemaOffsetY"), ed.schemaOffsetY, ad.schemaOffsetY);
    return df.lines;
}
