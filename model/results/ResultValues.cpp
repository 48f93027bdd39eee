/*
 * Reads result quantities from a row's section and working, and formats the washer and
 * pressure-shortage tables cell by cell for a crane. Both crane tables start from CranePressure,
 * so all of a crane's cells use the same pressure, which is then compared with the limits in the
 * header.
 */
#include "model/results/ResultValues.h"

#include "model/base/ModelText.h"
#include "model/document/ColumnModel.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/results/HydroUnit.h"

#include <array>

double GetHydroBranchParam(const THydroBranch& Row, int Param)
{
    const TWaterPipePart* part = Row.Part();
    const TBranch* branch = Row.Branch();
    // A row missing its section or its working yields 0 for every column.
    if (!part || !branch)
        return 0;
    switch (Param) {
    case hbpNum: return branch->Number();
    case hbpNumS: return part->GetEndNumber(1);
    case hbpNumE: return part->GetEndNumber(2);
    case hbpL: return part->Length();
    case hbpK: {
        const TWaterPipe* p = part->WaterPipe();
        return p ? p->KoefR() : 0;
    }
    case hbpLk: return part->ReducedLength();
    case hbpAngle: return branch->Angle();
    case hbpQ: return part->Q();
    case hbpV: return part->Velocity();
    case hbpD: {
        // The diameter comes from the working's fire pipe, not from the section's own pipe.
        const TWaterPipe* fire = branch->Pipes().Water(pkFire);
        return fire ? fire->Diameter() : 0;
    }
    case hbp100i: return part->Gradient100i();
    case hbpR: return part->R();
    case hbpdZ: return part->HeightDifference();
    case hbpP1: return part->PStart();
    case hbpP2: return part->PEnd();
    case hbpDeltaP: return part->H();
    default: return 0;
    }
}

double CranePressure(const TCrane& Crane)
{
    // The cast is null when the crane's section is not a water pipe section. A zero-length section
    // gives no reading, so the pressure falls back to the end of the section before it, or to 0
    // when there is none.
    const auto* own = dynamic_cast<const TWaterPipePart*>(Crane.PipePart());
    if (own && own->Length() > 0)
        return own->PStart();
    const auto* before = dynamic_cast<const TWaterPipePart*>(Crane.GetPartBefore());
    return before ? before->PEnd() : 0;
}

namespace {

QString Fixed1(double v)
{
    return FormatFixed(v, 1);
}

} // namespace

QString WasherHeader(int Column)
{
    static const std::array<const char16_t*, WasherColumnCount> headers = {
        u"Узел\r\n№",
        u"Давл.до\r\nшайбы\r\n[м вод.ст]",
        u"Избыт.\r\nдавление\r\n[м вод.ст]",
        u"№ и диам.\r\nшайбы\r\n[мм]",
        u"Снижение\r\nдавления\r\n[м вод.ст]",
        u"Давл.после\r\nшайбы\r\n[м вод.ст]",
        u"Факт.\r\nшайба\r\n[мм]",
    };
    // A column out of range gets an empty header.
    return Column >= 0 && Column < WasherColumnCount ? QString::fromUtf16(headers[Column])
                                                     : QString();
}

QString WasherCellText(const TCrane& Crane, int Column)
{
    const double p = CranePressure(Crane);
    switch (Column) {
    case 0: return QString::number(Crane.Number());
    case 1: return Fixed1(p);
    case 2: {
        // Only pressure above the limit counts: 170 gives 20.0, and 140 gives 0.0 rather than
        // -10.0.
        const double excess = p - WasherPressureLimit;
        return Fixed1(excess < 0 ? 0.0 : excess);
    }
    case 3:
        return FormatModelText(QStringLiteral("%d - %f"),
                               {Crane.WasherIndex(), Crane.WasherHoleDiameter()});
    case 4: return Fixed1(Crane.WasherHeadLoss());
    // The pressure after the washer: 170 with a head loss of 12.3 gives 157.7.
    case 5: return Fixed1(p - Crane.WasherHeadLoss());
    // A dash where no washer is installed.
    case 6: return Crane.WasherInstalled() ? Fixed1(Crane.WasherDiameter()) : QStringLiteral("-");
    default: return QString();
    }
}

QString LowerHeader(int Column)
{
    static const std::array<const char16_t*, LowerColumnCount> headers = {
        u"Кран\r\n№",
        u"Давление\r\n[м]",
        u"Недостаток\r\n[м]",
    };
    return Column >= 0 && Column < LowerColumnCount ? QString::fromUtf16(headers[Column])
                                                    : QString();
}

QString LowerCellText(const TCrane& Crane, int Column)
{
    const double p = CranePressure(Crane);
    switch (Column) {
    case 0: return QString::number(Crane.Number());
    case 1: return Fixed1(p);
    // Negative for a crane short of pressure: 45 gives -15.0.
    case 2: return Fixed1(p - LowPressureLimit);
    default: return QString();
    }
}
