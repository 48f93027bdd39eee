#include "model/document/ColumnValues.h"

#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const TWaterPipe* FirePipe(const TBranch& Working)
{
    return Working.Pipes().Count() > 0 ? Working.Pipes().Water(pkFire) : nullptr;
}

bool FirePipeLaid(const TBranch& Working)
{
    return PipeExists(FirePipe(Working));
}

} // namespace

double GetUzelParam(const TUzel& Node, int Param)
{
    switch (Param) {
    case upNum: return Node.Number();
    case upX: return Node.GetX();
    case upY: return Node.GetY();
    case upZ: return Node.GetZ();
    }
    return 0;
}

double GetBranchParam(const TBranch& Working, int Param)
{
    switch (Param) {
    case bpNum: return Working.Number();
    case bpNumS: return Working.BeginNumber();
    case bpNumE: return Working.EndNumber();
    case bpL: return Working.Length();
    case bpAngle: return Working.Angle();
    case bpAirQ: return Working.AirFlow();
    default: break;
    }
    const TWaterPipe* fire = FirePipe(Working);
    if (!fire)
        return 0;
    switch (Param) {
    case bpFirePDiam: return fire->Diameter();
    case bpFirePWall: return fire->Wall();
    case bpFirePFromS: return Working.Length() * fire->Begin();
    case bpFirePFromE: return (1 - fire->End()) * Working.Length();
    case bpFirePK: return fire->KoefR();
    }
    return 0;
}

QString UzelCellText(const TUzel& Node, const TColumnInfo& Column)
{
    return FormatNumber(GetUzelParam(Node, Column.Param), Column.Decimals);
}

QString BranchCellText(const TBranch& Working, const TColumnInfo& Column)
{
    switch (Column.Param) {
    case bpRemark:
        return Working.Remark();
    case bpFirePDiam:
    case bpFirePWall:
    case bpFirePFromS:
    case bpFirePFromE:
    case bpFirePK:
        if (!FirePipeLaid(Working))
            return QString();
        break;
    case bpPLF: {
        const TPLFPositionList& list = Working.Mine()->PLFPositions();
        const int i = Working.PLFIndex();
        return i >= 0 && i < list.Count() ? list[i]->Name() : QString();
    }
    case bpLayer: {
        const TLayerList& list = Working.Mine()->Layers();
        const int i = Working.LayerIndex();
        return i >= 0 && i < list.Count() ? list[i]->Name() : QString();
    }
    default:
        break;
    }
    return FormatNumber(GetBranchParam(Working, Column.Param), Column.Decimals);
}

namespace {

template<class Value>
QStringList ExtremeTexts(const TMineObjectList& Objects, const TColumnInfo& Column, Value&& ValueOf)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    bool any = false;
    for (const TMineObject* o : Objects) {
        double v = 0;
        if (!ValueOf(*o, v) || !std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        any = true;
    }
    if (!any)
        return {};
    return {FormatNumber(lo, Column.Decimals), FormatNumber(hi, Column.Decimals)};
}

} // namespace

QStringList WidestUzelCellTexts(const TMineObjectList& Nodes, const TColumnInfo& Column)
{
    return ExtremeTexts(Nodes, Column, [&](const TMineObject& o, double& v) {
        v = GetUzelParam(static_cast<const TUzel&>(o), Column.Param);
        return true;
    });
}

QStringList WidestBranchCellTexts(const TMineObjectList& Workings, const TColumnInfo& Column)
{
    switch (Column.Param) {
    case bpRemark:
    case bpPLF:
    case bpLayer:
        return {};
    default:
        break;
    }
    const bool firePipe = Column.Param >= bpFirePDiam && Column.Param <= bpFirePK;
    return ExtremeTexts(Workings, Column, [&](const TMineObject& o, double& v) {
        const auto& w = static_cast<const TBranch&>(o);
        if (firePipe && !FirePipeLaid(w))
            return false;
        v = GetBranchParam(w, Column.Param);
        return true;
    });
}

QString UzelEditText(const TUzel& Node, int Param)
{
    return FloatToStr(GetUzelParam(Node, Param));
}

QString BranchEditText(const TBranch& Working, int Param)
{
    if (Param == bpRemark)
        return Working.Remark();
    if (Param == bpFirePDiam && !FirePipeLaid(Working))
        return QString();
    return FloatToStr(GetBranchParam(Working, Param));
}
