/*
 * Holds the schema window's window-free rules as free functions that share no state. The zoom box
 * lists one step table and checks typed text against the ends of another, giving a whole
 * percentage or a message. Window bounds go under one settings key as two eight-byte binary
 * values, and are read back into the caller's bounds only when both are well formed.
 */
#include "model/schema/SchemaWindowState.h"

#include "model/base/ModelText.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/geometry/Utils2D.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaGeometry.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QtEndian>

#include <cmath>

QStringList ZoomBoxEntries()
{
    QStringList entries;
    for (int i = 0; i < ZoomBoxStepCount; ++i)
        entries << QString::number(RoundInt(double(ZoomBoxSteps[i]) * 100)) + u'%';
    return entries;
}

QString ZoomBoxText(double Zoom)
{
    return QString::number(RoundInt(Zoom * 100)) + u'%';
}

TZoomTextCheck CheckZoomText(const QString& Text)
{
    TZoomTextCheck check;
    const QString wrong = QStringLiteral("Некорректное значение");
    QString s = Text.trimmed();
    const qsizetype percent = s.indexOf(u'%');
    // A "%" anywhere but last is refused at once: "15%0" fails here, while "150%" goes on as
    // "150".
    if (percent >= 0 && percent != s.size() - 1) {
        check.Message = wrong;
        return check;
    }
    if (percent >= 0)
        s.chop(1);
    const std::optional<double> read = TryReadNumber(s);
    const double value = read.value_or(0);
    if (!read) {
        check.Message = wrong;
        return check;
    }
    // The first entry of ZoomSteps gives the upper end and the last entry the lower end, both in
    // percent.
    const double lowest = double(ZoomSteps[ZoomStepCount - 1]) * 100;
    const double highest = double(ZoomSteps[0]) * 100;
    // Checked before rounding so that a huge number cannot overflow it.
    const double rounded = std::nearbyint(value);
    // Written as a negated conjunction so that a NaN, which fails both comparisons, is refused
    // too; the ends are rounded the same way as the value.
    if (!(rounded >= std::nearbyint(lowest) && rounded <= std::nearbyint(highest))) {
        check.Message = FormatModelText(QStringLiteral("Масштаб должен быть больше 0%% и меньше %d%%"),
                                        {RoundInt(highest)});
        return check;
    }
    check.Valid = true;
    check.Percent = RoundInt(rounded);
    return check;
}

TDockSide InfoPanelDockSide(int X, int ClientWidth)
{
    // Integer division on both bounds: at a width of 100, X below 33 docks left, X above 66 docks
    // right, and 33 to 66 leaves the panel where it is.
    if (X < ClientWidth / 3)
        return TDockSide::Left;
    if (X > ClientWidth / 3 * 2)
        return TDockSide::Right;
    return TDockSide::None;
}

int ColorPaintOnAttach(int ColorPaint, bool MineHasSeams)
{
    return ColorPaint == 1 && MineHasSeams ? 1 : 0;
}

namespace {

const QString SizeName = QStringLiteral("ShemaWidthHeight");
const QString PosName = QStringLiteral("ShemaPos");

bool ReadPair(const TSettingsStore& Store, const QString& Name, int& A, int& B)
{
    const TStoreValue v = Store.Value(SchemaBoundsKey(), Name);
    // Anything but a binary value of exactly eight bytes counts as unreadable, so the caller falls
    // back to centring.
    if (v.Type != TStoreType::Binary || v.Bytes.size() != 8)
        return false;
    A = qFromLittleEndian<qint32>(v.Bytes.constData());
    B = qFromLittleEndian<qint32>(v.Bytes.constData() + 4);
    return true;
}

QByteArray Pair(int A, int B)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint32>(A, bytes.data());
    qToLittleEndian<qint32>(B, bytes.data() + 4);
    return bytes;
}

} // namespace

QString SchemaBoundsKey()
{
    return TConfig::RegistryKey() + QStringLiteral("\\Interface");
}

TBoundsLoad LoadSchemaBounds(const TSettingsStore& Store, TSchemaBounds& Bounds)
{
    if (!Store.KeyExists(SchemaBoundsKey()))
        return TBoundsLoad::NoKey;
    TSchemaBounds read;
    // Reading goes into a local copy, so on Centre the caller's Bounds stay untouched; when the
    // size fails, the position is not read at all.
    if (!ReadPair(Store, SizeName, read.Width, read.Height) || !ReadPair(Store, PosName, read.Left, read.Top))
        return TBoundsLoad::Centre;
    Bounds = read;
    return TBoundsLoad::Place;
}

bool SaveSchemaBounds(TSettingsStore& Store, const TSchemaBounds& Bounds)
{
    const QString key = SchemaBoundsKey();
    if (!Store.KeyExists(key) && !Store.CreateKey(key))
        return false;
    bool ok = Store.SetValue(key, SizeName, TStoreValue::FromBinary(Pair(Bounds.Width, Bounds.Height)));
    // The second value is written even when the first failed, since SetValue is called before ok
    // is tested; Flush likewise always runs, and any failure makes the result false.
    ok = Store.SetValue(key, PosName, TStoreValue::FromBinary(Pair(Bounds.Left, Bounds.Top))) && ok;
    return Store.Flush() && ok;
}

void ResetOneLabel(TUzel* NumberUzel, TUzel* ResultUzel, TDevice* Device, TBranch* Working,
                   TWaterPipePart* Part, const TParams2D& Params)
{
    const bool below = Params.NumBranchesBottom;
    // Each non-null argument is reset on its own, so one call can reset several labels.
    if (NumberUzel)
        NumberUzel->SetNumberLabelOffset({12, 12});
    if (ResultUzel)
        ResultUzel->SetResultLabelOffset({15, -15});
    if (Device)
        Device->SetLabelOffset({15, -15});
    if (Working) {
        Working->SetLabelAngle(90);
        Working->SetLabelDist(15);
        Working->SetLabelAuto(true);
        // The working's label goes on the side Params.NumBranchesBottom names, while the part
        // caption below is placed on the opposite side.
        PlaceCaptionOffset(below, Working, nullptr, 90, 15, 0, 0);
    }
    if (Part) {
        Part->SetCaptionAngle(90);
        Part->SetCaptionDistance(35);
        Part->SetCaptionFlip(1);
        PlaceCaptionOffset(!below, nullptr, Part, 90, 35, 0, 0);
    }
}
