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



inline double ZOf(const TDevice* D)
{
    return D->Branch()->PointAt(D->Position()).Z;
}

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
    if (!Node || Node->BranchCount() == 1)
        return true;
    const int index = D->Pipe()->IndexInBranch();
    for (TMineObject* o : Node->Branches().Raw()) {
        auto* b = static_cast<TBranch*>(o);
        if (b == D->Branch())
            continue;
        TPipe* p = PipeAt(b, index);
        if (p && PipeCounts(p, UseProjectedPipes)
            && ((b->BeginNode() == Node && p->Begin() == 0) || (b->EndNode() == Node && p->End() == 1)))
            return false;
    }
    return true;
}

bool TDocumentChecks::IsWaterSource(const TDevice* D) const
{
    const TPipe* p = D->Pipe();
    if (!PipeInUse(p))
        return false;
    const TBranch* w = D->Branch();
    const double pos = D->Position();
    const TUzel* begin = w->BeginNode();
    const TUzel* end = w->EndNode();
    switch (D->GetKind()) {
    case dkPump:
        if (static_cast<const TPump*>(D)->Off())
            return false;
        [[fallthrough]];
    case dkFireMachine:
        return (pos == 0 && begin && begin->Surface()) || (pos == 1 && end && end->Surface());
    case dkJetBreakTank: {
        const bool projected = m_options.UseProjectedPipes;
        if (pos == p->Begin() && (p->Begin() > 0 || NoPipeContinues(begin, D, projected)))
            return true;
        return pos == p->End() && (p->End() < 1 || NoPipeContinues(end, D, projected));
    }
    default: return false;
    }
}

// The network as the flood sees it, in arrays. A big mine's objects are
// spread over gigabytes, and a flood that follows their pointers from node
// to working waits for memory at every step. The workings without devices
// on their fire pipe live here alone while the flood runs (what it reaches
// goes onto their objects afterwards, in list order); those with devices
// keep their state on their objects.
struct TFloodNet {
    enum : std::uint8_t { fUsed = 1, fBeginAtNode = 2, fEndAtNode = 4, fDevices = 8 };
    struct TWork {
        std::int32_t Begin; // node indexes, -1 when not linked
        std::int32_t End;
        std::uint8_t Flags;
    };
    std::vector<TWork> Works;
    std::vector<std::uint8_t> Reached; // the working's Order
    std::vector<std::uint8_t> PartReached; // its first part's Order
    std::vector<std::int32_t> First; // per node into At, and one more
    std::vector<std::int32_t> At; // each node's workings, in its order

    // The nodes' lists of workings; false when a working there is not in
    // the mine's list.
    bool Link(const TMine& Mine)
    {
        const TBranchList& list = Mine.Branches();
        const std::vector<TMineObject*>& nodes = Mine.Uzels().Raw();
        Works.assign(list.Raw().size(), TWork{-1, -1, 0});
        First.assign(nodes.size() + 1, 0);
        std::size_t total = 0;
        for (const TMineObject* o : nodes)
            total += size_t(static_cast<const TUzel*>(o)->BranchCount());
        At.clear();
        At.reserve(total);
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            const auto* u = static_cast<const TUzel*>(nodes[j]);
            First[j] = std::int32_t(At.size());
            for (const TMineObject* o : u->Branches().Raw()) {
                const int i = list.IndexOf(o);
                if (i < 0)
                    return false;
                At.push_back(i);
                const auto* b = static_cast<const TBranch*>(o);
                if (b->BeginNode() == u)
                    Works[size_t(i)].Begin = std::int32_t(j);
                if (b->EndNode() == u)
                    Works[size_t(i)].End = std::int32_t(j);
            }
        }
        First[nodes.size()] = std::int32_t(At.size());
        Reached.assign(Works.size(), 0);
        PartReached.assign(Works.size(), 0);
        return true;
    }
};

class TFlood {
public:
    TFlood(const TDocumentChecks& Checks, std::vector<TDevice*>& Tanks, const TMine& Mine, TFloodNet* Net)
        : c(Checks), m_tanks(Tanks), m_projected(Checks.Options().UseProjectedPipes), m_net(Net),
          m_branches(Mine.Branches()), m_nodes(Mine.Uzels().Raw())
    {
    }

    bool Uses(const TPipe* P) const { return PipeCounts(P, m_projected); }

    // Water arriving at the device from the side of Node.
    bool Blocks(const TDevice* D, const TUzel* Node) const
    {
        const TBranch* w = D->Branch();
        switch (D->GetKind()) {
        case dkPump:
        case dkReducer: {
            const bool off = D->GetKind() == dkPump ? static_cast<const TPump*>(D)->Off()
                                                     : static_cast<const TReducer*>(D)->Off();
            if (off)
                return false;
            const int dir = D->GetKind() == dkPump ? static_cast<const TPump*>(D)->Direction()
                                                    : static_cast<const TReducer*>(D)->Direction();
            return (Node == w->BeginNode() && dir == 1) || (Node == w->EndNode() && dir == 0);
        }
        case dkGate: return static_cast<const TGate*>(D)->Closed();
        case dkJetBreakTank:
            if (c.IsWaterSource(D))
                return false;
            return !(Node && Node->GetZ() > ZOf(D));
        default: return false;
        }
    }

    // The flood stops at a blocking device. A reservoir met from both sides
    // is listed once.
    void Stop(TDevice* D)
    {
        if (D->GetKind() == dkJetBreakTank && m_tankSet.insert(D).second)
            m_tanks.push_back(D);
        D->SetOrder(2);
    }

    // The flood enters working W at Node: the parts and devices it reaches
    // on the way; the far node from which it goes on, or null.
    TUzel* Enter(TBranch* W, TUzel* Node, bool FromSource)
    {
        TPipe* p = PipeAt(W, 0);
        if (!p || !Uses(p)) {
            W->SetOrder(1);
            return nullptr;
        }
        const int n = p->Devices().Count();
        const bool atBegin = Node == W->BeginNode();
        if (atBegin) {
            if (!FromSource && p->Begin() != 0)
                return nullptr;
            p->FirstPart()->SetOrder(1);
            if (n > 0) {
                if (DeviceAt(p, 0)->Order() != 0) {
                    W->SetOrder(1);
                } else {
                    for (int i = 0; i < n; ++i) {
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
        if (W->Order() != 0)
            return nullptr;
        W->SetOrder(1);
        if (atBegin)
            return p->End() == 1 ? W->EndNode() : nullptr;
        return p->Begin() == 0 ? W->BeginNode() : nullptr;
    }

    // Depth first from the source's working, in the order a recursion over
    // each far node's workings would take, on a stack of our own.
    void Propagate(TBranch* W, TUzel* Node)
    {
        TUzel* farNode = Enter(W, Node, true);
        if (!farNode)
            return;
        if (m_net) {
            const int w = m_branches.IndexOf(W);
            PropagateNet(w, FarIndex(w, farNode));
            return;
        }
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
    // The index of the far node that Enter returned for working W.
    int FarIndex(int W, const TUzel* Far) const
    {
        const TFloodNet::TWork& k = m_net->Works[size_t(W)];
        return Far == static_cast<const TBranch*>(m_branches.Raw()[size_t(W)])->EndNode() ? k.End : k.Begin;
    }

    // Enter on the arrays, from node Node, not from a source.
    int EnterNet(int W, int Node)
    {
        const TFloodNet::TWork& k = m_net->Works[size_t(W)];
        if (k.Flags & TFloodNet::fDevices) {
            auto* b = static_cast<TBranch*>(m_branches.Raw()[size_t(W)]);
            TUzel* far = Enter(b, static_cast<TUzel*>(m_nodes[size_t(Node)]), false);
            return far ? FarIndex(W, far) : -1;
        }
        if (!(k.Flags & TFloodNet::fUsed)) {
            m_net->Reached[size_t(W)] = 1;
            return -1;
        }
        const bool atBegin = Node == k.Begin;
        if (!(k.Flags & (atBegin ? TFloodNet::fBeginAtNode : TFloodNet::fEndAtNode)))
            return -1;
        m_net->PartReached[size_t(W)] = 1;
        if (m_net->Reached[size_t(W)])
            return -1;
        m_net->Reached[size_t(W)] = 1;
        if (atBegin)
            return (k.Flags & TFloodNet::fEndAtNode) ? k.End : -1;
        return (k.Flags & TFloodNet::fBeginAtNode) ? k.Begin : -1;
    }

    void PropagateNet(int W, int Far)
    {
        const std::vector<std::int32_t>& first = m_net->First;
        const std::vector<std::int32_t>& at = m_net->At;
        // Each working goes on the stack once at most.
        m_netStack.clear();
        m_netStack.reserve(m_net->Works.size() + 1);
        m_netStack.push_back({Far, W, first[size_t(Far)]});
        while (!m_netStack.empty()) {
            TNetFrame& f = m_netStack.back();
            if (f.Next >= first[size_t(f.Node) + 1]) {
                m_netStack.pop_back();
                continue;
            }
            const int next = at[size_t(f.Next++)];
            if (next == f.From)
                continue;
            const int further = EnterNet(next, f.Node);
            if (further >= 0)
                m_netStack.push_back({further, next, first[size_t(further)]});
        }
    }

    struct TNetFrame {
        std::int32_t Node;
        std::int32_t From;
        std::int32_t Next;
    };
    std::vector<TNetFrame> m_netStack;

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
    TFloodNet* m_net;
    const TBranchList& m_branches;
    const std::vector<TMineObject*>& m_nodes;
};

void TDocumentChecks::CheckWaterSources()
{
    m_isolatedDeviceNumbers.clear();
    m_isolatedTanks.clear();

    const std::vector<TMineObject*>& branches = m_mine.Branches().Raw();
    auto reset = [&](TBranch* W, TPipe* P, bool Used) {
        W->SetOrder(0);
        if (Used) {
            P->FirstPart()->SetOrder(0);
            for (TMineObject* d : P->Devices().Raw())
                static_cast<TDevice*>(d)->PipePart()->SetOrder(0);
        }
    };
    TFloodNet net;
    bool onNet = net.Link(m_mine);
    for (std::size_t i = 0; onNet && i < branches.size(); ++i) {
        AskAheadOfBranch(branches, i);
        auto* w = static_cast<TBranch*>(branches[i]);
        TPipe* p = PipeAt(w, 0);
        const bool used = p && PipeInUse(p);
        TFloodNet::TWork& k = net.Works[i];
        if ((w->BeginNode() && k.Begin < 0) || (w->EndNode() && k.End < 0)) {
            onNet = false; // a working its nodes do not list: on the objects
            break;
        }
        if (used && DeviceCount(p) > 0) {
            k.Flags = TFloodNet::fDevices;
            reset(w, p, used);
        } else if (used) {
            k.Flags = TFloodNet::fUsed | (p->Begin() == 0 ? TFloodNet::fBeginAtNode : 0) |
                      (p->End() == 1 ? TFloodNet::fEndAtNode : 0);
        }
    }
    if (!onNet)
        for (std::size_t i = 0; i < branches.size(); ++i) {
            AskAheadOfBranch(branches, i);
            auto* w = static_cast<TBranch*>(branches[i]);
            TPipe* p = PipeAt(w, 0);
            reset(w, p, p && PipeInUse(p));
        }
    const TInfoDeviceList& list = m_mine.DeviceLists(0);
    for (TMineObject* o : list)
        o->SetOrder(0);

    const std::vector<TMineObject*>& devices = list.Raw();
    std::vector<TDevice*> tanks;
    TFlood flood(*this, tanks, m_mine, onNet ? &net : nullptr);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        AskAheadOfDevice(devices, i);
        auto* d = static_cast<TDevice*>(devices[i]);
        if (!IsWaterSource(d))
            continue;
        TBranch* w = d->Branch();
        flood.Propagate(w, d->Position() != d->Pipe()->Begin() ? w->EndNode() : w->BeginNode());
    }
    if (onNet)
        for (std::size_t i = 0; i < branches.size(); ++i) {
            const TFloodNet::TWork& k = net.Works[i];
            if (k.Flags & TFloodNet::fDevices)
                continue;
            AskAheadOfBranch(branches, i);
            auto* w = static_cast<TBranch*>(branches[i]);
            w->SetOrder(net.Reached[i]);
            if (k.Flags & TFloodNet::fUsed)
                w->Pipes().begin()[0]->FirstPart()->SetOrder(net.PartReached[i]);
        }

    std::vector<TDevice*> isolated;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        AskAheadOfDevice(devices, i);
        auto* d = static_cast<TDevice*>(devices[i]);
        if (!PipeInUse(d->Pipe()))
            continue;
        if (auto* pump = dynamic_cast<TPump*>(d)) {
            if (pump->Off())
                continue;
            if (pump->Order() == 0) {
                m_messages.AddError(CheckText("насос %d изолирован от источников", d->Number()), d);
                isolated.push_back(d);
            } else {
                const TPipePart* suction =
                    pump->Direction() == 0 ? pump->GetPartBefore() : pump->PipePart();
                if (suction->Order() == 0) {
                    m_messages.AddError(CheckText("насос %d запитан из области без источников",
                                                  d->Number()),
                                        d);
                    isolated.push_back(d);
                }
            }
        } else if (auto* crane = dynamic_cast<TCrane*>(d)) {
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
    for (size_t i = tanks.size(); i-- > 0;) {
        TDevice* t = tanks[i];
        m_messages.AddWarning(
            CheckText("обнаружен резервуар или БРС %d, изолированный от источника", t->Number()), t);
    }
    m_isolatedTanks.reserve(tanks.size());
    for (TDevice* t : tanks)
        m_isolatedTanks.push_back(t->WeakRef());
}

std::vector<TDevice*> TDocumentChecks::IsolatedTanks() const
{
    std::vector<TDevice*> out;
    for (const TMineObjectRef& r : m_isolatedTanks)
        if (auto* d = r.As<TDevice>())
            out.push_back(d);
    return out;
}
