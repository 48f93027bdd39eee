/*
 * Keeps one drawing colour per pipe diameter and counts the pipes registered under each diameter
 * as laid or not laid. Register and Unregister add and take away a pipe's count, with the pipe's
 * m_colorCounted flag telling Unregister whether there is anything to take. PresenceChanged moves
 * a count from one side to the other. When the last pipe of a diameter goes, its colour moves to
 * m_spare, where ColorOf and the next Register find it again. A rebuild runs BeginRebuild, then
 * RebuildBranch for each working, then EndRebuild, and RebuildFromPipes runs all three over the
 * mine's workings; the controller owns the entries, which m_items and m_byDiameter both point to.
 */
#include "model/mine/DiamColors.h"

#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/WalkPrefetch.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Maps the no-colour value to white and leaves every other colour as it is.
TColor Visible(TColor C) { return C == NoColorValue ? 0xFFFFFF : C; }

} // namespace

void TDiamColor::SetColor(TColor Value)
{
    // The comparison is made after the mapping, so setting the no-colour value on a white entry
    // does nothing.
    Value = Visible(Value);
    if (Value == m_color)
        return;
    m_color = Value;
    // Only the first three pipes of each working are looked at, or fewer when the working has
    // fewer; pipes of another diameter keep their colour.
    for (TMineObject* o : m_mine->Branches()) {
        const TPipeList& pipes = static_cast<TBranch*>(o)->Pipes();
        for (int i = 0; i < 3 && i < pipes.Count(); ++i)
            if (pipes[i]->Diameter() == m_diameter)
                pipes[i]->SetColor(m_color);
    }
    m_mine->SetModified(true, 0);
}

TDiamColorController::TDiamColorController(TMine* Mine) : m_mine(Mine), m_random(RandomInt) {}

TDiamColorController::~TDiamColorController() { Clear(); }

void TDiamColorController::SetRandomSource(TRandomSource Source)
{
    // An empty function falls back to RandomInt, so m_random stays callable.
    m_random = Source ? std::move(Source) : TRandomSource(RandomInt);
}

TColor TDiamColorController::RandomColor()
{
    // Each channel is drawn with range 255, so it lies in 0..254 by the source's contract; the
    // draws run red, green, blue, which is the order a test source sees its calls in.
    const int r = m_random(255);
    const int g = m_random(255);
    const int b = m_random(255);
    return RGBColor(r, g, b);
}

void TDiamColorController::Clear()
{
    for (TDiamColor* c : m_items)
        delete c;
    m_items.clear();
    m_byDiameter.clear();
    m_spare.clear();
}

TColor TDiamColorController::Register(TPipe* Pipe, bool KeepColor)
{
    const bool laid = PipeExists(Pipe);
    // Marks the pipe so that Unregister takes its count away; Register itself does not test the
    // flag.
    Pipe->m_colorCounted = true;
    if (TDiamColor* c = Find(Pipe->Diameter())) {
        // Laid pipes go to the present count and the others to the absent count; an existing entry
        // keeps its colour whatever the pipe's own colour is.
        ++(laid ? c->m_presentCount : c->m_absentCount);
        return c->m_color;
    }
    auto* c = new TDiamColor;
    c->m_diameter = Pipe->Diameter();
    c->m_mine = m_mine;
    (laid ? c->m_presentCount : c->m_absentCount) = 1;
    if (KeepColor) {
        c->m_color = Visible(Pipe->Color());
    } else {
        // A diameter that other pipes already show keeps their colour.
        auto spare = m_spare.find(c->m_diameter);
        // Without a spare the diameter gets a random colour.
        c->m_color = spare != m_spare.end() ? spare->second : RandomColor();
    }
    // Any spare is now held by the entry; Unregister puts the colour back into the spares when the
    // last pipe goes.
    m_spare.erase(c->m_diameter);
    m_items.push_back(c);
    m_byDiameter.emplace(c->m_diameter, c);
    return c->m_color;
}

int TDiamColorController::Unregister(TPipe* Pipe)
{
    if (!Pipe->m_colorCounted)
        return 0;
    Pipe->m_colorCounted = false;
    TDiamColor* c = Find(Pipe->Diameter());
    if (!c)
        return 0;
    // The side is chosen by the pipe's laid state now, which is the side it was counted on as long
    // as every change of that state went through PresenceChanged.
    int& count = PipeExists(Pipe) ? c->m_presentCount : c->m_absentCount;
    if (count > 0)
        --count;
    const int total = c->m_presentCount + c->m_absentCount;
    if (total == 0) {
        // Drainage and air pipes of the diameter keep showing its colour.
        m_spare[c->m_diameter] = c->m_color;
        m_byDiameter.erase(c->m_diameter);
        // The entry is found by pointer because Sort may have moved it; the other entries keep
        // their order.
        m_items.erase(std::find(m_items.begin(), m_items.end(), c));
        delete c;
    }
    return total;
}

int TDiamColorController::PresenceChanged(TWaterPipe* Pipe)
{
    TDiamColor* c = Find(Pipe->Diameter());
    if (!c)
        return 0;
    // Present() is read after the change. Becoming laid moves one count from absent to present, so
    // present 2 and absent 1 become 3 and 0.
    if (Pipe->Present()) {
        if (c->m_absentCount > 0)
            --c->m_absentCount;
        ++c->m_presentCount;
    } else {
        if (c->m_presentCount > 0)
            --c->m_presentCount;
        ++c->m_absentCount;
    }
    return c->m_presentCount + c->m_absentCount;
}

TColor TDiamColorController::ColorOf(int Diameter)
{
    if (const TDiamColor* c = Find(Diameter))
        return c->m_color;
    // try_emplace adds the diameter only when it has no spare yet. The random colour is stored
    // there, so later calls and a later Register of the diameter get the same colour.
    auto [it, added] = m_spare.try_emplace(Diameter, 0);
    if (added)
        it->second = RandomColor();
    return it->second;
}

// Diameters that only drainage or air pipes have keep the colour of the
// first such pipe for new pipes of that diameter: the first drainage or air
// pipe of each diameter is noted, and those of diameters that no fire pipe
// has go to the spares at the end, in the order met.
struct TDiamColorController::TRebuild {
    // Each noted diameter with the colour of its first pipe, in the order met.
    std::vector<std::pair<int, TColor>> firsts;
    std::unordered_set<int> noted;
    // The previous noted diameter, carried across workings; it only means something once anyNoted
    // is set.
    int lastNoted = 0;
    bool anyNoted = false;
};

void TDiamColorController::BeginRebuild()
{
    // The old entries and spares go first. RebuildBranch dereferences m_rebuild, so it must only
    // be called between this and EndRebuild.
    Clear();
    m_rebuild = std::make_unique<TRebuild>();
}

void TDiamColorController::RebuildBranch(const TBranch& Branch)
{
    TRebuild& r = *m_rebuild;
    const TPipeList& pipes = Branch.Pipes();
    const int n = std::min(pipes.Count(), 3);
    // Pipe 0 is counted with its own colour; pipes 1 and 2 are only noted.
    if (n > 0)
        Register(pipes[0], true);
    for (int k = 1; k < n; ++k) {
        const TPipe* p = pipes[k];
        const int d = p->Diameter();
        // A repeat of the previous diameter is skipped without a set lookup. That diameter is
        // already in noted, so the result is the same: diameters 100, 100, 150 note 100 and 150
        // once each.
        if (r.anyNoted && d == r.lastNoted)
            continue;
        if (r.noted.insert(d).second)
            r.firsts.emplace_back(d, Visible(p->Color()));
        r.lastNoted = d;
        r.anyNoted = true;
    }
}

void TDiamColorController::EndRebuild()
{
    // Only diameters that no counted pipe has get a spare.
    for (const auto& [d, color] : m_rebuild->firsts)
        if (!Find(d))
            m_spare.try_emplace(d, color);
    // Frees the notes, so another rebuild needs BeginRebuild again.
    m_rebuild.reset();
}

void TDiamColorController::RebuildFromPipes()
{
    BeginRebuild();
    const std::vector<TMineObject*>& branches = m_mine->Branches().Raw();
    const std::size_t count = branches.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The walk goes working, pipe list, its items, the pipes: each a
        // load from memory the one before names. Asking for them some
        // workings ahead lets those loads overlap.
        if (i + 16 < count)
            PrefetchLine(branches[i + 16]);
        if (i + 8 < count)
            PrefetchLine(&static_cast<const TBranch*>(branches[i + 8])->Pipes());
        if (i + 4 < count) {
            const TPipeList& ahead = static_cast<const TBranch*>(branches[i + 4])->Pipes();
            if (ahead.Count() > 0)
                PrefetchLine(*ahead.begin());
        }
        RebuildBranch(*static_cast<const TBranch*>(branches[i]));
    }
    EndRebuild();
}

void TDiamColorController::Sort()
{
    // Only the order of m_items changes, so the indexes of Item and IndexOfDiameter differ before
    // and after; the map is untouched.
    std::stable_sort(m_items.begin(), m_items.end(), [](const TDiamColor* a, const TDiamColor* b) {
        return a->m_diameter < b->m_diameter;
    });
}

void TDiamColorController::GetItem(int Index, int& Diameter, bool PresentOnly, TColor& Color,
                                   int& Count) const
{
    // Item uses at(), so an Index outside 0..Count()-1 throws std::out_of_range.
    const TDiamColor& c = Item(Index);
    Diameter = c.m_diameter;
    Color = c.m_color;
    Count = PresentOnly ? c.m_presentCount : c.m_presentCount + c.m_absentCount;
}

TDiamColor* TDiamColorController::Find(int Diameter) const
{
    auto it = m_byDiameter.find(Diameter);
    return it == m_byDiameter.end() ? nullptr : it->second;
}

int TDiamColorController::IndexOfDiameter(int Diameter) const
{
    // Linear over m_items, so the index follows the current order, such as the one Sort leaves.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_diameter == Diameter)
            return int(i);
    return -1;
}

bool TDiamColorController::SetDiameterColor(int Diameter, TColor Color)
{
    TDiamColor* c = Find(Diameter);
    if (!c)
        return false;
    // Repaints the matching pipes and marks the mine modified, unless the colour is unchanged.
    c->SetColor(Color);
    return true;
}
