/*
 * Converts between a device's position fraction along its working and the texts the dialog shows
 * and accepts. Positions are shown in metres, or in percent when the working lacks an end node.
 * Typed entries are parsed back, and the neighbour and duplicate buttons are enabled from the
 * pipe's sorted device list.
 */
#include "model/operations/DevicePosition.h"

#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <cmath>

namespace {

bool BothEnds(const TBranch& Branch)
{
    return Branch.BeginNode() && Branch.EndNode();
}

double Clamp01(double P, double Current)
{
    // A NaN result keeps the current position instead of clamping.
    if (std::isnan(P))
        return Current;
    return std::clamp(P, 0.0, 1.0);
}

} // namespace

QString MetresText(double Value, QChar DecimalSeparator)
{
    return FormatNumber(Value, 1, DecimalSeparator) + QStringLiteral(" м");
}

TPositionTexts PositionTexts(const TBranch& Branch, double P, QChar DecimalSeparator)
{
    TPositionTexts t;
    // With length 200, P 0.25 and node elevations 10 and 30, the texts are "50.0 м", "150.0 м" and
    // "15.0 м". Without both nodes they are "25.0 %" and "75.0 %", and the elevation stays empty.
    if (BothEnds(Branch)) {
        const double l = Branch.Length();
        const double zb = Branch.BeginNode()->GetZ();
        const double ze = Branch.EndNode()->GetZ();
        t.FromBegin = MetresText(l * P, DecimalSeparator);
        t.FromEnd = MetresText(l - l * P, DecimalSeparator);
        t.Elevation = MetresText(zb + (ze - zb) * P, DecimalSeparator);
    } else {
        t.FromBegin = FormatNumber(100 * P, 1, DecimalSeparator) + QStringLiteral(" %");
        t.FromEnd = FormatNumber(100 - 100 * P, 1, DecimalSeparator) + QStringLiteral(" %");
    }
    return t;
}

double ReadPositionEntry(const QString& Text, int Tag, const TBranch& Branch, double Current,
                         QChar DecimalSeparator)
{
    QString s = Text.trimmed();
    if (s.isEmpty())
        RaiseInvalidNumber();
    const double length = Branch.Length();
    const QChar last = s.back();
    bool percent = false;
    // Either decimal sign may end the text. A bare number means percent only on a working of
    // length 0. Any other final character except "%", "м" or "М" is refused.
    if (last.isDigit() || last == DecimalSeparator || last == u',' || last == u'.') {
        percent = length == 0;
    } else if (last == u'%') {
        percent = true;
        s.chop(1);
    } else if (last == QChar(0x043C) || last == QChar(0x041C)) { // "м", "М"
        if (length == 0)
            RaiseInvalidNumber();
        s.chop(1);
    } else {
        RaiseInvalidNumber();
    }
    const double value = ReadNumber(s);
    switch (Tag) {
    case pfFromBegin:
        // On a 400 m working, "120 м" from the begin gives 0.3, and the same entry from the end
        // gives 0.7.
        return Clamp01(percent ? value / 100 : value / length, Current);
    case pfFromEnd:
        return Clamp01(percent ? 1 - value / 100 : 1 - value / length, Current);
    case pfElevation: {
        if (!BothEnds(Branch))
            return Current;
        const double zb = Branch.BeginNode()->GetZ();
        const double ze = Branch.EndNode()->GetZ();
        // On a level working every elevation matches the whole length, so the position stays.
        if (ze == zb)
            return Current;
        return Clamp01((value - zb) / (ze - zb), Current);
    }
    default:
        return value;
    }
}

TNeighbourEnabling NeighbourEnabling(const TPipe& Pipe, const TDevice* Edited, double P)
{
    const TDeviceList& d = Pipe.Devices();
    const int n = d.Count();
    TNeighbourEnabling e;
    if (n == 0)
        return e;
    if (Edited) {
        if (n >= 2) {
            // The list is sorted by position. The edited device may be first or last, so the next
            // device in is checked too. With devices at 0.1 (the edited one) and 0.3, and P 0.2,
            // Previous is false. A pipe whose only device is the edited one enables neither
            // button.
            e.Previous = (d[0]->Position() < P && d[0] != Edited) || d[1]->Position() < P;
            e.Next = (d[n - 1]->Position() > P && d[n - 1] != Edited) || d[n - 2]->Position() > P;
        }
    } else {
        e.Previous = d[0]->Position() < P;
        e.Next = d[n - 1]->Position() > P;
    }
    return e;
}

TDuplicateEnabling DuplicateEnabling(const TPipe& Pipe, double Length, double P, double Step)
{
    TDuplicateEnabling e;
    // A zero, negative or NaN length disables both sides. With P 0.5, Step 10 and Length 100, the
    // left copy at 0.4 must not pass Pipe.Begin().
    if (!(Length > 0))
        return e;
    e.Left = P - Step / Length >= Pipe.Begin();
    e.Right = P + Step / Length <= Pipe.End();
    return e;
}
