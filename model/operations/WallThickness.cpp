/*
 * Groups the workings that have a laid fire-fighting pipe by that pipe's diameter and wall. Each
 * group's new pair is then written to all its pipes, but only after every new pair passes the
 * check.
 */
#include "model/operations/WallThickness.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"

#include <cstdint>
#include <unordered_map>

TWallGroups BuildWallGroups(TMine& Mine)
{
    TWallGroups groups;
    // A dozen groups over a hundred thousand workings: look the pair up.
    std::unordered_map<std::uint64_t, std::size_t> byPair;
    for (TMineObject* o : Mine.Branches()) {
        auto* working = static_cast<TBranch*>(o);
        const TWaterPipe* fire = working->Pipes().Water(pkFire);
        if (!fire || !fire->Present())
            continue;
        // The diameter goes in the high 32 bits and the wall in the low: 150 mm and 5 mm give (150
        // << 32) | 5. The uint32 casts keep a negative wall out of the diameter bits.
        const std::uint64_t key =
            (std::uint64_t(std::uint32_t(fire->Diameter())) << 32) | std::uint32_t(fire->Wall());
        // try_emplace stores the next group index only for a new pair, so a repeated pair joins
        // its first group.
        auto [it, added] = byPair.try_emplace(key, groups.size());
        if (added) {
            TWallGroup group;
            group.Diameter = group.NewDiameter = fire->Diameter();
            group.Wall = group.NewWall = fire->Wall();
            group.Workings = std::make_unique<TInfoBranchList>(&Mine);
            groups.push_back(std::move(group));
        }
        groups[it->second].Workings->Add(working);
    }
    return groups;
}

int FindBadWallGroup(const TWallGroups& Groups)
{
    // A diameter of 150 with a new wall of 75 is refused, since 150 >= 150.
    for (std::size_t i = 0; i < Groups.size(); ++i)
        // In 64 bits: a typed wall near the int limit must not wrap round.
        if (2 * std::int64_t(Groups[i].NewWall) >= std::int64_t(Groups[i].NewDiameter))
            return int(i);
    return -1;
}

int ApplyWallGroups(const TWallGroups& Groups)
{
    // The check comes before any write, so a bad group leaves every pipe unchanged.
    if (const int bad = FindBadWallGroup(Groups); bad >= 0)
        return bad;
    for (const TWallGroup& group : Groups)
        for (TMineObject* o : *group.Workings) {
            TWaterPipe* fire = static_cast<TBranch*>(o)->Pipes().Water(pkFire);
            fire->SetWall(group.NewWall);
            fire->SetDiameter(group.NewDiameter);
        }
    return -1;
}
