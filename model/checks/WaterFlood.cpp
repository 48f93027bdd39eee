// The flood of water from the sources through the fire-fighting pipes: what
// it reaches, and the pumps, cranes and reservoirs it cannot reach.
#include "model/checks/CheckMessages.h"
#include "model/checks/CheckPipes.h"
#include "model/checks/CheckSupport.h"
#include "model/checks/PipelineCheck.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_set>

namespace {



// The height of the device's point: the working's point at the device's position along it.
inline double ZOf(const TDevice* D)
{
    return D->Branch()->PointAt(D->Position()).Z;
}

// Used with stable_sort for lists shown to the user: by device number, and equal numbers by the
// number of the working.
bool ByNumberThenBranch(const TDevice* A, const TDevice* B)
{
    if (A->Number() != B->Number())
        return A->Number() < B->Number();
    return A->Branch()->Number() < B->Branch()->Number();
}

} // namespace

// No other pipe of the device's pipe index goes on from the node.
static bool NoPipeContinues(const TUzel* Node, const TDevice* D, bool UseProjectedPipes)
{
    // With a missing node, or a node that has only this working, nothing can continue.
    if (!Node || Node->BranchCount() == 1)
        return true;
    const int index = D->Pipe()->IndexInBranch();
    for (TMineObject* o : Node->Branches().Raw()) {
        auto* b = static_cast<TBranch*>(o);
        if (b == D->Branch())
            continue;
        TPipe* p = PipeAt(b, index);
        // Another pipe continues only if it counts and touches this node: it starts at 0 where the
        // node is its working's begin, or ends at 1 where the node is the end.
        if (p && PipeCounts(p, UseProjectedPipes)
            && ((b->BeginNode() == Node && p->Begin() == 0) || (b->EndNode() == Node && p->End() == 1)))
            return false;
    }
    return true;
}

bool TDocumentChecks::IsWaterSource(const TDevice* D) const
{
    // Most devices are cranes and gates: decided without going to the
    // working, which lies far away in a big mine.
    const TDeviceKind kind = D->GetKind();
    // Kinds that can never be sources return here, before the pipe or the working is read.
    if (!IsWaterSourceKind(kind))
        return false;
    const TPipe* p = D->Pipe();
    if (!PipeInUse(p))
        return false;
    const TBranch* w = D->Branch();
    const double pos = D->Position();
    const TUzel* begin = w->BeginNode();
    const TUzel* end = w->EndNode();
    switch (kind) {
    case dkPump:
        // A switched-off pump is no source; a running one is judged like a fire machine.
        if (static_cast<const TPump*>(D)->Off())
            return false;
        [[fallthrough]];
    case dkFireMachine:
        // A pump or fire machine feeds only when it stands exactly at a working end that is a
        // surface node: position 0 with a surface begin node, or position 1 with a surface end
        // node.
        return (pos == 0 && begin && begin->Surface()) || (pos == 1 && end && end->Surface());
    case dkJetBreakTank: {
        const bool projected = m_options.UseProjectedPipes;
        // A reservoir at its pipe's begin is a source when the pipe starts inside the working
        // (begin above 0), or when the pipe starts at the node and no pipe of the same index goes
        // on from there; the end side mirrors this with an end below 1.
        if (pos == p->Begin() && (p->Begin() > 0 || NoPipeContinues(begin, D, projected)))
            return true;
        return pos == p->End() && (p->End() < 1 || NoPipeContinues(end, D, projected));
    }
    case dkReducer:
    case dkGate:
    case dkCrane:
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev: return false;
    }
    return false;
}

// Water arriving at the device from the side of Node.
static bool BlocksWater(const TDocumentChecks& c, const TDevice* D, const TUzel* Node)
{
    const TBranch* w = D->Branch();
    switch (D->GetKind()) {
    case dkPump:
    case dkReducer: {
        const bool off = D->GetKind() == dkPump ? static_cast<const TPump*>(D)->Off()
                                                 : static_cast<const TReducer*>(D)->Off();
        // A switched-off pump or reducer lets water through in both directions.
        if (off)
            return false;
        const int dir = D->GetKind() == dkPump ? static_cast<const TPump*>(D)->Direction()
                                                : static_cast<const TReducer*>(D)->Direction();
        // When running, it blocks water coming from the begin node when its direction is 1, and
        // from the end node when its direction is 0. For example, direction 1 with Node as the
        // begin node gives true.
        return (Node == w->BeginNode() && dir == 1) || (Node == w->EndNode() && dir == 0);
    }
    case dkGate: return static_cast<const TGate*>(D)->Closed();
    case dkJetBreakTank:
        // A reservoir that is itself a source lets water through. Any other reservoir lets through
        // only water from a node higher than its own point, and a missing node blocks.
        if (c.IsWaterSource(D))
            return false;
        return !(Node && Node->GetZ() > ZOf(D));
    case dkCrane:
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev:
    case dkFireMachine: return false;
    }
    return false;
}

// Both sides are computed as bits, so the flood on the arrays reads flags instead of calling
// BlocksWater; dTank lets StopAt list reservoirs without reading the device kind.
std::uint8_t TDocumentChecks::FloodDeviceClass(const TDevice* D, const TBranch* W) const
{
    std::uint8_t f = 0;
    if (BlocksWater(*this, D, W->BeginNode()))
        f |= TFloodState::dBlocksFromBegin;
    if (BlocksWater(*this, D, W->EndNode()))
        f |= TFloodState::dBlocksFromEnd;
    if (D->GetKind() == dkJetBreakTank)
        f |= TFloodState::dTank;
    return f;
}

// Marks what the water reaches with order 1 and the devices where it stops with order 2, leaving
// unreached objects at 0. It marks either the objects or, with a pipe table, the arrays of
// TFloodState, which CheckWaterSources later copies onto the objects. Reservoirs where the flood
// stops go into the caller's Tanks vector.
class TFlood {
public:
    // Net and State: the flood on the arrays; both null: on the objects.
    TFlood(const TDocumentChecks& Checks, std::vector<TDevice*>& Tanks, const TMine& Mine,
           const TPipeNet* Net, TFloodState* State)
        : c(Checks), m_tanks(Tanks), m_projected(Checks.Options().UseProjectedPipes), m_net(Net),
          m_state(State), m_branches(Mine.Branches()), m_uzels(Mine.Uzels())
    {
    }

    bool Uses(const TPipe* P) const { return PipeCounts(P, m_projected); }

    // Water arriving at the device from the side of Node.
    bool Blocks(const TDevice* D, const TUzel* Node) const { return BlocksWater(c, D, Node); }

    // The flood stops at a blocking device. A reservoir met from both sides
    // is listed once.
    void Stop(TDevice* D)
    {
        if (D->GetKind() == dkJetBreakTank && m_tankSet.insert(D).second)
            m_tanks.push_back(D);
        // Order 2 marks a device where the flood stopped; a later entry that finds a nonzero order
        // on its first device does not walk the pipe again.
        D->SetOrder(2);
    }
    void StopAt(std::size_t J)
    {
        TFloodState& s = *m_state;
        if ((s.DeviceFlags[J] & TFloodState::dTank) && m_tankSet.insert(s.Devices[J]).second)
            m_tanks.push_back(s.Devices[J]);
        s.DeviceOrder[J] = 2;
    }

    // The flood enters working W at Node: the parts and devices it reaches
    // on the way; the far node from which it goes on, or null.
    TUzel* Enter(TBranch* W, TUzel* Node, bool FromSource)
    {
        // Only the pipe of index 0 of a working is flooded.
        TPipe* p = PipeAt(W, 0);
        // A working without a usable pipe counts as reached, and the flood ends there.
        if (!p || !Uses(p)) {
            W->SetOrder(1);
            return nullptr;
        }
        const int n = p->Devices().Count();
        const bool atBegin = Node == W->BeginNode();
        if (atBegin) {
            // Further on, the flood enters only a pipe that begins at the node; from a source it
            // enters wherever the source stands.
            if (!FromSource && p->Begin() != 0)
                return nullptr;
            p->FirstPart()->SetOrder(1);
            if (n > 0) {
                // The first device already has an order, so an earlier pass walked or stopped
                // here: the working is only marked, and being marked, it returns null below.
                if (DeviceAt(p, 0)->Order() != 0) {
                    W->SetOrder(1);
                } else {
                    for (int i = 0; i < n; ++i) {
                        // Each step marks the part in front of the device and then asks whether
                        // the device blocks; the part after the last device is marked only when
                        // every device lets the water through.
                        TDevice* d = DeviceAt(p, i);
                        (i == 0 ? p->FirstPart() : DeviceAt(p, i - 1)->PipePart())->SetOrder(1);
                        if (Blocks(d, Node)) {
                            Stop(d);
                            return nullptr;
                        }
                        d->SetOrder(1);
                    }
                    DeviceAt(p, n - 1)->PipePart()->SetOrder(1);
                }
            }
        } else {
            // From the end, the part after the last device, or the first part when there are no
            // devices, is the one reached first; the devices are then walked backwards.
            if (!FromSource && p->End() != 1)
                return nullptr;
            (n == 0 ? p->FirstPart() : DeviceAt(p, n - 1)->PipePart())->SetOrder(1);
            if (n > 0) {
                if (DeviceAt(p, n - 1)->Order() != 0) {
                    W->SetOrder(1);
                } else {
                    for (int i = n - 1; i >= 0; --i) {
                        TDevice* d = DeviceAt(p, i);
                        d->PipePart()->SetOrder(1);
                        if (Blocks(d, Node)) {
                            Stop(d);
                            return nullptr;
                        }
                        d->SetOrder(1);
                    }
                    p->FirstPart()->SetOrder(1);
                }
            }
        }
        // A working reached before ends the flood here, which keeps cycles in the network from
        // looping.
        if (W->Order() != 0)
            return nullptr;
        W->SetOrder(1);
        // The far node is returned only when the pipe reaches that end of the working: end 1 when
        // entering from the begin, begin 0 when entering from the end.
        if (atBegin)
            return p->End() == 1 ? W->EndNode() : nullptr;
        return p->Begin() == 0 ? W->BeginNode() : nullptr;
    }

    // Depth first from the source's working, in the order a recursion over
    // each far node's workings would take, on a stack of our own.
    void Propagate(TBranch* W, TUzel* Node)
    {
        if (m_net) {
            const int w = m_branches.IndexOf(W);
            const int far = w >= 0 ? EnterNet(w, Node, -1, true) : FarOf(Enter(W, Node, true));
            if (far >= 0)
                PropagateNet(w, far);
            return;
        }
        TUzel* farNode = Enter(W, Node, true);
        if (!farNode)
            return;
        // Each frame holds a node, the working the flood came by, and the next of the node's
        // workings to try; the working it came by is skipped.
        m_stack.clear();
        m_stack.push_back({farNode, W, 0});
        while (!m_stack.empty()) {
            TFrame& f = m_stack.back();
            const auto& at = f.Node->Branches().Raw();
            if (f.Next >= at.size()) {
                m_stack.pop_back();
                continue;
            }
            auto* next = static_cast<TBranch*>(at[f.Next++]);
            if (next == f.From)
                continue;
            TUzel* node = f.Node;
            if (TUzel* further = Enter(next, node, false))
                m_stack.push_back({further, next, 0});
        }
    }

private:
    int FarOf(const TUzel* Node) const { return Node ? m_uzels.IndexOf(Node) : -1; }

    // Enter on the arrays: from a source at NodeAt, else from the node of
    // index Node; the index of the far node, or -1.
    int EnterNet(int W, TUzel* NodeAt, int Node, bool FromSource)
    {
        const TPipeNet::TWork& k = m_net->Works[size_t(W)];
        constexpr std::uint8_t used = TPipeNet::fExists | TPipeNet::fUses;
        // The flags must show both that the pipe exists and that it is used; otherwise the working
        // is only marked as reached.
        if ((k.Flags & used) != used) {
            m_state->Reached[size_t(W)] |= TFloodState::wReached;
            return -1;
        }
        // From a source, the side is found by comparing the node pointer; further on, by comparing
        // the node index with the working's begin index.
        const bool atBegin =
            FromSource ? NodeAt == static_cast<const TBranch*>(m_branches.Raw()[size_t(W)])->BeginNode()
                       : Node == k.Begin;
        if (!FromSource && !(k.Flags & (atBegin ? TPipeNet::fBeginAtNode : TPipeNet::fEndAtNode)))
            return -1;
        TFloodState& s = *m_state;
        // The first part is reached at once when entering from the begin or when there are no
        // devices; from the end it is set only after all devices let the water through.
        s.PartReached[size_t(W)] = atBegin || !(k.Flags & TPipeNet::fDevices) ? 1 : s.PartReached[size_t(W)];
        if (k.Flags & TPipeNet::fDevices) {
            // As Enter does on the objects; a source asks its devices, the
            // flood further on knows from the walk before it what blocks.
            const std::size_t first = std::size_t(s.FirstDevice[size_t(W)]);
            // The devices of working W lie at indices FirstDevice[W] up to FirstDevice[W+1]-1; for
            // example, FirstDevice values 4 and 7 give devices 4, 5 and 6.
            const std::size_t last = std::size_t(s.FirstDevice[size_t(W) + 1]) - 1;
            const std::uint8_t side = atBegin ? TFloodState::dBlocksFromBegin : TFloodState::dBlocksFromEnd;
            auto blocks = [&](std::size_t J) {
                return FromSource ? Blocks(s.Devices[J], NodeAt) : (s.DeviceFlags[J] & side) != 0;
            };
            if (atBegin) {
                if (s.DeviceOrder[first] != 0) {
                    s.Reached[size_t(W)] |= TFloodState::wReached;
                } else {
                    for (std::size_t j = first; j <= last; ++j) {
                        if (j == first)
                            s.PartReached[size_t(W)] = 1;
                        else
                            s.DevicePartOrder[j - 1] = 1;
                        if (blocks(j)) {
                            StopAt(j);
                            return -1;
                        }
                        s.DeviceOrder[j] = 1;
                    }
                    s.DevicePartOrder[last] = 1;
                }
            } else {
                s.DevicePartOrder[last] = 1;
                if (s.DeviceOrder[last] != 0) {
                    s.Reached[size_t(W)] |= TFloodState::wReached;
                } else {
                    // Counts down from last to first without taking the unsigned index below zero.
                    for (std::size_t j = last + 1; j-- > first;) {
                        s.DevicePartOrder[j] = 1;
                        if (blocks(j)) {
                            StopAt(j);
                            return -1;
                        }
                        s.DeviceOrder[j] = 1;
                    }
                    s.PartReached[size_t(W)] = 1;
                }
            }
        }
        // The same rule as on the objects: a working reached before goes no further.
        if (s.Reached[size_t(W)] & TFloodState::wReached)
            return -1;
        m_state->Reached[size_t(W)] |= TFloodState::wReached;
        // The index of the far node when the pipe reaches that end of the working, and -1
        // otherwise.
        if (atBegin)
            return (k.Flags & TPipeNet::fEndAtNode) ? k.End : -1;
        return (k.Flags & TPipeNet::fBeginAtNode) ? k.Begin : -1;
    }

    void PropagateNet(int W, int Far)
    {
        // First and At form the node adjacency: the workings at node N are At[First[N]] up to
        // At[First[N+1]-1].
        const auto& first = m_net->First;
        const auto& at = m_net->At;
        // Each working goes on the stack once at most.
        const auto& reached = m_state->Reached;
        auto& stack = m_state->Stack;
        stack.clear();
        // Reserved for every working plus the starting frame, so no push during the walk
        // reallocates.
        stack.reserve(m_state->Reached.size() + 1);
        stack.push_back({Far, W, first[size_t(Far)]});
        while (!stack.empty()) {
            TFloodState::TFrame& f = stack.back();
            if (f.Next >= first[size_t(f.Node) + 1]) {
                stack.pop_back();
                continue;
            }
            const int next = at[size_t(f.Next++)];
            // A working reached that carries no devices has nothing left to
            // mark: passed over without reading its entry in the table.
            if (next == f.From || reached[size_t(next)] == TFloodState::wReached)
                continue;
            const int further = EnterNet(next, nullptr, f.Node, false);
            if (further >= 0)
                stack.push_back({further, next, first[size_t(further)]});
        }
    }


    struct TFrame {
        TUzel* Node;
        TBranch* From;
        size_t Next;
    };
    const TDocumentChecks& c;
    std::vector<TDevice*>& m_tanks;
    std::unordered_set<const TDevice*> m_tankSet;
    // As deep as the network is long: blocks, not one array copied as it
    // grows and faulted in afresh on every run.
    std::deque<TFrame> m_stack;
    bool m_projected;
    const TPipeNet* m_net;
    TFloodState* m_state;
    const TBranchList& m_branches;
    const TUzelList& m_uzels;
};

void TDocumentChecks::CheckWaterSources(const TPipeNet* Net)
{
    // The results of an earlier run are dropped first.
    m_isolatedDeviceNumbers.clear();
    m_isolatedTanks.clear();

    const std::vector<TMineObject*>& branches = m_mine.Branches().Raw();
    const TInfoDeviceList& list = m_mine.DeviceLists(0);
    // Every device of the first device list starts unreached; the device 16 ahead is prefetched.
    for (std::size_t i = 0; i < list.Raw().size(); ++i) {
        if (i + 16 < list.Raw().size())
            PrefetchLine(list.Raw()[i + 16]);
        list.Raw()[i]->SetOrder(0);
    }

    std::vector<TDevice*> tanks;
    // The table's building gathered the devices of the fire pipes and what
    // blocks the water at each of them.
    TFloodState* state = Net ? &Scratch().Flood : nullptr;
    TFlood flood(*this, tanks, m_mine, Net, state);
    // On the objects, each working and every part of its first pipe, when that pipe is in use,
    // start at order 0.
    if (!state)
        for (std::size_t i = 0; i < branches.size(); ++i) {
            AskAheadOfBranch(branches, i);
            auto* w = static_cast<TBranch*>(branches[i]);
            TPipe* p = PipeAt(w, 0);
            w->SetOrder(0);
            if (p && PipeInUse(p)) {
                p->FirstPart()->SetOrder(0);
                for (TMineObject* d : p->Devices().Raw())
                    static_cast<TDevice*>(d)->PipePart()->SetOrder(0);
            }
        }

    const std::vector<TMineObject*>& devices = list.Raw();
    // Whether each device's pipe counts, read once: the pipes lie far apart.
    std::vector<std::uint8_t> inUse(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // The devices and what decides whether their pipe counts; not their
        // workings, which only the few sources need.
        if (i + 8 < devices.size())
            AskForObject(static_cast<const TDevice*>(devices[i + 8]));
        if (i + 4 < devices.size())
            AskForPipeState(static_cast<const TDevice*>(devices[i + 4])->Pipe());
        auto* d = static_cast<TDevice*>(devices[i]);
        // inUse is read again by the reporting loop below, so each device's pipe state is read
        // only once.
        inUse[i] = PipeInUse(d->Pipe());
        if (!inUse[i] || !IsWaterSource(d))
            continue;
        TBranch* w = d->Branch();
        // The flood starts at the working's begin node when the source stands at its pipe's begin,
        // and otherwise at the end node; a fire machine at position 1 on a pipe that begins at 0
        // starts from the end node.
        flood.Propagate(w, d->Position() != d->Pipe()->Begin() ? w->EndNode() : w->BeginNode());
    }
    // With a table, the array marks are copied onto the objects, so the reporting below and
    // fedFromAbove read the same orders in both modes.
    if (state)
        for (std::size_t i = 0; i < branches.size(); ++i) {
            AskAheadOfBranch(branches, i);
            if (i + 8 < branches.size())
                for (std::int32_t j = state->FirstDevice[i + 8]; j < state->FirstDevice[i + 9]; ++j)
                    PrefetchLine(state->Devices[std::size_t(j)]);
            if (i + 4 < branches.size())
                for (std::int32_t j = state->FirstDevice[i + 4]; j < state->FirstDevice[i + 5]; ++j)
                    PrefetchLine(state->Devices[std::size_t(j)]->PipePart());
            auto* w = static_cast<TBranch*>(branches[i]);
            // A working's order becomes its reached bit.
            w->SetOrder(state->Reached[i] & TFloodState::wReached);
            // A working whose pipe is not used gets only its own order here.
            if ((Net->Works[i].Flags & TPipeNet::fUses) == 0)
                continue;
            w->Pipes().begin()[0]->FirstPart()->SetOrder(state->PartReached[i]);
            for (std::int32_t j = state->FirstDevice[i]; j < state->FirstDevice[i + 1]; ++j) {
                TDevice* d = state->Devices[std::size_t(j)];
                d->SetOrder(state->DeviceOrder[std::size_t(j)]);
                d->PipePart()->SetOrder(state->DevicePartOrder[std::size_t(j)]);
            }
        }

    std::vector<TDevice*> isolated;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!inUse[i])
            continue;
        if (i + 8 < devices.size())
            AskForObject(static_cast<const TDevice*>(devices[i + 8]));
        auto* d = static_cast<TDevice*>(devices[i]);
        // Switched-off pumps are not reported.
        if (auto* pump = DeviceOfKind<TPump, dkPump>(d)) {
            if (pump->Off())
                continue;
            if (pump->Order() == 0) {
                m_messages.AddError(CheckText("насос %d изолирован от источников", d->Number()), d);
                isolated.push_back(d);
            } else {
                // The suction side is the part before the pump for direction 0, and the part after
                // it for direction 1, where the head points towards the begin node.
                const TPipePart* suction =
                    pump->Direction() == 0 ? pump->GetPartBefore() : pump->PipePart();
                // The pump itself was reached but its suction part was not, so it draws from an
                // area without sources.
                if (suction->Order() == 0) {
                    m_messages.AddError(CheckText("насос %d запитан из области без источников",
                                                  d->Number()),
                                        d);
                    isolated.push_back(d);
                }
            }
        } else if (auto* crane = DeviceOfKind<TCrane, dkCrane>(d)) {
            if (crane->ConsumptionOn() && crane->Order() == 0) {
                m_messages.AddError(CheckText("кран %d изолирован от источников", d->Number()), d);
                isolated.push_back(d);
            }
        }
    }
    if (!isolated.empty()) {
        std::stable_sort(isolated.begin(), isolated.end(), ByNumberThenBranch);
        QStringList numbers;
        numbers.reserve(qsizetype(isolated.size()));
        for (const TDevice* d : isolated)
            numbers << QString::number(d->Number());
        // The numbers are joined by commas in ascending order, for example 3,7,12.
        m_isolatedDeviceNumbers = numbers.join(QLatin1Char(','));
    }

    // A reservoir fed from above is not isolated.
    auto fedFromAbove = [](const TDevice* t) {
        const TBranch* w = t->Branch();
        const double z = ZOf(t);
        const bool fromBegin = w->BeginNode() && w->BeginNode()->GetZ() > z
                               && t->GetPartBefore()->Order() != 0;
        const bool fromEnd =
            w->EndNode() && w->EndNode()->GetZ() > z && t->PipePart()->Order() != 0;
        return fromBegin || fromEnd;
    };
    tanks.erase(std::remove_if(tanks.begin(), tanks.end(), fedFromAbove), tanks.end());
    std::stable_sort(tanks.begin(), tanks.end(), ByNumberThenBranch);
    // Warnings are added from the highest number down, while m_isolatedTanks keeps the ascending
    // order.
    for (size_t i = tanks.size(); i-- > 0;) {
        TDevice* t = tanks[i];
        m_messages.AddWarning(
            CheckText("обнаружен резервуар или БРС %d, изолированный от источника", t->Number()), t);
    }
    m_isolatedTanks.reserve(tanks.size());
    for (TDevice* t : tanks)
        m_isolatedTanks.push_back(t->WeakRef());
}

// Only references that still resolve to a device are returned; the rest are skipped.
std::vector<TDevice*> TDocumentChecks::IsolatedTanks() const
{
    std::vector<TDevice*> out;
    for (const TMineObjectRef& r : m_isolatedTanks)
        if (auto* d = r.As<TDevice>())
            out.push_back(d);
    return out;
}
