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

class TFlood {
public:
    TFlood(const TDocumentChecks& Checks, std::vector<TDevice*>& Tanks)
        : c(Checks), m_tanks(Tanks), m_projected(Checks.Options().UseProjectedPipes)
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
    struct TFrame {
        TUzel* Node;
        TBranch* From;
        size_t Next;
    };
    const TDocumentChecks& c;
    std::vector<TDevice*>& m_tanks;
    std::unordered_set<const TDevice*> m_tankSet;
    std::vector<TFrame> m_stack;
    bool m_projected;
};

void TDocumentChecks::CheckWaterSources()
{
    m_isolatedDeviceNumbers.clear();
    m_isolatedTanks.clear();

    for (TMineObject* o : m_mine.Branches()) {
        auto* w = static_cast<TBranch*>(o);
        w->SetOrder(0);
        TPipe* p = PipeAt(w, 0);
        if (p && PipeInUse(p)) {
            p->FirstPart()->SetOrder(0);
            for (TMineObject* d : p->Devices().Raw())
                static_cast<TDevice*>(d)->PipePart()->SetOrder(0);
        }
    }
    const TInfoDeviceList& list = m_mine.DeviceLists(0);
    for (TMineObject* o : list)
        o->SetOrder(0);

    std::vector<TDevice*> tanks;
    TFlood flood(*this, tanks);
    for (TMineObject* o : list) {
        auto* d = static_cast<TDevice*>(o);
        if (!IsWaterSource(d))
            continue;
        TBranch* w = d->Branch();
        flood.Propagate(w, d->Position() != d->Pipe()->Begin() ? w->EndNode() : w->BeginNode());
    }

    std::vector<TDevice*> isolated;
    for (TMineObject* o : list) {
        auto* d = static_cast<TDevice*>(o);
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
    for (size_t i = tanks.size(); i-- > 0;) {
        TDevice* t = tanks[i];
        const TBranch* w = t->Branch();
        const double z = ZOf(t);
        const bool fromBegin = w->BeginNode() && w->BeginNode()->GetZ() > z
                               && t->GetPartBefore()->Order() != 0;
        const bool fromEnd =
            w->EndNode() && w->EndNode()->GetZ() > z && t->PipePart()->Order() != 0;
        if (fromBegin || fromEnd)
            tanks.erase(tanks.begin() + std::ptrdiff_t(i));
    }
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
