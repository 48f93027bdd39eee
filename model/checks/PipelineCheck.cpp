/*
 * Checks the water and gas pipes of one pipe slot of a mine and files errors and warnings about
 * them. TPipeNet::Build flattens the nodes, the workings and the slot's pipes into index tables:
 * one TWork per working, a First/At adjacency of workings per node, and per-node counts of pipe
 * ends. For slot 0 it also fills a TFloodState device list. When Build succeeds, TPipeExam answers
 * its questions from the tables; when it fails, and for gas slots, it walks the objects instead.
 * TPipeExam::Run examines workings, devices at nodes, the device list, water sources and warnings
 * in that order. Examination may mark gates closed automatically, which Warnings reports and
 * CheckPipeline clears before each run.
 */
#include "model/checks/PipelineCheck.h"

#include "model/checks/CheckMessages.h"
#include "model/checks/CheckPipes.h"
#include "model/checks/CheckSupport.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <climits>
#include <numeric>

// Whether a pipe counts, given whether projected pipes are used.
bool PipeInUse(const TPipe* Pipe, bool UseProjectedPipes)
{
    return PipeCounts(Pipe, UseProjectedPipes);
}

// Returns 0 when the pump is acceptable and otherwise a code that CheckDeviceList maps to a
// message. 1 means the pump sits on a pipe end that stops short of the node, 2 means there is no
// node, 3 means a node that is not on the surface, and 4 means the wrong head direction. For
// example, Position 0 with PipeBegin 0, a surface begin node and Direction 1 gives 4. The
// comparisons are exact float equality. A position at neither end gives 0. When both ends
// coincide, the begin branch decides.
int CheckPumpPlacement(const TUzel* BeginNode, const TUzel* EndNode, int Direction,
                       float PipeBegin, float PipeEnd, float Position)
{
    if (Position == PipeBegin) {
        if (PipeBegin != 0)
            return 1;
        if (!BeginNode)
            return 2;
        if (!BeginNode->Surface())
            return 3;
        // At the begin end Direction 1 is the wrong way; at the end, Direction 0 is.
        return Direction == 1 ? 4 : 0;
    }
    if (Position == PipeEnd) {
        if (PipeEnd != 1)
            return 1;
        if (!EndNode)
            return 2;
        if (!EndNode->Surface())
            return 3;
        return Direction == 0 ? 4 : 0;
    }
    return 0;
}

namespace {

// A device at exactly that end of its pipe that lets no water out there.
bool ClosesWaterEnd(const TDevice* D, double Fraction)
{
    // A null device, or one not exactly at Fraction, does not close the end.
    if (!D || D->Position() != Fraction)
        return false;
    switch (D->GetKind()) {
    case dkPump:
    case dkCrane:
    case dkJetBreakTank:
    case dkFireMachine: return true;
    // A gate closes the end only while IsClosed holds.
    case dkGate: return static_cast<const TGate*>(D)->IsClosed();
    case dkReducer:
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev: return false;
    }
    return false;
}

} // namespace

// Returns false when the mine's lists disagree: a node listing a working that is not in the branch
// list, a working listed more than twice, a working listed by a node it does not touch, or an end
// node that does not list it. The caller then falls back to walking objects. Node j's workings are
// At[First[j]] up to At[First[j+1]], and Works is indexed like the branch list.
bool TPipeNet::Build(const TMine& Mine, int Slot, bool UseProjectedPipes, TFloodState* Flood,
                     const TDeviceClass& Classify)
{
    const TBranchList& list = Mine.Branches();
    const std::vector<TMineObject*>& branches = list.Raw();
    const std::vector<TMineObject*>& nodes = Mine.Uzels().Raw();
    // -1 in Begin and End means no node has listed the working yet.
    Works.assign(branches.size(), TWork{-1, -1, 0, 0, 0});
    First.assign(nodes.size() + 1, 0);
    // Each working is listed by its two nodes when the lists agree.
    At.clear();
    At.reserve(2 * branches.size());
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        // The nodes, their lists of workings and those workings ahead; not
        // the pipes, which the walk after this one reads.
        if (j + 12 < nodes.size())
            AskForObject(static_cast<const TUzel*>(nodes[j + 12]));
        if (j + 8 < nodes.size())
            PrefetchLine(static_cast<const TUzel*>(nodes[j + 8])->Branches().Raw().data());
        if (j + 4 < nodes.size())
            for (const TMineObject* o : static_cast<const TUzel*>(nodes[j + 4])->Branches().Raw())
                AskForObject(static_cast<const TBranch*>(o));
        const auto* u = static_cast<const TUzel*>(nodes[j]);
        First[j] = std::int32_t(At.size());
        for (const TMineObject* o : u->Branches().Raw()) {
            const int i = list.IndexOf(o);
            if (i < 0)
                return false;
            At.push_back(i);
            const auto* b = static_cast<const TBranch*>(o);
            TWork& w = Works[std::size_t(i)];
            // A loop whose two ends meet at one node is listed twice by that node, so two is the
            // most allowed.
            if (++w.Listed > 2)
                return false;
            // For a loop both tests hold and Begin and End both become j.
            if (b->BeginNode() == u)
                w.Begin = std::int32_t(j);
            if (b->EndNode() == u)
                w.End = std::int32_t(j);
            if (b->BeginNode() != u && b->EndNode() != u)
                return false;
        }
    }
    // The sentinel entry lets First[j + 1] bound the last node's range.
    First[nodes.size()] = std::int32_t(At.size());
    if (Flood)
        Flood->Reset(branches.size());
    std::size_t nextFirst = 0; // the first working without its FirstDevice
    for (std::size_t i = 0; i < branches.size(); ++i) {
        AskAheadOfBranch(branches, i);
        // The pipe's list of devices lies apart from the pipe, and the
        // devices apart from both.
        if (i + 4 < branches.size())
            if (const TPipe* q = PipeAt(static_cast<const TBranch*>(branches[i + 4]), Slot))
                PrefetchLine(q->Devices().Raw().data());
        if (i + 2 < branches.size())
            if (const TPipe* q = PipeAt(static_cast<const TBranch*>(branches[i + 2]), Slot))
                for (const TMineObject* o : q->Devices().Raw())
                    AskForObject(static_cast<const TDevice*>(o));
        const auto* b = static_cast<const TBranch*>(branches[i]);
        TWork& w = Works[i];
        // Each existing end must have been found and the listing count must equal the number of
        // ends. For example, a working with both nodes that only one node lists fails here.
        if ((b->BeginNode() && w.Begin < 0) || (b->EndNode() && w.End < 0)
            || w.Listed != (b->BeginNode() != nullptr) + (b->EndNode() != nullptr))
            return false;
        const TPipe* p = PipeAt(b, Slot);
        // With no pipe in the slot, Flags stays 0, and every later pass skips the working.
        if (!p)
            continue;
        std::uint8_t f = fExists;
        const bool uses = PipeCounts(p, UseProjectedPipes);
        if (uses)
            f |= fUses;
        if (p->Begin() == 0)
            f |= fBeginAtNode;
        if (p->End() == 1)
            f |= fEndAtNode;
        if (p->Projected())
            f |= fProjected;
        // The first and last devices in the pipe's list are the ones taken to stand at its begin
        // and end, here and in ExamineWorking.
        const int n = DeviceCount(p);
        const TDevice* first = n > 0 ? DeviceAt(p, 0) : nullptr;
        const TDevice* last = n > 0 ? DeviceAt(p, n - 1) : nullptr;
        if (n > 0) {
            f |= fDevices;
            if (first->Position() == 0)
                f |= fDeviceAtBegin;
            if (last->Position() == 1)
                f |= fDeviceAtEnd;
        }
        w.Flags = f;
        // Own flags are built only for pipes that count; Run uses them to decide which workings to
        // read.
        if (!uses)
            continue;
        std::uint8_t own = 0;
        if (p->Begin() == p->End())
            own |= oZeroLength;
        if (p->ResistanceMode() == 1 && p->FixedResistance() == 0)
            own |= oZeroResistance;
        if (p->Begin() > 0)
            own |= oBeginInside;
        if (p->End() < 1)
            own |= oEndInside;
        if (ClosesWaterEnd(first, p->Begin()))
            own |= oClosedAtBegin;
        if (ClosesWaterEnd(last, p->End()))
            own |= oClosedAtEnd;
        // Set for any two or more devices, not only equal positions, so that CheckEqualPositions
        // runs and decides.
        if (n >= 2)
            own |= oSharedPositions;
        // The cast holds because Run builds the table only for water slots.
        if (p->Diameter() == 0 || static_cast<const TWaterPipe*>(p)->KoefR() < 1)
            own |= oBadSize;
        w.Own = own;
        // The flood list is filled only for slot 0, and only from pipes that count and carry
        // devices.
        if (!Flood || n == 0)
            continue;
        // Every device of a fire pipe is in the mine's list of them, whose
        // marks the flood clears before it starts.
        while (nextFirst <= i)
            Flood->FirstDevice[nextFirst++] = std::int32_t(Flood->Devices.size());
        for (TMineObject* o : p->Devices().Raw()) {
            auto* d = static_cast<TDevice*>(o);
            Flood->Devices.push_back(d);
            Flood->DeviceFlags.push_back(Classify(d, b));
            Flood->DeviceOrder.push_back(0);
        }
        Flood->Reached[i] = TFloodState::wCarries;
    }
    // The ends at each node, once, for the examination's questions about
    // the others there.
    Ends.assign(nodes.size(), TNodeEnds{});
    // Saturating increment: a count stops at 255 rather than wrapping back to 0.
    auto add = [](std::uint8_t& Count) { Count = std::uint8_t(Count + (Count < 255)); };
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        TNodeEnds& e = Ends[j];
        for (std::int32_t a = First[j]; a < First[j + 1]; ++a) {
            if (std::size_t(a) + 16 < At.size())
                PrefetchLine(&Works[std::size_t(At[std::size_t(a) + 16])]);
            const TWork& k = Works[std::size_t(At[std::size_t(a)])];
            if (!(k.Flags & fExists))
                continue;
            const int node = int(j);
            // A working adds to Reaching only if its pipe counts and reaches this node, once per
            // listing.
            if ((k.Flags & fUses) && Reaches(k, node))
                add(e.Reaching);
            if (k.Flags & fProjected)
                add(e.Projected);
            // Devices counts pipes that count and have a device exactly at the end lying at this
            // node.
            if ((k.Flags & (fUses | fDevices)) == (fUses | fDevices)
                && ((k.Begin == node && (k.Flags & fDeviceAtBegin)) || (k.End == node && (k.Flags & fDeviceAtEnd))))
                add(e.Devices);
        }
    }
    if (Flood) {
        // Fills the remaining starts, through index branches.size(), so the last working's range
        // is closed too.
        while (nextFirst <= branches.size())
            Flood->FirstDevice[nextFirst++] = std::int32_t(Flood->Devices.size());
        Flood->DevicePartOrder.assign(Flood->Devices.size(), 0);
    }
    return true;
}

// The fractions are narrowed to float, so the pump's position and the pipe ends compare at one
// precision.
int PumpPlacement(const TPump& Pump)
{
    const TBranch* b = Pump.Branch();
    const TPipe* p = Pump.Pipe();
    return CheckPumpPlacement(b->BeginNode(), b->EndNode(), Pump.Direction(), float(p->Begin()),
                              float(p->End()), float(Pump.Position()));
}

namespace {

inline void Reach(TPipePart* Part)
{
    Part->SetOrder(1);
}

inline bool Reached(const TPipePart* Part)
{
    return Part->Order() != 0;
}


// The pipe reaches the node: it begins there at fraction 0 or ends there at
// fraction 1.
inline bool ReachesNode(const TBranch* B, const TPipe* P, const TUzel* Node)
{
    // An end lying inside the working does not reach the node even if the working touches it.
    return (B->BeginNode() == Node && P->Begin() == 0) || (B->EndNode() == Node && P->End() == 1);
}

inline double ZOf(const TDevice* D)
{
    return D->Branch()->PointAt(D->Position()).Z;
}

inline std::span<TMineObject* const> BranchesAt(const TUzel* Node)
{
    return Node->Branches().Raw();
}

} // namespace

// ---- the examination of a pipe slot ------------------------------------------------

class TDocumentChecks::TPipeExam {
public:
    // Slots above 2 are examined as gas pipes; the others are water.
    TPipeExam(TDocumentChecks& Checks, int Slot)
        : c(Checks), m_slot(Slot), m_gas(Slot > 2), m_projected(Checks.m_options.UseProjectedPipes)
    {
    }

    bool Uses(const TPipe* P) const { return PipeCounts(P, m_projected); }

    void Run(bool HasData);

    // The pipe of a working that matches the examined pipe P of the slot:
    // by slot for water, by gas-pipe number for gas.
    TPipe* Matching(const TBranch* B, const TPipe* P) const
    {
        // Water pipes match by slot; gas pipes match by their number, so the gas pipe with that
        // number is found whatever its slot.
        if (!m_gas)
            return PipeAt(B, m_slot);
        return B->Pipes().FindGasPipe(static_cast<const TGasPipe*>(P)->Number());
    }

    // Index: W's in the mine's list.
    bool IsPipeDeadEnd(TUzel* Node, TBranch* W, TPipe* P, int Index) const;
    // An end is open when the pipe stops inside the working, or when it reaches a node where no
    // other pipe goes on.
    bool IsOpenPipeEnd(TBranch* W, TPipe* P, bool Begin, int Index) const
    {
        if (Begin)
            return P->Begin() > 0 || IsPipeDeadEnd(W->BeginNode(), W, P, Index);
        return P->End() < 1 || IsPipeDeadEnd(W->EndNode(), W, P, Index);
    }
    // On the table: whether no other pipe goes on from node Node (an index,
    // -1 for none) of working W, and whether a projected pipe left out
    // meets it there.
    void NetDeadEnd(int W, int Node, bool& Dead, bool& ProjectedNext) const;
    // Whether the end of working W at node Node, with what its pipe shows
    // there, gives no message and changes nothing: then the working's
    // objects need not be read.
    bool NetEndQuiet(int W, int Node, bool Inside, bool Closed) const;
    // The messages of one working whose pipe counts.
    void ExamineWorking(TBranch* W, TPipe* P, int Index);
    void CheckEqualPositions(TBranch* W, TPipe* P);
    void CheckDevicesAtNodes();
    void CheckDeviceList();
    void CheckTankSurroundings(TDevice* Tank);
    bool CountPipeEndsAtNode(const TDevice* D, const TUzel* Node, int& Count) const;
    void Warnings();

    TDocumentChecks& c;
    int m_slot;
    bool m_gas;
    bool m_projected;
    const TPipeNet* m_net = nullptr; // null: by the objects
};

bool TDocumentChecks::PipeInUse(const TPipe* Pipe) const
{
    return PipeCounts(Pipe, m_options.UseProjectedPipes);
}

// Dead stays true unless another working's counting pipe reaches the node. A node of -1 gives Dead
// with no projected neighbour. Every listing of W itself is skipped, including both listings of a
// loop.
void TDocumentChecks::TPipeExam::NetDeadEnd(int W, int Node, bool& Dead, bool& ProjectedNext) const
{
    Dead = true;
    ProjectedNext = false;
    if (Node < 0)
        return;
    for (std::int32_t a = m_net->First[std::size_t(Node)]; a < m_net->First[std::size_t(Node) + 1]; ++a) {
        const int other = m_net->At[std::size_t(a)];
        if (other == W)
            continue;
        const TPipeNet::TWork& k = m_net->Works[std::size_t(other)];
        if (!(k.Flags & TPipeNet::fExists))
            continue;
        if (Dead && (k.Flags & TPipeNet::fUses) && m_net->Reaches(k, Node))
            Dead = false;
        if ((k.Flags & TPipeNet::fProjected) && !c.m_options.UseProjectedPipes)
            ProjectedNext = true;
    }
}

// Answers what ExamineWorking would report for one end, using only table entries. For example, if
// a node's Reaching is 3 and the working itself reaches it once, 2 other pipes remain, so the end
// is not dead and is quiet. An end inside the working is quiet only when closed.
bool TDocumentChecks::TPipeExam::NetEndQuiet(int W, int Node, bool Inside, bool Closed) const
{
    // As IsOpenPipeEnd and the message after it.
    if (Inside)
        return Closed;
    // NetDeadEnd from the node's counts, less the working's own entries.
    bool dead = true;
    bool projectedNext = false;
    if (Node >= 0) {
        const TPipeNet::TWork& k = m_net->Works[std::size_t(W)];
        const TPipeNet::TNodeEnds& e = m_net->Ends[std::size_t(Node)];
        const int own = TPipeNet::TimesListed(k, Node);
        const bool exists = k.Flags & TPipeNet::fExists;
        const int ownReaching = exists && (k.Flags & TPipeNet::fUses) && m_net->Reaches(k, Node) ? own : 0;
        const int ownProjected = exists && (k.Flags & TPipeNet::fProjected) ? own : 0;
        dead = e.Reaching - ownReaching == 0;
        projectedNext = !c.m_options.UseProjectedPipes && e.Projected - ownProjected > 0;
    }
    // fDevices covers any device on the pipe, so this only sends the working to the full
    // examination, which decides about the gate.
    if (dead && projectedNext && (m_net->Works[std::size_t(W)].Flags & TPipeNet::fDevices))
        return false; // a gate there may be closed automatically
    return !dead || Closed;
}

// Besides answering, this may mark the end gate as closed automatically, through a pointer, even
// though the method is const. A null Node is counted as dead.
bool TDocumentChecks::TPipeExam::IsPipeDeadEnd(TUzel* Node, TBranch* W, TPipe* P, int Index) const
{
    bool dead = true;
    bool projectedNext = false;
    if (Node && m_net) {
        const TPipeNet::TWork& own = m_net->Works[std::size_t(Index)];
        // For a loop both ends are the same node, and Begin is chosen.
        NetDeadEnd(Index, Node == W->BeginNode() ? own.Begin : own.End, dead, projectedNext);
    } else if (Node) {
        for (TMineObject* o : BranchesAt(Node)) {
            auto* other = static_cast<TBranch*>(o);
            if (other == W)
                continue;
            TPipe* q = Matching(other, P);
            if (!q)
                continue;
            if (dead && Uses(q) && ReachesNode(other, q, Node))
                dead = false;
            // The projected-neighbour test applies only to water pipes.
            if (!m_gas && q->Projected() && !c.m_options.UseProjectedPipes)
                projectedNext = true;
        }
    }
    // The answer is the plain dead-end result unless the pipe is water, dead here, next to a
    // left-out projected pipe, and carries devices.
    if (m_gas || !dead || !projectedNext || DeviceCount(P) == 0)
        return dead;
    // Next to a projected pipe that is left out, a pipe end carrying a gate
    // counts as closed by that gate.
    if (Node == W->BeginNode()) {
        // The first device is marked only if it is a gate standing exactly at fraction 0.
        if (P->Begin() == 0)
            if (auto* gate = dynamic_cast<TGate*>(DeviceAt(P, 0)))
                gate->SetClosedAutomatically(true);
        return false;
    }
    // At the end, the last device must be a gate and the pipe must reach the node for the end to
    // count as not dead.
    if (P->End() == 1)
        if (auto* gate = dynamic_cast<TGate*>(DeviceAt(P, DeviceCount(P) - 1))) {
            gate->SetClosedAutomatically(true);
            return false;
        }
    return true;
}

// Each later device at exactly the position of an earlier one is reported
// once, grouped after the first device of its position.
void TDocumentChecks::TPipeExam::CheckEqualPositions(TBranch* W, TPipe* P)
{
    const int n = DeviceCount(P);
    if (n < 2)
        return;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    auto pos = [&](int i) { return DeviceAt(P, i)->Position(); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double x = pos(a), y = pos(b);
        // NaN positions sort after every number.
        if (std::isnan(x) || std::isnan(y))
            return !std::isnan(x) && std::isnan(y);
        return x < y;
    });
    // For each device, the next device of its position in list order.
    std::vector<int> next(size_t(n), -1);
    std::vector<char> head(size_t(n), 0);
    for (size_t k = 0; k < order.size();) {
        size_t e = k + 1;
        while (e < order.size() && pos(order[e]) == pos(order[k]))
            ++e;
        head[size_t(order[k])] = 1;
        for (size_t m = k; m + 1 < e; ++m)
            next[size_t(order[m])] = order[m + 1];
        k = e;
    }
    // Clears marks left by an earlier run before the reported devices are marked.
    for (int i = 0; i < n; ++i)
        DeviceAt(P, i)->SetOrder(0);
    for (int i = 0; i + 1 < n; ++i) {
        if (!head[size_t(i)])
            continue;
        TDevice* first = DeviceAt(P, i);
        for (int j = next[size_t(i)]; j >= 0; j = next[size_t(j)]) {
            TDevice* d = DeviceAt(P, j);
            c.m_messages.AddError(
                CheckText("выработка %d - совпадают положения устройств (%s №%d и %s №%d )",
                          W->Number(), qUtf8Printable(first->KindName()), first->Number(),
                          qUtf8Printable(d->KindName()), d->Number()),
                d);
            d->SetOrder(1);
        }
    }
}

// Uses the table when Build succeeds and walks the objects otherwise. CloseCheckSection receives
// true when this run added no errors and no warnings.
void TDocumentChecks::TPipeExam::Run(bool HasData)
{
    TMessageList& msg = c.m_messages;
    const int errorsBefore = msg.ErrorCount();
    const int warningsBefore = msg.WarningCount();
    const TBranchList& branches = c.m_mine.Branches();

    if (!m_gas) {
        // Only slot 0 fills the flood state; if Build fails, m_net stays null and every later pass
        // walks the objects.
        TFloodState* flood = m_slot == 0 ? &c.Scratch().Flood : nullptr;
        auto classify = [this](const TDevice* D, const TBranch* W) { return c.FloodDeviceClass(D, W); };
        if (c.Scratch().Net.Build(c.m_mine, m_slot, m_projected, flood, classify))
            m_net = &c.Scratch().Net;
    }

    bool anyPipe = false;
    const std::vector<TMineObject*>& items = branches.Raw();
    if (m_net) {
        // The table tells which workings have something to report; only
        // those are read.
        constexpr std::uint8_t counts = TPipeNet::fExists | TPipeNet::fUses;
        constexpr std::uint8_t reported = TPipeNet::oZeroLength | TPipeNet::oZeroResistance
                                          | TPipeNet::oSharedPositions | TPipeNet::oBadSize;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TPipeNet::TWork& k = m_net->Works[i];
            if ((k.Flags & counts) != counts)
                continue;
            anyPipe = true;
            const int w = int(i);
            // A working is read only if it has a reported own flag or an end that would give a
            // message or mark a gate; ExamineWorking would add nothing for the rest.
            if ((k.Own & reported)
                || !NetEndQuiet(w, k.Begin, k.Own & TPipeNet::oBeginInside, k.Own & TPipeNet::oClosedAtBegin)
                || !NetEndQuiet(w, k.End, k.Own & TPipeNet::oEndInside, k.Own & TPipeNet::oClosedAtEnd)) {
                auto* b = static_cast<TBranch*>(items[i]);
                ExamineWorking(b, PipeAt(b, m_slot), w);
            }
        }
    } else {
        for (std::size_t i = 0; i < items.size(); ++i) {
            AskAheadOfBranch(items, i);
            auto* w = static_cast<TBranch*>(items[i]);
            TPipe* p = PipeAt(w, m_slot);
            if (!p || !Uses(p))
                continue;
            anyPipe = true;
            ExamineWorking(w, p, int(i));
        }
    }
    // Progress advances by the whole branch count whichever path was taken.
    c.Step(branches.Count());

    // Reported when data was expected but no working in the slot has a pipe that counts.
    if (HasData && !anyPipe)
        msg.AddError(QStringLiteral("отсутствуют исходные данные для расчета"));

    CheckDevicesAtNodes();

    if (!m_gas) {
        CheckDeviceList();
        // The flood table is passed on only for slot 0, the only slot that filled it.
        c.CheckWaterSources(m_slot == 0 ? m_net : nullptr);
    }
    if (c.m_options.ShowWarnings)
        Warnings();
    msg.CloseCheckSection(msg.ErrorCount() == errorsBefore && msg.WarningCount() == warningsBefore);
}

void TDocumentChecks::TPipeExam::ExamineWorking(TBranch* w, TPipe* p, int Index)
{
    TMessageList& msg = c.m_messages;
    const int number = w->Number();
    if (p->Begin() == p->End())
        msg.AddError(CheckText("выработка %d - длина участка трубопровода = 0", number), w);
    if (p->ResistanceMode() == 1 && p->FixedResistance() == 0)
        msg.AddError(CheckText("выработка %d - удельное сопротивление трубы = 0", number), w);

    // Both ends are evaluated before the checks; either call may mark an end gate as closed
    // automatically.
    const bool openBegin = IsOpenPipeEnd(w, p, true, Index);
    const bool openEnd = IsOpenPipeEnd(w, p, false, Index);
    const int n = DeviceCount(p);
    TDevice* first = n > 0 ? DeviceAt(p, 0) : nullptr;
    TDevice* last = n > 0 ? DeviceAt(p, n - 1) : nullptr;
    if (m_gas) {
        const int gasNumber = static_cast<TGasPipe*>(p)->Number();
        const char* text =
            "выработка %d - газопровод %d не доведен до узла %d и отсутствуют устройства на его конце";
        // A gas pipe end is an error only if it is open, stops short of the node and has no device
        // exactly at that end.
        if (openBegin && p->Begin() != 0 && (!first || first->Position() != p->Begin()))
            msg.AddError(CheckText(text, number, gasNumber, w->BeginNumber()), w);
        if (openEnd && p->End() != 1 && (!last || last->Position() != p->End()))
            msg.AddError(CheckText(text, number, gasNumber, w->EndNumber()), w);
    } else {
        const char* text = "выработка %d - на конце трубы отсутствуют насос, пож. машина, "
                           "закрытая задвижка, кран или резервуар(БРС)";
        // A water pipe end that is open needs a closing device exactly at that end.
        if (openBegin && !ClosesWaterEnd(first, p->Begin()))
            msg.AddError(CheckText(text, number), w);
        if (openEnd && !ClosesWaterEnd(last, p->End()))
            msg.AddError(CheckText(text, number), w);
    }
    CheckEqualPositions(w, p);
    if (p->Diameter() == 0)
        msg.AddError(CheckText("выработка %d - диаметр трубопровода = 0", number), w);
    if (m_gas) {
        auto* g = static_cast<TGasPipe*>(p);
        if (!(g->Flow() > 0) || !(g->Concentration() > 0))
            msg.AddError(CheckText("выработка %d - не указаны расход или концентрация смеси "
                                   "в газопроводе %d",
                                   number, g->Number()),
                         w);
    } else if (static_cast<TWaterPipe*>(p)->KoefR() < 1) {
        msg.AddError(CheckText("выработка %d - коэффициент местного сопротивления трубы "
                               "меньше значения 1",
                               number),
                     w);
    }
}

// Reports a node where more than one counting pipe ends with a device at that end. The saturated
// count in the table still exceeds 1 in that case.
void TDocumentChecks::TPipeExam::CheckDevicesAtNodes()
{
    const TUzelList& uzels = c.m_mine.Uzels();
    if (m_net) {
        const std::vector<TMineObject*>& nodes = uzels.Raw();
        for (std::size_t u = 0; u < nodes.size(); ++u) {
            if (m_net->Ends[u].Devices > 1)
                c.m_messages.AddError(
                    CheckText("сопряжение %d - несколько устройств в узле", nodes[u]->Number()), nodes[u]);
        }
        // Progress advances by the node count on both paths.
        c.Step(uzels.Count());
        return;
    }
    const std::vector<TMineObject*>& items = uzels.Raw();
    for (std::size_t i = 0; i < items.size(); ++i) {
        AskAheadOfNode(items, i);
        auto* u = static_cast<TUzel*>(items[i]);
        int count = 0;
        for (TMineObject* bo : BranchesAt(u)) {
            auto* b = static_cast<TBranch*>(bo);
            TPipe* p = PipeAt(b, m_slot);
            if (!p || !Uses(p) || DeviceCount(p) == 0)
                continue;
            if ((b->BeginNode() == u && DeviceAt(p, 0)->Position() == 0)
                || (b->EndNode() == u && DeviceAt(p, DeviceCount(p) - 1)->Position() == 1))
                ++count;
        }
        if (count > 1)
            c.m_messages.AddError(CheckText("сопряжение %d - несколько устройств в узле", u->Number()),
                                  u);
    }
    c.Step(uzels.Count());
}

// Only nodes with three or more workings are considered; there Count is set to the number of
// counting pipes in the device's slot that reach the node, including the device's own pipe. For
// example, 4 workings of which 3 reach gives Count 3 and true. A null node or a smaller one
// returns false and leaves Count as the caller set it.
bool TDocumentChecks::TPipeExam::CountPipeEndsAtNode(const TDevice* D, const TUzel* Node,
                                                     int& Count) const
{
    if (!Node || Node->BranchCount() < 3)
        return false;
    const int index = D->Pipe()->IndexInBranch();
    Count = 0;
    // The table applies only when the device's pipe lies in the slot being examined.
    if (m_net && index == m_slot) {
        const TBranch* w = D->Branch();
        const TPipeNet::TWork& own = m_net->Works[std::size_t(c.m_mine.Branches().IndexOf(w))];
        const int node = Node == w->BeginNode() ? own.Begin : own.End;
        constexpr std::uint8_t counted = TPipeNet::fExists | TPipeNet::fUses;
        for (std::int32_t a = m_net->First[std::size_t(node)]; a < m_net->First[std::size_t(node) + 1]; ++a) {
            const TPipeNet::TWork& k = m_net->Works[std::size_t(m_net->At[std::size_t(a)])];
            if ((k.Flags & counted) == counted && m_net->Reaches(k, node))
                ++Count;
        }
        return Count > 2;
    }
    for (TMineObject* o : BranchesAt(Node)) {
        auto* b = static_cast<TBranch*>(o);
        TPipe* p = PipeAt(b, index);
        if (p && Uses(p) && ReachesNode(b, p, Node))
            ++Count;
    }
    return Count > 2;
}

// For a tank exactly at an end node shared with other workings, counts the laid pipes of the
// tank's slot there, including its own, and notes whether their far nodes lie higher or lower. Two
// or more pipes without both a higher and a lower far node is an error. For example, a node at Z
// 100 with far nodes at 120 and 110 rises only and is reported.
void TDocumentChecks::TPipeExam::CheckTankSurroundings(TDevice* Tank)
{
    const TBranch* w = Tank->Branch();
    TUzel* nearNode = nullptr;
    if (Tank->Position() == 0 && w->BeginNode() && w->BeginNode()->BranchCount() > 1)
        nearNode = w->BeginNode();
    else if (Tank->Position() == 1 && w->EndNode() && w->EndNode()->BranchCount() > 1)
        nearNode = w->EndNode();
    if (!nearNode)
        return;
    const int index = Tank->Pipe()->IndexInBranch();
    int withPipe = 0;
    bool rising = false, falling = false;
    for (TMineObject* o : BranchesAt(nearNode)) {
        auto* b = static_cast<TBranch*>(o);
        if (!PipeLaid(PipeAt(b, index)))
            continue;
        ++withPipe;
        const TUzel* farNode = b->BeginNode() == nearNode ? b->EndNode() : b->BeginNode();
        if (!farNode)
            continue;
        if (farNode->GetZ() > nearNode->GetZ())
            rising = true;
        else if (farNode->GetZ() < nearNode->GetZ())
            falling = true;
    }
    if (withPipe >= 2 && !(rising && falling))
        c.m_messages.AddError(CheckText("неверная конфигурация выработок около резервуара %d "
                                        "(выработка %d)",
                                        Tank->Number(), w->Number()),
                              Tank);
}

// Walks the slot's device list once, with per-kind checks and then the junction check for every
// kind but cranes.
void TDocumentChecks::TPipeExam::CheckDeviceList()
{
    TMessageList& msg = c.m_messages;
    const bool warnings = c.m_options.ShowWarnings;
    const TInfoDeviceList& list = c.m_mine.DeviceLists(m_slot);
    const std::vector<TMineObject*>& items = list.Raw();
    for (std::size_t i = 0; i < items.size(); ++i) {
        AskAheadOfDevice(items, i);
        auto* d = static_cast<TDevice*>(items[i]);
        const TBranch* w = d->Branch();
        const TPipe* p = d->Pipe();
        // The working is far away in a big mine: only a line names it.
        auto number = [w] { return w->Number(); };
        switch (d->GetKind()) {
        case dkPump: {
            static const char* const texts[] = {
                nullptr,
                "выработка %d - насос на конце трубы",
                "выработка %d - насос установлен в неопределенный узел",
                "выработка %d - насос установлен не в поверхностный узел",
                "выработка %d - неверное направление напора насоса",
            };
            const int code = PumpPlacement(*static_cast<TPump*>(d));
            // Codes 1 to 4 index the texts; 0 gives no message.
            if (code >= 1 && code <= 4)
                msg.AddError(CheckText(texts[code], number()), d);
            break;
        }
        case dkFireMachine: {
            // Fire machines on a pipe that is not laid are skipped.
            if (!PipeLaid(p))
                break;
            auto* engine = static_cast<TFireMachine*>(d);
            if (!c.IsWaterSource(d))
                msg.AddError(CheckText("выработка %d - пожарная машина %d установлена не в "
                                       "поверхностном узле",
                                       number(), d->Number()),
                             d);
            if (warnings && engine->AddPressure() == 0)
                msg.AddWarning(CheckText("выработка %d - напор воды от пожарной машины %d равен 0",
                                         number(), d->Number()),
                               d);
            if (warnings && engine->Volume() == 0)
                msg.AddWarning(CheckText("выработка %d - не указан объем воды в пожарной машине %d",
                                         number(), d->Number()),
                               d);
            break;
        }
        case dkReducer:
            // The reducer is compared exactly with both pipe ends.
            if (d->Position() == p->Begin() || d->Position() == p->End())
                msg.AddError(CheckText("выработка %d - редуктор %d находится на конце трубы или "
                                       "в сопряжении",
                                       number(), d->Number()),
                             d);
            if (!static_cast<TReducer*>(d)->HasCharacter())
                msg.AddError(CheckText("выработка %d - для редуктора %d не выбрана характеристика",
                                       number(), d->Number()),
                             d);
            break;
        case dkJetBreakTank:
            // The test is exact equality with an angle of 0.
            if (w->Angle() == 0)
                msg.AddError(CheckText("выработка %d - резервуар(БРС) %d расположен в "
                                       "горизонтальной выработке",
                                       number(), d->Number()),
                             d);
            CheckTankSurroundings(d);
            break;
        case dkGate:
        case dkCrane:
        case dkVacuumPump:
        case dkSlit:
        case dkConnection:
        case dkNumberDev: break;
        }
        // A device exactly at fraction 0 or 1 is checked at that end's node, and the message gives
        // the number of pipe ends found there.
        if (d->GetKind() != dkCrane) {
            int count = 0;
            bool junction = false;
            if (d->Position() == 0)
                junction = CountPipeEndsAtNode(d, w->BeginNode(), count);
            else if (d->Position() == 1)
                junction = CountPipeEndsAtNode(d, w->EndNode(), count);
            if (junction)
                msg.AddError(CheckText("устройство %d на сопряжении %d участков трубопровода",
                                       d->Number(), count),
                             d);
        }
    }
    c.Step(list.Count());
}

// Gas slots only advance progress. For water, the method reports workings whose pipe has devices
// but does not count, gates closed automatically but not closed in the data, and tanks with no
// volume or with no feed.
void TDocumentChecks::TPipeExam::Warnings()
{
    const TBranchList& branches = c.m_mine.Branches();
    if (m_gas) {
        c.Step(branches.Count());
        return;
    }
    TMessageList& msg = c.m_messages;
    const std::vector<TMineObject*>& items = branches.Raw();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (m_net) {
            constexpr std::uint8_t mask = TPipeNet::fExists | TPipeNet::fUses | TPipeNet::fDevices;
            // Exists and has devices but does not count.
            if ((m_net->Works[i].Flags & mask) == (TPipeNet::fExists | TPipeNet::fDevices))
                msg.AddWarning(CheckText("выработка %d - устройства при отсутствии трубопровода",
                                         items[i]->Number()),
                               items[i]);
            continue;
        }
        AskAheadOfBranch(items, i);
        auto* w = static_cast<TBranch*>(items[i]);
        TPipe* p = PipeAt(w, m_slot);
        if (p && !Uses(p) && DeviceCount(p) > 0)
            msg.AddWarning(CheckText("выработка %d - устройства при отсутствии трубопровода",
                                     w->Number()),
                           w);
    }
    c.Step(branches.Count());
    // Runs after Run has examined the workings and the device list, so gates marked closed
    // automatically in this run are already set.
    const std::vector<TMineObject*>& devices = c.m_mine.DeviceLists(m_slot).Raw();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (i + 8 < devices.size())
            AskForObject(static_cast<const TDevice*>(devices[i + 8]));
        auto* d = static_cast<TDevice*>(devices[i]);
        // The working is far away in a big mine: only a line names it.
        auto number = [d] { return d->Branch()->Number(); };
        if (auto* gate = DeviceOfKind<TGate, dkGate>(d)) {
            if (!gate->Closed() && gate->ClosedAutomatically())
                msg.AddWarning(CheckText("выработка %d - задвижка %d закрыта автоматически", number(),
                                         d->Number()),
                               d);
        } else if (auto* tank = DeviceOfKind<TJetBreakTank, dkJetBreakTank>(d)) {
            if (tank->Volume() == 0)
                msg.AddWarning(CheckText("выработка %d - не указан объем резервуара(БРС) %d "
                                         "(объем = 0)",
                                         number(), d->Number()),
                               d);
            if (!tank->BypassFeed() && tank->FeedFlow() == 0)
                msg.AddWarning(CheckText("выработка %d - отсутствует подпитка резервуара(БРС) %d",
                                         number(), d->Number()),
                               d);
        }
    }
}

// A negative slot does nothing. The guards hold the busy count and message updates until the
// examination ends.
void TDocumentChecks::CheckPipe(int Slot, bool HasData)
{
    if (Slot < 0)
        return;
    TCountRaise busy(m_busyCount);
    TMessageUpdate update(m_messages);
    TPipeExam(*this, Slot).Run(HasData);
}

void TDocumentChecks::CheckPipeline(int Extra)
{
    {
        TMessageUpdate update(m_messages);
        TCountRaise busy(m_busyCount);
        // A gate closed automatically by an earlier run may have been opened
        // up since; this run decides afresh.
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<TMineObject*>& devices = m_mine.DeviceLists(kind).Raw();
            for (std::size_t i = 0; i < devices.size(); ++i) {
                if (i + 16 < devices.size())
                    PrefetchLine(devices[i + 16]);
                if (auto* gate = DeviceOfKind<TGate, dkGate>(devices[i]))
                    gate->SetClosedAutomatically(false);
            }
        }

        const qint64 n = m_mine.Uzels().Count();
        const qint64 b = m_mine.Branches().Count();
        const qint64 d = m_mine.DeviceLists(0).Count();
        // The progress total is nodes, branches and fire devices, plus devices and branches again
        // when warnings are shown, plus Extra. For example, 100 nodes, 150 branches, 40 devices
        // and warnings with Extra 0 give 480. The total is clamped into int range.
        const qint64 extra = n + b + d + (m_options.ShowWarnings ? d + b : 0) + Extra;
        // With a non-zero Extra no progress object is handed to the guard, and neither End nor
        // FinishRun is called here.
        TProgressEnd progressEnd(Extra == 0 ? m_progress : nullptr);
        progressEnd.Arm();
        RunTopology(int(std::clamp<qint64>(extra, 0, INT_MAX)), true);
        CheckDeviceNumbers(pmFirePipe);
        // The pipe is examined only if topology and device numbering produced no errors.
        if (m_messages.ErrorCount() == 0) {
            const QString header = QStringLiteral("Проверка пожарно-оросительного трубопровода ... ");
            if (m_progress)
                m_progress->SetStatusText(header);
            m_messages.AddCheckLine(header);
            CheckPipe(0, true);
        }
        if (Extra == 0)
            progressEnd.End();
    }
    // FinishRun runs after the block's guards are released.
    if (Extra == 0)
        FinishRun();
}
