/*
 * Result rows pair a water pipe section with its working and bounding devices, and a list owns and
 * deletes those rows. Deleting a row zeroes its section's flow, so clearing the list also clears
 * the flows held in the sections.
 */
#include "model/results/HydroUnit.h"

#include "model/mine/MineErrors.h"
#include "model/mine/Pipe.h"

THydroBranch::THydroBranch(TWaterPipePart* Part, TBranch* Branch, TDevice* StartDevice,
                           TDevice* EndDevice)
    : m_part(Part), m_branch(Branch), m_startDevice(StartDevice), m_endDevice(EndDevice)
{
}

THydroBranch::~THydroBranch()
{
    if (m_part)
        m_part->SetQ(0);
}

THydroBranchList::~THydroBranchList() { Clear(); }

int THydroBranchList::Add(THydroBranch* Row)
{
    m_items.push_back(Row);
    return Count() - 1;
}

THydroBranch* THydroBranchList::GetItem(int Index) const
{
    // Any index outside 0..Count()-1 throws EListError rather than reading past the vector.
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_items[std::size_t(Index)];
}

void THydroBranchList::Clear()
{
    // Each row is taken out of the vector before it is deleted, working from the back.
    while (!m_items.empty()) {
        THydroBranch* row = m_items.back();
        m_items.pop_back();
        delete row;
    }
}

int IndexOfHydroBranch(const THydroBranchList& List, const TBranch* Branch)
{
    for (int i = 0; i < List.Count(); ++i)
        if (List.GetItem(i)->Branch() == Branch)
            return i;
    return -1;
}
