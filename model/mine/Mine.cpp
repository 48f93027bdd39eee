#include "model/mine/Mine.h"

#include "model/base/ByteStream.h"
#include "model/base/HeapPrefault.h"
#include "model/base/SliceTicker.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DiamColors.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Layers.h"
#include "model/mine/MineChanges.h"
#include "model/mine/MineIndex.h"
#include "model/mine/ReadWhole.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/mine/WalkPrefetch.h"

#include <algorithm>
#include <atomic>
#include <memory>

TMine::TMine(const QString& Name)
    : m_id(QUuid::createUuid()), m_name(Name), m_version(CurrentFormatVersion),
      m_index(std::make_unique<TIndex>())
{
    if (m_id.isNull())
        throw EMineError(QStringLiteral("Ошибка при создании идентификатора"));
    m_layers = new TLayerList(this);
    m_plfPositions = new TPLFPositionList(this);
    m_uzels = new TUzelList(this);
    m_surfaceUzels = new TInfoUzelList(this);
    m_branches = new TBranchList(this);
    m_selection = new TSelectionList(this);
    for (auto& list : m_deviceLists)
        list = new TInfoDeviceList(this);
    m_diamColors = new TDiamColorController(this);
    m_textBlocks = new TTextBlock2DList(this, true);
    RecalcBounds();
}

TMine::~TMine()
{
    // Nothing of a mine that goes away needs relinking, renumbering or
    // notifying: the objects skip their bookkeeping while Destroying().
    m_destroying = true;
    m_selection->ForgetAll();
    m_surfaceUzels->ForgetAll();
    for (auto* list : m_deviceLists)
        list->ForgetAll();
    delete m_textBlocks;
    delete m_branches;
    delete m_uzels;
    delete m_surfaceUzels;
    delete m_selection;
    delete m_layers;
    delete m_plfPositions;
    for (auto* list : m_deviceLists)
        delete list;
    delete m_diamColors;
}

void TMine::SetName(const QString& Value)
{
    if (Value == m_name)
        return;
    m_name = Value;
    SetModified(true, ckOther);
}

void TMine::SetDescription(const QString& Value)
{
    if (Value == m_description)
        return;
    m_description = Value;
    SetModified(true, ckOther);
}

int TMine::CentralPoint(int Axis) const
{
    return Axis >= 1 && Axis <= 3 ? m_central[Axis - 1] : 0;
}

void TMine::SetCentralPoint(int Axis, int Value)
{
    if (Axis < 1 || Axis > 3 || m_central[Axis - 1] == Value)
        return;
    m_central[Axis - 1] = Value;
    SetModified(true, ckOther);
}

namespace {
std::atomic<std::uint64_t> g_mineChanges{0};
} // namespace

std::uint64_t MineChangeCount()
{
    return g_mineChanges.load(std::memory_order_relaxed);
}

void NoteMineChange()
{
    g_mineChanges.fetch_add(1, std::memory_order_relaxed);
}

void TMine::SetModified(bool Value, int Kind)
{
    m_modified = Value;
    if (Value)
        g_mineChanges.fetch_add(1, std::memory_order_relaxed);
    if (Value && !m_destroying)
        DoChange(Kind);
}

void TMine::DoChange(int Kind)
{
    if (m_onChange)
        m_onChange(this, Kind);
}

void TMine::RecalcBounds()
{
    m_index->bounds.Root(m_min, m_max);
}

TUzel* TMine::FindUzel(int Number) const
{
    return m_index->uzels.Front(Number);
}

TBranch* TMine::FindBranch(int Number) const
{
    return m_index->branches.Front(Number);
}

void TMine::ValidateGroupIndices()
{
    for (TMineObject* o : *m_branches)
        ValidateGroupIndices(static_cast<TBranch*>(o));
}

void TMine::ValidateGroupIndices(TBranch* B)
{
    if (B->LayerIndex() < -1 || B->LayerIndex() >= m_layers->Count())
        B->AssignLayerIndex(-1);
    if (B->PLFIndex() < -1 || B->PLFIndex() >= m_plfPositions->Count())
        B->AssignPLFIndex(-1);
}

void TMine::LoadFromStream(TByteReader& Stream, int Version)
{
    m_loading = true;
    m_version = Version;
    m_index->bounds.SetDeferred(true);
    // Older versions take colours from the table while reading.
    m_checkEachRead = m_branches->IsEmpty() && Version >= 6;
    m_deferBranchNumbers = m_branches->IsEmpty();
    if (m_checkEachRead)
        m_diamColors->BeginRebuild();
    try {
        ReadStream(Stream, Version);
    } catch (...) {
        FinishLoading(false);
        throw;
    }
    FinishLoading(true);
}

void TMine::FinishLoading(bool Complete)
{
    // Also after a failure the mine is left consistent: version and flag
    // restored, group references valid, colours and bounds from what was read.
    m_loading = false;
    m_version = CurrentFormatVersion;
    m_index->bounds.SetDeferred(false);
    if (m_deferBranchNumbers) {
        m_deferBranchNumbers = false;
        m_index->branches.AddInOrder(m_branches->Raw());
    }
    if (Complete && m_checkEachRead) {
        m_diamColors->EndRebuild();
    } else {
        ValidateGroupIndices();
        m_diamColors->RebuildFromPipes();
    }
    m_checkEachRead = false;
    RecalcBounds();
}

namespace {

// The heap is made ready a step ahead of the nodes and workings being read:
// a step of the stream makes fewer bytes of heap objects and strings than it
// holds, so asking for as many bytes as it holds leaves the next step's
// allocations without a page fault each, and never more than a step unused.
// Steps grow with what was read, up to 1 MiB, so that a big mine asks the
// allocator fewer times.
class THeapAhead {
public:
    explicit THeapAhead(const TByteReader& Stream) : m_stream(Stream), m_next(Stream.Position()) { }
    void Step()
    {
        if (m_stream.Position() < m_next)
            return;
        const qsizetype step = std::clamp<qsizetype>(m_stream.Position() / 4, kFirstStep, kLastStep);
        // A small mine asks for no more than the rest of its body can make.
        PrefaultHeap(std::size_t(std::min(step, m_stream.Remaining())));
        m_next = m_stream.Position() + step;
    }

private:
    static constexpr qsizetype kFirstStep = 256 * 1024;
    static constexpr qsizetype kLastStep = 1024 * 1024;
    const TByteReader& m_stream;
    qsizetype m_next;
};

} // namespace

void TMine::ReadStream(TByteReader& Stream, int Version)
{
    if (Version >= 9)
        m_id = Stream.ReadGuid();
    m_name = Stream.ReadStreamString();
    m_description = Stream.ReadStreamString();
    for (int& c : m_central)
        c = Stream.ReadI32();

    // Each object is made by its constructor (which links it in) and then
    // reads its record, until the count is read or a read fails: the whole
    // objects read so far stay. What is reserved for a count is only what
    // the rest of the body can hold at the record's least size, so that a
    // damaged count costs no more than the bytes that are there.
    std::int32_t n = Stream.ReadI32();
    while (m_layers->Count() < n)
        ReadWhole(new TLayer(this), Stream);
    if (Version >= 14) {
        n = Stream.ReadI32();
        while (m_plfPositions->Count() < n)
            ReadWhole(new TPLFPosition(this), Stream);
    }
    n = Stream.ReadI32();
    if (const qsizetype room = Stream.RoomFor(n, TUzel::RecordSize(Version))) {
        static_cast<TMineObjectList*>(m_uzels)->m_items.reserve(std::size_t(room));
        m_index->uzels.Reserve(std::size_t(room));
        m_index->bounds.Reserve(std::size_t(room));
    }
    THeapAhead heap(Stream);
    while (m_uzels->Count() < n) {
        heap.Step();
        ReadWhole(new TUzel(this, 0), Stream);
    }
    n = Stream.ReadI32();
    // A working's record, its remark length and its pipe count at least.
    if (const qsizetype room = Stream.RoomFor(n, TBranch::RecordSize(Version) + 8)) {
        static_cast<TMineObjectList*>(m_branches)->m_items.reserve(std::size_t(room));
        m_index->branches.Reserve(std::size_t(room));
    }
    while (m_branches->Count() < n) {
        heap.Step();
        // With its pipes and devices, or not at all.
        auto* b = ReadWhole(new TBranch(this, 0, 0, 0), Stream);
        if (m_checkEachRead) {
            // Seams and plan positions are all read by now.
            ValidateGroupIndices(b);
            m_diamColors->RebuildBranch(*b);
        }
    }
    if (Version >= 16) {
        n = Stream.ReadI32();
        for (std::int32_t i = 0; i < n; ++i) {
            auto block = std::make_unique<TTextBlock2D>(m_textBlocks, TPoint{0, 0}, QString());
            block->LoadFromStream(Stream);
            m_textBlocks->Add(block.release());
        }
    }
}

void TMine::SaveToStream(TByteWriter& Stream, int Version,
                         const std::function<void(qint64 Done, qint64 Total)>& Saved)
{
    const qint64 total = qint64(m_uzels->Count()) + m_branches->Count();
    qint64 done = 0;
    const auto written = [&] {
        if (Saved && ++done % TSliceTicker::Every == 0)
            Saved(done, total);
    };
    struct TRestore {
        TMine* mine;
        ~TRestore() { mine->m_version = CurrentFormatVersion; }
    };
    m_version = Version;
    TRestore restore{this};

    if (Version >= 9)
        Stream.WriteGuid(m_id);
    WriteStreamString(Stream, m_name);
    WriteStreamString(Stream, m_description);
    for (int c : m_central)
        Stream.WriteI32(c);
    Stream.WriteI32(m_layers->Count());
    for (TMineObject* o : *m_layers)
        o->SaveToStream(Stream);
    if (Version >= 14) {
        Stream.WriteI32(m_plfPositions->Count());
        for (TMineObject* o : *m_plfPositions)
            o->SaveToStream(Stream);
    }
    Stream.WriteI32(m_uzels->Count());
    for (TMineObject* o : *m_uzels) {
        o->SaveToStream(Stream);
        written();
    }
    Stream.WriteI32(m_branches->Count());
    // A big mine does not fit the caches: the objects of the workings
    // some places ahead are asked for while this one is written.
    const std::vector<TMineObject*>& branches = m_branches->Raw();
    for (std::size_t i = 0; i < branches.size(); ++i) {
        if (i + 8 < branches.size())
            PrefetchLine(branches[i + 8]);
        if (i + 4 < branches.size())
            PrefetchBranchPipes(*static_cast<const TBranch*>(branches[i + 4]));
        branches[i]->SaveToStream(Stream);
        written();
    }
    if (Version >= 16) {
        Stream.WriteI32(m_textBlocks->Count());
        for (int i = 0; i < m_textBlocks->Count(); ++i)
            m_textBlocks->GetItem(i)->SaveToStream(Stream);
    }
    if (Saved)
        Saved(total, total);
}
