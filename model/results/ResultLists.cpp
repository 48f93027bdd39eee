/*
 * Holds the document's result lists. Each setter replaces its list wholesale and frees the
 * previous one, and Clear frees all three and empties the messages before it calls OnCleared.
 */
#include "model/results/ResultLists.h"

#include "model/mine/Device.h"
#include "model/results/HydroUnit.h"

TResultLists::TResultLists() = default;
TResultLists::~TResultLists() = default;

void TResultLists::SetHydroBranches(std::unique_ptr<THydroBranchList> List)
{
    m_hydroBranches = std::move(List);
}

void TResultLists::SetWashers(std::unique_ptr<TInfoDeviceList> List)
{
    m_washers = std::move(List);
}

void TResultLists::SetLowers(std::unique_ptr<TInfoDeviceList> List)
{
    m_lowers = std::move(List);
}

void TResultLists::Clear()
{
    m_hydroBranches.reset();
    m_washers.reset();
    m_lowers.reset();
    m_analysis.clear();
    if (OnCleared)
        OnCleared();
}
