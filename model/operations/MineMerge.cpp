/*
 * Joins two mines into an empty target by writing the seams, plan positions, nodes and workings of
 * both into one model stream, base first, and loading it into the target. The joined part is then
 * renumbered and moved in place. The offsets come from a chosen start and the span of the joined
 * numbers. Node and fire-pipe device numbers form one span, working numbers another, and both are
 * checked against the int range before anything is written. Default starts, the merged name and
 * the merged remark are built here too.
 */
#include "model/operations/MineMerge.h"

#include "model/base/ByteStream.h"
#include "model/base/ModelText.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineErrors.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <limits>

namespace {

constexpr long long IntMax = std::numeric_limits<int>::max();
constexpr long long IntMin = std::numeric_limits<int>::min();

// Node numbers and fire-pipe device numbers share one numbering, so the default start and the span
// both count each of them.
template<class TVisit> void ForEachUzelNumber(const TMine& Mine, TVisit Visit)
{
    for (const TMineObject* o : Mine.Uzels())
        Visit(o->Number());
    for (const TMineObject* o : Mine.DeviceLists(pkFire))
        Visit(o->Number());
}

// Each is called with a callback that receives every number, and the first number seeds both ends:
// 5, -2, 9 give -2..9, while an empty source leaves 0 and 0.
TNumberSpan SpanOf(const auto& Each)
{
    TNumberSpan span;
    bool any = false;
    Each([&](int n) {
        span.Smallest = any ? std::min<long long>(span.Smallest, n) : n;
        span.Largest = any ? std::max<long long>(span.Largest, n) : n;
        any = true;
    });
    return span;
}

// Writes one count for both lists, then every record of First followed by every record of Second,
// so the base objects come first in the stream.
void WriteList(TByteWriter& Stream, const TMineObjectList& First, const TMineObjectList& Second)
{
    Stream.WriteI32(First.Count() + Second.Count());
    for (const TMineObjectList* list : {&First, &Second})
        for (const TMineObject* o : *list)
            o->SaveToStream(Stream);
}

// The sum is taken in 64 bits so it cannot wrap: 2147483600 with offset 100 gives 2147483700,
// which is refused.
int Shifted(int Number, long long Offset)
{
    const long long n = Number + Offset;
    if (n > IntMax || n < IntMin)
        throw EMineError(QStringLiteral("Неверно указано число"));
    return int(n);
}

// The shift keeps the order of numbers, so when both ends of the span land in range, every number
// between them does too.
void CheckFits(const TNumberSpan& Span, long long Offset)
{
    Shifted(int(Span.Smallest), Offset);
    Shifted(int(Span.Largest), Offset);
}

QString RemarkText(const QString& Remark)
{
    return Remark.isEmpty() ? QStringLiteral("отсутствуют") : Remark;
}

} // namespace

// Starts at 0, so negative numbers never lower the result and it is at least 1; nodes 3 and 7 with
// a device 12 give 13. A largest number of 2147483647 is returned as it is rather than
// overflowing.
int DefaultMergeUzelStart(const TMine& Base)
{
    long long largest = 0;
    ForEachUzelNumber(Base, [&largest](int n) { largest = std::max<long long>(largest, n); });
    return int(std::min(largest + 1, IntMax));
}

int DefaultMergeBranchStart(const TMine& Base)
{
    long long largest = 0;
    for (const TMineObject* o : Base.Branches())
        largest = std::max<long long>(largest, o->Number());
    return int(std::min(largest + 1, IntMax));
}

TNumberSpan MergeUzelSpan(const TMine& Joined)
{
    return SpanOf([&Joined](auto Visit) { ForEachUzelNumber(Joined, Visit); });
}

TNumberSpan MergeBranchSpan(const TMine& Joined)
{
    return SpanOf([&Joined](auto Visit) {
        for (const TMineObject* o : Joined.Branches())
            Visit(o->Number());
    });
}

// A span of 1..40 with start 101 gives offset 100, so the joined numbers become 101..140; a
// negative offset moves them down.
long long MergeOffset(const TNumberSpan& Span, long long Start)
{
    return Start - Span.Smallest;
}

// Both ends are tested because a negative start can push the smallest number below the int
// minimum.
bool MergeStartFits(const TNumberSpan& Span, long long Start)
{
    const long long offset = MergeOffset(Span, Start);
    return Span.Largest + offset <= IntMax && Span.Smallest + offset >= IntMin;
}

QString MergedMineName(const TMine& Base, const TMine& Joined)
{
    return Base.Name() + QStringLiteral(" + ") + Joined.Name();
}

// Builds three paragraphs separated by blank CRLF lines: the origin with the shift to one decimal,
// then the remark of each source mine under its name.
QString MergedMineRemark(const TMine& Base, const TMine& Joined, double DX, double DY)
{
    const QString breaks = QStringLiteral("\r\n\r\n");
    return FormatModelText(QStringLiteral("Эта шахта была получена в результате объединения шахт \"%s\" и "
                                          "\"%s\". Сдвиг XY-координат для второй шахты составил %.1f м "
                                          "и %.1f м соответственно."),
                           {Base.Name(), Joined.Name(), DX, DY}) +
           breaks +
           FormatModelText(QStringLiteral("Заметки основной шахты (%s).\r\n%s"),
                           {Base.Name(), RemarkText(Base.Description())}) +
           breaks +
           FormatModelText(QStringLiteral("Заметки присоединенной шахты (%s).\r\n%s"),
                           {Joined.Name(), RemarkText(Joined.Description())});
}

void MergeMines(const TMine& Base, const TMine& Joined, const TMergeShift& Shift, TMine& Target)
{
    // Refused before anything is made.
    CheckFits(MergeUzelSpan(Joined), Shift.UzelOffset);
    CheckFits(MergeBranchSpan(Joined), Shift.BranchOffset);

    // Both mines' records as one model stream: the new objects are made and
    // linked as a file read makes them, in one pass.
    TByteWriter w;
    // The header fields come from Target itself, so its identity, name, remark and central point
    // survive the load.
    w.WriteGuid(Target.Id());
    WriteStreamString(w, Target.Name());
    WriteStreamString(w, Target.Description());
    for (int axis = 1; axis <= 3; ++axis)
        w.WriteI32(Target.CentralPoint(axis));
    WriteList(w, Base.Layers(), Joined.Layers());
    WriteList(w, Base.PLFPositions(), Joined.PLFPositions());
    WriteList(w, Base.Uzels(), Joined.Uzels());
    WriteList(w, Base.Branches(), Joined.Branches());
    w.WriteI32(0); // text blocks stay with their mines
    // These base counts are the indices at which the joined objects begin in Target's lists, since
    // each WriteList put the base records first.
    const int layers = Base.Layers().Count();
    const int positions = Base.PLFPositions().Count();
    const int uzels = Base.Uzels().Count();
    const int branches = Base.Branches().Count();

    TByteReader r(w.Data());
    Target.LoadFromStream(r, CurrentFormatVersion);

    // The joined objects still carry their own numbers (their workings are
    // linked to whatever node came first with them): nodes first, so that
    // each working finds its shifted ends.
    const std::vector<TMineObject*>& targetUzels = Target.Uzels().Raw();
    // Only the joined nodes, from index uzels on, get the node offset and the DX, DY shift; the
    // base nodes keep their numbers and places.
    for (size_t i = size_t(uzels); i < targetUzels.size(); ++i) {
        auto* u = static_cast<TUzel*>(targetUzels[i]);
        u->SetNumber(Shifted(u->Number(), Shift.UzelOffset));
        u->SetX(u->GetX() + Shift.DX);
        u->SetY(u->GetY() + Shift.DY);
    }
    const std::vector<TMineObject*>& targetBranches = Target.Branches().Raw();
    for (size_t i = size_t(branches); i < targetBranches.size(); ++i) {
        auto* b = static_cast<TBranch*>(targetBranches[i]);
        // Every stored field came with the record; those that refer to
        // numbers or lists of the joined mine follow them.
        for (int f = 0; f < BranchFieldCount; ++f) {
            switch (TBranchField(f)) {
            case TBranchField::Number: b->SetNumber(Shifted(b->Number(), Shift.BranchOffset)); break;
            case TBranchField::BeginNumber: break; // with the end: one relink
            case TBranchField::EndNumber:
                b->SetEndNumbers(Shifted(b->BeginNumber(), Shift.UzelOffset),
                                 Shifted(b->EndNumber(), Shift.UzelOffset));
                break;
            case TBranchField::Layer:
                // A negative index means no seam and is left as it is. Otherwise the joined mine's
                // seam k sits after the base seams, so 2 with 3 base seams becomes 5.
                if (b->LayerIndex() >= 0)
                    b->SetLayerIndex(b->LayerIndex() + layers);
                break;
            case TBranchField::PlanPosition:
                if (b->PLFIndex() >= 0)
                    b->SetPLFIndex(b->PLFIndex() + positions);
                break;
            case TBranchField::AirFlow:
            case TBranchField::ResultShown:
            case TBranchField::LabelHidden:
            case TBranchField::LabelOffset:
            case TBranchField::LabelAuto:
            case TBranchField::Remark: break;
            }
        }
        // Fire-pipe devices take the node offset, matching their place in the node span that was
        // checked at the start.
        for (TMineObject* d : b->Pipes()[pkFire]->Devices())
            d->SetNumber(Shifted(d->Number(), Shift.UzelOffset));
    }
}
