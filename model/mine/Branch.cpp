/*
 * Implements a mine working joined to two nodes named by number. Construction adds the working to
 * the mine's branch list, creates its pipes and links it. Linking looks up both nodes, adds the
 * working to each node's branch list, keeps the mine's index of unresolved end numbers current
 * and, once both ends are known, places the number label and pipe captions. Setters compare first
 * and report each real change through Changed. A record is a fixed block sized by file version,
 * followed by the remark and the pipes.
 */
#include "model/mine/Branch.h"

#include "model/base/ByteStream.h"
#include "model/base/ModelText.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Mine.h"
#include "model/mine/MineIndex.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/RecordBytes.h"
#include "model/mine/Uzel.h"
#include "model/mine/WalkPrefetch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace RecordBytes;

namespace {
// The length of the newest record (version 14 and later); the save and load buffers hold that
// much.
constexpr int kBranchRecordMax = 55;
constexpr double kDegreesPerRadian = 57.295779513082320877;
} // namespace

void TMine::TIndex::UpdateDangling(TBranch* B)
{
    // Nothing filed and nothing to file: the usual case of a linked working.
    if (B->m_danglingCount == 0 && (!B->m_indexed || (B->m_beginNode && B->m_endNode)))
        return;
    // Files an indexed working in the dangling index under each end number that has no node, only
    // once if both ends name the same missing number. The keys are remembered in m_danglingKeys,
    // so the next call removes only keys no longer wanted and adds only new ones.
    std::int32_t keys[2];
    std::uint8_t count = 0;
    if (B->m_indexed) {
        if (!B->m_beginNode)
            keys[count++] = B->m_beginNumber;
        if (!B->m_endNode && !(count == 1 && keys[0] == B->m_endNumber))
            keys[count++] = B->m_endNumber;
    }
    auto has = [](const std::int32_t* k, std::uint8_t n, std::int32_t key) {
        return (n > 0 && k[0] == key) || (n > 1 && k[1] == key);
    };
    for (std::uint8_t i = 0; i < B->m_danglingCount; ++i)
        if (!has(keys, count, B->m_danglingKeys[i]))
            dangling.Remove(B->m_danglingKeys[i], B);
    for (std::uint8_t i = 0; i < count; ++i)
        if (!has(B->m_danglingKeys, B->m_danglingCount, keys[i]))
            dangling.Add(keys[i], B);
    B->m_danglingCount = count;
    B->m_danglingKeys[0] = count > 0 ? keys[0] : 0;
    B->m_danglingKeys[1] = count > 1 ? keys[1] : 0;
}

// Removes every remembered key, whether or not the working is still indexed.
void TMine::TIndex::DropDangling(TBranch* B)
{
    for (std::uint8_t i = 0; i < B->m_danglingCount; ++i)
        dangling.Remove(B->m_danglingKeys[i], B);
    B->m_danglingCount = 0;
}

namespace {
// constinit puts the pool in place by constant initialisation, before any dynamic initialisation
// runs.
constinit TObjectPool g_branchPool(sizeof(TBranch), alignof(TBranch));
}

void* TBranch::operator new(std::size_t Size) { return g_branchPool.New(Size); }

void TBranch::operator delete(void* Block, std::size_t Size) noexcept { g_branchPool.Delete(Block, Size); }

TBranch::TBranch(TMine* Mine, int Number, int BeginNumber, int EndNumber)
    : TMineObject(Mine, Number), m_beginNumber(BeginNumber), m_endNumber(EndNumber)
{
    // What the walks read of a working lies where they ask for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(TBranch, m_beginNumber) + sizeof(m_beginNumber) <= TWalkRanges::kBranchBytes);
    static_assert(offsetof(TBranch, m_endNumber) + sizeof(m_endNumber) <= TWalkRanges::kBranchBytes);
    static_assert(offsetof(TBranch, m_beginNode) + sizeof(m_beginNode) <= TWalkRanges::kBranchBytes);
    static_assert(offsetof(TBranch, m_endNode) + sizeof(m_endNode) <= TWalkRanges::kBranchBytes);
    static_assert(offsetof(TBranch, m_pipes) + sizeof(m_pipes) <= TWalkRanges::kBranchBytes);
#pragma GCC diagnostic pop
    // The pipes exist before LinkNodes because EndsLinked, when reached from there, places their
    // captions.
    Mine->Branches().Add(this);
    m_pipes = CreateBranchPipes(*this);
    LinkNodes();
}

TBranch::~TBranch()
{
    // While the mine is being destroyed, the nodes and the branch list are left alone; the pipes
    // are freed in every case.
    if (!Mine()->Destroying()) {
        UnlinkNodes();
        Mine()->Branches().Extract(this);
    }
    FreeBranchPipes(*this, m_pipes);
    m_pipes = nullptr;
}

int TBranch::GetIndex() const
{
    return Mine()->Branches().IndexOf(this);
}

void TBranch::LinkNodes()
{
    // Unlinking first keeps the working from being added to a node's list twice.
    if (m_beginNode || m_endNode)
        UnlinkNodes();
    TMine* mine = Mine();
    // A number with no node leaves that end null; the number stays, and the dangling index files
    // it.
    if (TUzel* b = mine->FindUzel(m_beginNumber)) {
        m_beginNode = b;
        b->m_branches.Add(this);
    }
    if (TUzel* e = mine->FindUzel(m_endNumber)) {
        m_endNode = e;
        e->m_branches.Add(this);
    }
    if (m_indexed)
        mine->m_index->UpdateDangling(this);
    if (m_beginNode && m_endNode)
        EndsLinked();
}

namespace {

// The working whose record is being read with a label offset of its own:
// linking its ends need not place the label the record then replaces.
thread_local const TBranch* t_labelFromRecord = nullptr;

} // namespace

void TBranch::EndsLinked()
{
    // During a record read of version 10 or later, the record's label offset replaces the label,
    // so placing it here is skipped.
    if (this != t_labelFromRecord)
        PlaceNumberLabel();
    if (m_pipes)
        PlaceBranchPipeCaptions(*this);
}

void TBranch::UnlinkNodes()
{
    if (m_beginNode)
        m_beginNode->m_branches.ExtractLast(this);
    if (m_endNode)
        m_endNode->m_branches.ExtractLast(this);
    m_beginNode = nullptr;
    m_endNode = nullptr;
    // Both ends are now null, so an indexed working is filed under both of its numbers until it is
    // relinked.
    if (m_indexed)
        Mine()->m_index->UpdateDangling(this);
}

void TBranch::PlaceNumberLabel()
{
    PlaceCaptionOffset(BranchNumbersBelow(), this, nullptr, m_labelAngle, m_labelDist, 0, 0);
}

void TBranch::SetEndNumberOf(bool Begin, int Value)
{
    int& field = Begin ? m_beginNumber : m_endNumber;
    // An unchanged number does nothing: no relink and no Changed.
    if (Value == field)
        return;
    UnlinkNodes();
    field = Value;
    LinkNodes();
    Changed(ckNetwork);
}

void TBranch::SetEndNumbers(int Begin, int End)
{
    // Setting the two one after the other links the working twice, and in
    // between to the begin and the old end. Where that middle state has
    // both ends (its labels would be placed there and could stay) the two
    // setters run; otherwise one relink gives the same result.
    if (Begin == m_beginNumber || End == m_endNumber || Mine()->FindUzel(m_endNumber)) {
        SetBeginNumber(Begin);
        SetEndNumber(End);
        return;
    }
    // In this case the middle state would hold the old end, whose number has no node, so nothing
    // would be placed there. One relink with both numbers ends in the same state, and Changed
    // still runs twice, as the two setters would call it.
    UnlinkNodes();
    m_beginNumber = Begin;
    m_endNumber = End;
    LinkNodes();
    Changed(ckNetwork); // the begin
    Changed(ckNetwork); // the end
}

void TBranch::SetBeginNumber(int Value) { SetEndNumberOf(true, Value); }
void TBranch::SetEndNumber(int Value) { SetEndNumberOf(false, Value); }

void TBranch::SetNumber(int Value)
{
    const int old = Number();
    if (Value == old)
        return;
    // While the mine defers branch numbers, the index is left as it is; otherwise the working
    // moves from its old key to its new one.
    const bool indexed = m_indexed && !Mine()->m_deferBranchNumbers;
    if (indexed)
        Mine()->m_index->branches.Remove(old, this);
    AssignNumber(Value);
    if (indexed)
        Mine()->m_index->branches.Add(Value, this);
    Changed(ckNetwork);
}

void TBranch::SetRemark(const QString& Value)
{
    if (m_remark.Equals(Value))
        return;
    m_remark.Set(Value);
    Changed(ckOther);
}

void TBranch::SetLayerIndex(int Value)
{
    if (Value == m_layerIndex)
        return;
    m_layerIndex = Value;
    Changed(ckOther);
}

void TBranch::SetPLFIndex(int Value)
{
    if (Value == m_plfIndex)
        return;
    m_plfIndex = Value;
    Changed(ckOther);
}

void TBranch::SetAirFlow(double Value)
{
    if (Value == m_airFlow)
        return;
    m_airFlow = Value;
    Changed(ckOther);
}

void TBranch::SetResultShown(bool Value)
{
    if (Value == m_resultShown)
        return;
    m_resultShown = Value;
    Changed(ckOther);
}

double TBranch::Length() const
{
    // The 3D distance between the nodes, or 0 while either node is missing; (0,0,0) to (3,0,4)
    // gives 5.
    if (!m_beginNode || !m_endNode)
        return 0;
    const double dx = m_endNode->GetX() - m_beginNode->GetX();
    const double dy = m_endNode->GetY() - m_beginNode->GetY();
    const double dz = m_endNode->GetZ() - m_beginNode->GetZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double TBranch::Angle() const
{
    const double len = Length();
    if (len == 0)
        return 0;
    // The slope from the horizontal, 0 to 90 degrees whichever way the working runs: dz 4 over
    // length 5 gives asin 0.8, about 53.13.
    const double dz = std::fabs(m_endNode->GetZ() - m_beginNode->GetZ());
    // Rounding may put the ratio a hair above 1.
    return std::asin(std::min(dz / len, 1.0)) * kDegreesPerRadian;
}

TVector3 TBranch::PointAt(double T) const
{
    // T is not limited, so values outside 0..1 reach past the ends; an unlinked working gives the
    // zero vector.
    if (!m_beginNode || !m_endNode)
        return TVector3{};
    const TUzel* b = m_beginNode;
    const TUzel* e = m_endNode;
    return TVector3{b->GetX() + (e->GetX() - b->GetX()) * T, b->GetY() + (e->GetY() - b->GetY()) * T,
                    b->GetZ() + (e->GetZ() - b->GetZ()) * T};
}

TFloatPoint TBranch::Point2DAt(double T) const
{
    if (!m_beginNode || !m_endNode)
        return TFloatPoint{};
    const double bx = m_beginNode->GetX2D();
    const double by = m_beginNode->GetY2D();
    return TFloatPoint{bx + (double(m_endNode->GetX2D()) - bx) * T,
                       by + (double(m_endNode->GetY2D()) - by) * T};
}

// A working has no position of its own: its coordinates are the midpoint between its nodes, and
// the setters below only call RaiseCoordinateError.
double TBranch::GetX() const { return PointAt(0.5).X; }
double TBranch::GetY() const { return PointAt(0.5).Y; }
double TBranch::GetZ() const { return PointAt(0.5).Z; }
float TBranch::GetX2D() const { return float(Point2DAt(0.5).X); }
float TBranch::GetY2D() const { return float(Point2DAt(0.5).Y); }
void TBranch::SetX(double) { RaiseCoordinateError(); }
void TBranch::SetY(double) { RaiseCoordinateError(); }
void TBranch::SetZ(double) { RaiseCoordinateError(); }
void TBranch::SetX2D(float) { RaiseCoordinateError(); }
void TBranch::SetY2D(float) { RaiseCoordinateError(); }

QString TBranch::GetHint(bool WithRemark) const
{
    QString format = QStringLiteral(
        "Выработка № %d\n\rНач. узел: %d\n\rКонеч. узел: %d\n\rДлина: %.1f\n\rУгол наклона: %.1f");
    if (WithRemark)
        format += QStringLiteral("\n\r\n\r") + QStringLiteral("Комментарий: \n\r%s");
    // The remark argument is always passed; only the format with the remark line reads it.
    return FormatModelText(format, {TTextArg(Number()), TTextArg(m_beginNumber),
                                    TTextArg(m_endNumber), TTextArg(Length()), TTextArg(Angle()),
                                    TTextArg(m_remark.Get())});
}

int TBranch::RecordSize(int Version)
{
    // Fields by offset: number, begin, end and layer in bytes 0 to 15 (below version 5); air flow
    // at 16; result shown at 24; label hidden at 25; label offset at 26 to 49 and label auto at 50
    // (from version 10); plan position at 51 to 54 (from version 14).
    if (Version >= 14)
        return 55;
    if (Version >= 10)
        return 51;
    if (Version >= 7)
        return 26;
    if (Version >= 6)
        return 25;
    if (Version >= 5)
        return 24;
    return 16;
}

void TBranch::SaveToStream(TByteWriter& Stream) const
{
    // The whole record is built zero-filled, and only the prefix that the mine's version uses is
    // written.
    unsigned char buf[kBranchRecordMax] = {};
    PutI32(buf + 0, Number());
    PutI32(buf + 4, m_beginNumber);
    PutI32(buf + 8, m_endNumber);
    PutI32(buf + 12, m_layerIndex);
    PutDouble(buf + 16, m_airFlow);
    buf[24] = m_resultShown ? 1 : 0;
    buf[25] = LabelHidden();
    PutFloatPoint24(buf + 26, m_numberLabelOffset);
    buf[50] = m_labelAuto ? 1 : 0;
    PutI32(buf + 51, m_plfIndex);
    Stream.WriteRaw(buf, RecordSize(Mine()->Version()));
    WriteStreamString(Stream, m_remark.Get());
    WritePipes(*this, Stream);
}

void TBranch::LoadFromStream(TByteReader& Stream)
{
    const int version = Mine()->Version();
    unsigned char buf[kBranchRecordMax] = {};
    // These set defaults for fields that an older, shorter record lacks, because the read fills
    // only the record's own length.
    buf[24] = 1;          // result shown
    PutI32(buf + 51, -1); // no plan position
    Stream.ReadRaw(buf, RecordSize(version));
    m_remark.SetCp1251(Stream.ReadStreamBytes());
    SetNumber(GetI32(buf + 0));
    {
        // The guard clears the thread's marker when the block is left, by exception too, so only
        // this SetEndNumbers call skips the label; before version 10 the marker holds null and the
        // label is placed.
        struct TLabelFromRecord {
            explicit TLabelFromRecord(const TBranch* Working) { t_labelFromRecord = Working; }
            ~TLabelFromRecord() { t_labelFromRecord = nullptr; }
        } labelFromRecord(version >= 10 ? this : nullptr);
        SetEndNumbers(GetI32(buf + 4), GetI32(buf + 8));
    }
    // These fields are assigned directly rather than through the setters, so they raise no
    // Changed.
    m_layerIndex = GetI32(buf + 12);
    m_airFlow = GetDouble(buf + 16);
    m_resultShown = buf[24] != 0;
    AssignLabelHidden(buf[25]);
    m_plfIndex = GetI32(buf + 51);
    // Pipe by pipe until a read fails: a damaged count runs into the end of
    // the bytes, and the working that holds it is not kept.
    const std::int32_t count = Stream.ReadI32();
    for (std::int32_t i = 0; i < count; ++i)
        ReadPipe(*this, i, Stream);
    if (version >= 10) {
        // The label offset is applied only after the ends are linked and the pipes are read;
        // UpdateBranchCaptionDistance and ComputeCaptionAngle then run on it.
        m_numberLabelOffset = GetFloatPoint24(buf + 26);
        m_labelAuto = buf[50] != 0;
        UpdateBranchCaptionDistance(this);
        ComputeCaptionAngle(BranchNumbersBelow(), this, nullptr);
    }
}

void CopyBranchField(const TBranch& From, TBranch& To, TBranchField Field)
{
    // Each field goes through its setter, so relinking, index upkeep and Changed happen as they
    // would for an edit; LabelOffset also copies the angle and distance along with the offset.
    switch (Field) {
    case TBranchField::Number: To.SetNumber(From.Number()); return;
    case TBranchField::BeginNumber: To.SetBeginNumber(From.BeginNumber()); return;
    case TBranchField::EndNumber: To.SetEndNumber(From.EndNumber()); return;
    case TBranchField::Layer: To.SetLayerIndex(From.LayerIndex()); return;
    case TBranchField::AirFlow: To.SetAirFlow(From.AirFlow()); return;
    case TBranchField::ResultShown: To.SetResultShown(From.ResultShown()); return;
    case TBranchField::LabelHidden: To.SetLabelHidden(From.LabelHidden()); return;
    case TBranchField::LabelOffset:
        To.SetNumberLabelOffset(From.NumberLabelOffset());
        To.SetLabelAngle(From.LabelAngle());
        To.SetLabelDist(From.LabelDist());
        return;
    case TBranchField::LabelAuto: To.SetLabelAuto(From.LabelAuto()); return;
    case TBranchField::PlanPosition: To.SetPLFIndex(From.PLFIndex()); return;
    case TBranchField::Remark: To.SetRemark(From.Remark()); return;
    }
}
