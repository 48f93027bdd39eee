/*
 * Builds the ordered caption/value rows that describe a mine. The rows run from header data and
 * the counts of layers and nodes, through branch counts by slope and dead ends with their total
 * length, to the fire-water pipe split by diameter and the fire-pipe devices by kind and state.
 * One pass over the branches collects the counts, the fire-pipe lengths and the lengths per
 * diameter. Two passes over the mine's diameter table emit the per-diameter rows, and one pass
 * over the fire device list counts devices by kind. TRows only appends, so rows appear in call
 * order, and empty rows separate the groups.
 */
#include "model/checks/MineStatistics.h"

#include "model/base/ModelText.h"
#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/DiamColors.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <unordered_map>

namespace {

// Keeps rows in the order they are added; the int overload formats its value in decimal and never
// makes the row bold.
struct TRows {
    QList<TStatisticsRow> list;
    void Add(const QString& caption, const QString& value = QString(), bool bold = false)
    {
        list.append({caption, value, bold});
    }
    void Add(const QString& caption, int value) { Add(caption, QString::number(value)); }
    // A row with empty caption and value, used as a separator between groups.
    void Empty() { Add(QString()); }
};

QString Metres(double v)
{
    // Lengths use a %.1f format with a metre suffix, so a total of 12.345 is shown with one
    // decimal as 12.3.
    return FormatModelText(QStringLiteral("%.1f м"), {v});
}

QString DiameterCaption(int d)
{
    // The leading spaces indent each diameter row under its group heading.
    return FormatModelText(QStringLiteral("      d = %d мм"), {d});
}

// Counts as a dead end only when both end nodes exist and at least one of them lists this branch
// alone; a branch with a missing node is never counted.
bool IsDeadEnd(const TBranch* b)
{
    const TUzel* s = b->BeginNode();
    const TUzel* e = b->EndNode();
    return s && e && (s->Branches().Count() == 1 || e->Branches().Count() == 1);
}

} // namespace

QList<TStatisticsRow> BuildMineStatistics(TMine& Mine, const QString& fileName, int formatVersion)
{
    TRows r;
    r.Add(QStringLiteral("Шахта"), Mine.Name(), true);
    r.Add(QStringLiteral("Файл"), fileName);
    r.Add(QStringLiteral("Формат файла"), FormatVersionText(formatVersion));
    r.Empty();
    r.Add(QStringLiteral("Пластов"), QString::number(Mine.Layers().Count()), true);
    r.Empty();
    r.Add(QStringLiteral("Всего узлов"), QString::number(Mine.Uzels().Count()), true);
    r.Add(QStringLiteral("   поверхностных"), Mine.SurfaceUzels().Count());
    r.Empty();

    // Horizontal and vertical are decided by SameValue against 0 and 90 degrees; other angles fall
    // into neither counter.
    int horizontal = 0, vertical = 0, deadEnds = 0, withPipe = 0;
    double totalLength = 0, pipeLength = 0;
    std::unordered_map<int, double> lengthByDiameter;
    for (TMineObject* o : Mine.Branches()) {
        auto* b = static_cast<TBranch*>(o);
        const double angle = b->Angle();
        if (SameValue(angle, 0))
            ++horizontal;
        if (SameValue(angle, 90))
            ++vertical;
        if (IsDeadEnd(b))
            ++deadEnds;
        totalLength += b->Length();
        const TWaterPipe* fire = b->Pipes().Water(pkFire);
        if (fire && fire->Present()) {
            ++withPipe;
            const double l = fire->Length();
            pipeLength += l;
            // operator[] starts an unseen diameter at 0.0, so lengths of several pipes with the
            // same diameter add up under one key.
            lengthByDiameter[fire->Diameter()] += l;
        }
    }
    const int branches = Mine.Branches().Count();
    r.Add(QStringLiteral("Всего ветвей"), QString::number(branches), true);
    r.Add(QStringLiteral("   горизонтальных"), horizontal);
    // The inclined count is derived as all branches less the horizontal ones, not counted in the
    // loop.
    r.Add(QStringLiteral("   наклонных"), branches - horizontal);
    r.Add(QStringLiteral("   вертикальных"), vertical);
    r.Add(QStringLiteral("   тупиков"), deadEnds);
    r.Add(QStringLiteral("Суммарная длина"), Metres(totalLength));
    r.Empty();

    r.Add(QStringLiteral("Пожарно-оросительный трубопровод"), QString(), true);
    r.Add(QStringLiteral("   всего ветвей с трубопроводом"), withPipe);
    const TDiamColorController& table = Mine.DiamColors();
    // The counts per diameter are taken from the mine's diameter table through GetItem's out
    // parameters, not from the branch loop; the colour it returns is discarded.
    for (int i = 0; i < table.Count(); ++i) {
        int d = 0, n = 0;
        TColor c = 0;
        table.GetItem(i, d, true, c, n);
        r.Add(DiameterCaption(d), n);
    }
    r.Add(QStringLiteral("   длина трубопровода"), Metres(pipeLength));
    // Lengths are listed in table order; a table diameter that no fire pipe uses shows 0.0, and a
    // pipe whose diameter is not in the table adds to the total above but gets no row.
    for (int i = 0; i < table.Count(); ++i) {
        const int d = table.Item(i).Diameter();
        const auto it = lengthByDiameter.find(d);
        r.Add(DiameterCaption(d), Metres(it == lengthByDiameter.end() ? 0.0 : it->second));
    }

    int pumps = 0, pumpsOff = 0, reducers = 0, tanks = 0, tanksBypass = 0, cranes = 0,
        consumers = 0, gates = 0, gatesClosed = 0, engines = 0;
    double consumed = 0;
    // Only the fire device list is read, and a device whose pipe is not a water pipe, or is not
    // present, is skipped entirely.
    for (TMineObject* o : Mine.DeviceLists(pkFire)) {
        auto* dev = static_cast<TDevice*>(o);
        const auto* pipe = dynamic_cast<const TWaterPipe*>(dev->Pipe());
        if (!pipe || !pipe->Present())
            continue;
        switch (dev->GetKind()) {
        case dkPump:
            ++pumps;
            pumpsOff += static_cast<TPump*>(dev)->Off() ? 1 : 0;
            break;
        case dkReducer: ++reducers; break;
        case dkJetBreakTank:
            ++tanks;
            tanksBypass += static_cast<TJetBreakTank*>(dev)->BypassFeed() ? 1 : 0;
            break;
        case dkCrane: {
            ++cranes;
            auto* crane = static_cast<TCrane*>(dev);
            // A crane adds its flow to the consumed total only while its consumption is on; the
            // total is shown in m3/h.
            if (crane->ConsumptionOn()) {
                ++consumers;
                consumed += crane->Flow();
            }
            break;
        }
        case dkGate:
            ++gates;
            gatesClosed += static_cast<TGate*>(dev)->Closed() ? 1 : 0;
            break;
        case dkFireMachine: ++engines; break;
        case dkVacuumPump:
        case dkSlit:
        case dkConnection:
        // Vacuum pumps, slits, connections and dkNumberDev are not summarized.
        case dkNumberDev: break;
        }
    }
    r.Add(QStringLiteral("   всего насосов"), pumps);
    r.Add(QStringLiteral("      выключенных"), pumpsOff);
    r.Add(QStringLiteral("   всего редукторов"), reducers);
    r.Add(QStringLiteral("   всего резервуаров (БРС)"), tanks);
    r.Add(QStringLiteral("      с подачей по обводной трубе"), tanksBypass);
    r.Add(QStringLiteral("   всего кранов"), cranes);
    r.Add(QStringLiteral("     потребителей"), consumers);
    r.Add(QStringLiteral("     всего потребляемой воды"),
          FormatModelText(QStringLiteral("%.1f м3/ч"), {consumed}));
    r.Add(QStringLiteral("   всего задвижек"), gates);
    r.Add(QStringLiteral("     закрытых"), gatesClosed);
    r.Add(QStringLiteral("   всего пожарных машин"), engines);
    return r.list;
}
