// STAND-IN for the pipes, to be replaced (see Pipe.h): the record without
// devices, enough for the working record and its tests.
#include "Pipe.h"

#include "Branch.h"
#include "ByteStream.h"
#include "CaptionPlacement.h"
#include "Mine.h"
#include "MineErrors.h"

// The part is created with no mine. The constructor throws EOwnerError for a null pipe.
TPipePart::TPipePart(TPipe* Pipe) : TMineObject(TNoMine{}), m_pipe(Pipe)
{
    if (!Pipe)
        throw EOwnerError();
}

TBranch* TPipePart::Branch() const
{
    return m_pipe ? m_pipe->Branch() : nullptr;
}

// The pipe adds itself to Branch->Pipes() last, after its first part exists, so the working's list
// must already be attached. A null working throws before anything is allocated.
TPipe::TPipe(TBranch* Branch, std::uint8_t Kind) : m_branch(Branch), m_kind(Kind)
{
    if (!Branch)
        throw EOwnerError();
    if (Kind == 3)
        m_firstPart = new TGasPipePart(this);
    else
        m_firstPart = new TWaterPipePart(this);
    Branch->Pipes().Add(this);
}

// The pipe leaves the list only while the mine is not being destroyed. When the list's destructor
// deletes the pipe, the pipe has already been popped, so Extract finds nothing and reports no
// change.
TPipe::~TPipe()
{
    if (m_branch && !m_branch->Mine()->Destroying())
        m_branch->Pipes().Extract(this);
    delete m_firstPart;
}

// Fields are read in a fixed order, and the mine's version decides what is present: wall from
// version 4, colour from 6, the caption and resistance fields from 10, and the projected flag from
// 15. For example, a version-9 record holds kind, diameter, begin, end, wall and colour, then the
// device count. A nonzero device count throws EReadError.
void TPipe::LoadFromStream(TByteReader& Stream)
{
    const int version = m_branch->Mine()->Version();
    m_kind = Stream.ReadU8();
    m_diameter = Stream.ReadI32();
    m_begin = Stream.ReadDouble();
    m_end = Stream.ReadDouble();
    if (version >= 4)
        m_wall = Stream.ReadI32();
    if (version >= 6)
        m_color = Stream.ReadU32();
    if (version >= 10) {
        // The kind was just read from the stream, so caption fields are expected only for records
        // that store kind 0. The caption distance and angle are then derived again from the offset
        // that was read.
        if (m_kind == 0) {
            auto* part = static_cast<TWaterPipePart*>(m_firstPart);
            part->SetCaptionOffset(ReadFloatPoint(Stream));
            part->SetCaptionFlip(Stream.ReadU8());
            UpdatePipeCaptionDistance(part);
            ComputeCaptionAngle(!BranchNumbersBelow(), nullptr, part);
        }
        m_resistanceMode = Stream.ReadU8();
        m_oldPipes = Stream.ReadBool();
        m_fixedResistance = Stream.ReadDouble();
    }
    if (version >= 15)
        m_projected = Stream.ReadBool();
    if (Stream.ReadI32() != 0)
        throw EReadError("devices are not read yet");
}

// Wall, colour, the caption fields (for kind 0) and the resistance fields are written whatever the
// version. Only the projected flag depends on version 15. The trailing device count is 0, which
// LoadFromStream requires.
void TPipe::SaveToStream(TByteWriter& Stream) const
{
    Stream.WriteU8(m_kind);
    Stream.WriteI32(m_diameter);
    Stream.WriteDouble(m_begin);
    Stream.WriteDouble(m_end);
    Stream.WriteI32(m_wall);
    Stream.WriteU32(m_color);
    if (m_kind == 0) {
        const auto* part = static_cast<const TWaterPipePart*>(m_firstPart);
        WriteFloatPoint(Stream, part->CaptionOffset());
        Stream.WriteU8(part->CaptionFlip());
    }
    Stream.WriteU8(m_resistanceMode);
    Stream.WriteBool(m_oldPipes);
    Stream.WriteDouble(m_fixedResistance);
    if (m_branch->Mine()->Version() >= 15)
        Stream.WriteBool(m_projected);
    Stream.WriteI32(0);
}

// The resistance factor comes from the mine's default rather than the field's 1.05.
TWaterPipe::TWaterPipe(TBranch* Branch, std::uint8_t Kind)
    : TPipe(Branch, Kind), m_koefR(Branch->Mine()->DefaultKoefR())
{
}

// Like the other setters below, this returns early when the value is unchanged, so the working
// reports ckNetwork only on a real change.
void TWaterPipe::SetPresent(bool Value)
{
    if (Value == m_present)
        return;
    m_present = Value;
    m_branch->Changed(ckNetwork);
}

void TWaterPipe::SetKoefR(double Value)
{
    if (Value == m_koefR)
        return;
    m_koefR = Value;
    m_branch->Changed(ckNetwork);
}

void TWaterPipe::SetDiameter(int Value)
{
    if (Value == m_diameter)
        return;
    m_diameter = Value;
    m_branch->Changed(ckNetwork);
}

void TWaterPipe::SetWall(int Value)
{
    if (Value == m_wall)
        return;
    m_wall = Value;
    m_branch->Changed(ckNetwork);
}

// The two water-pipe fields follow the base record, in the same order SaveToStream writes them.
void TWaterPipe::LoadFromStream(TByteReader& Stream)
{
    TPipe::LoadFromStream(Stream);
    m_present = Stream.ReadBool();
    m_koefR = Stream.ReadDouble();
}

void TWaterPipe::SaveToStream(TByteWriter& Stream) const
{
    TPipe::SaveToStream(Stream);
    Stream.WriteBool(m_present);
    Stream.WriteDouble(m_koefR);
}

// Kind 3 makes the base constructor create a gas part.
TGasPipe::TGasPipe(TBranch* Branch) : TPipe(Branch, 3)
{
    m_diameter = 309;
}

// The gas fields follow the base record, in the same order as SaveToStream.
void TGasPipe::LoadFromStream(TByteReader& Stream)
{
    TPipe::LoadFromStream(Stream);
    m_number = Stream.ReadI32();
    m_diameterType = Stream.ReadU8();
    m_temperature = Stream.ReadDouble();
    m_flow = Stream.ReadDouble();
    m_concentration = Stream.ReadDouble();
    m_fixedFlow = Stream.ReadBool();
}

void TGasPipe::SaveToStream(TByteWriter& Stream) const
{
    TPipe::SaveToStream(Stream);
    Stream.WriteI32(m_number);
    Stream.WriteU8(m_diameterType);
    Stream.WriteDouble(m_temperature);
    Stream.WriteDouble(m_flow);
    Stream.WriteDouble(m_concentration);
    Stream.WriteBool(m_fixedFlow);
}

TPipeList::TPipeList(TBranch* Branch) : m_branch(Branch) {}

// Each pipe is popped before it is deleted, so its destructor's Extract no longer finds it.
TPipeList::~TPipeList()
{
    while (!m_items.empty()) {
        TPipe* p = m_items.back();
        m_items.pop_back();
        delete p;
    }
}

// Out-of-range indices throw EListError carrying the index, and operator[] goes through this
// check.
TPipe* TPipeList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_items[Index];
}

// While the mine is loading, adding a pipe reports no change.
int TPipeList::Add(TPipe* Pipe)
{
    m_items.push_back(Pipe);
    if (!m_branch->Mine()->Loading())
        m_branch->Changed(ckOther);
    return Count() - 1;
}

// Removes the first match without deleting it, and reports ckOther only when the pipe was found.
void TPipeList::Extract(TPipe* Pipe)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (*it == Pipe) {
            m_items.erase(it);
            m_branch->Changed(ckOther);
            return;
        }
    }
}

bool PipeExists(const TPipe* Pipe)
{
    if (!Pipe)
        return false;
    if (const auto* w = dynamic_cast<const TWaterPipe*>(Pipe))
        return w->Present();
    return true;
}

// An index past the end creates a gas pipe, which appends itself, so indices must arrive in order.
// For example, with the three water pipes in place, index 3 creates and loads a gas pipe, while
// index 5 would append at 3 and then GetItem(5) would throw EListError.
void ReadPipe(TBranch& Branch, int Index, TByteReader& Stream)
{
    if (Index >= Branch.Pipes().Count())
        new TGasPipe(&Branch);
    Branch.Pipes()[Index]->LoadFromStream(Stream);
}

void WritePipes(const TBranch& Branch, TByteWriter& Stream)
{
    Stream.WriteI32(Branch.Pipes().Count());
    for (int i = 0; i < Branch.Pipes().Count(); ++i)
        Branch.Pipes()[i]->SaveToStream(Stream);
}

// The list is attached before the pipes are made, because each pipe's constructor adds itself
// through Branch->Pipes(). Water pipes of kinds 0, 1 and 2 follow.
TPipeList* CreateBranchPipes(TBranch& Branch)
{
    auto* list = new TPipeList(&Branch);
    Branch.AttachPipeList(list);
    for (std::uint8_t kind = 0; kind < 3; ++kind)
        new TWaterPipe(&Branch, kind);
    return list;
}

// Deleting the list deletes every pipe in it.
void FreeBranchPipes(TBranch&, TPipeList* Pipes)
{
    delete Pipes;
}

// Only the first pipe's caption is placed, and only when its first part is a water part.
void PlaceBranchPipeCaptions(TBranch& Branch)
{
    if (Branch.Pipes().Count() == 0)
        return;
    if (auto* part = dynamic_cast<TWaterPipePart*>(Branch.Pipes()[0]->FirstPart()))
        PlaceCaptionOffset(!BranchNumbersBelow(), nullptr, part, part->CaptionAngle(),
                           part->CaptionDistance(), 0, 0);
}
