#pragma once
// Rows of a document's hydraulic results: one water pipe section with its
// working and the devices that bound it. No solver fills them here; the
// result values live in the section itself.
#include <vector>

class TBranch;
class TDevice;
class TWaterPipePart;

class THydroBranch {
public:
    THydroBranch(TWaterPipePart* Part, TBranch* Branch, TDevice* StartDevice = nullptr,
                 TDevice* EndDevice = nullptr);
    // A discarded row takes its section's flow with it.
    ~THydroBranch();
    THydroBranch(const THydroBranch&) = delete;
    THydroBranch& operator=(const THydroBranch&) = delete;

    TWaterPipePart* Part() const { return m_part; }
    TBranch* Branch() const { return m_branch; }
    // Null where the section starts or ends at a node.
    TDevice* StartDevice() const { return m_startDevice; }
    TDevice* EndDevice() const { return m_endDevice; }

private:
    TWaterPipePart* m_part = nullptr;
    TBranch* m_branch = nullptr;
    TDevice* m_startDevice = nullptr;
    TDevice* m_endDevice = nullptr;
};

// Owns its rows.
class THydroBranchList {
public:
    THydroBranchList() = default;
    ~THydroBranchList();
    THydroBranchList(const THydroBranchList&) = delete;
    THydroBranchList& operator=(const THydroBranchList&) = delete;

    int Count() const { return int(m_items.size()); }
    int Add(THydroBranch* Row);
    // Throws EListError outside 0..Count()-1.
    THydroBranch* GetItem(int Index) const;
    void Clear();

private:
    std::vector<THydroBranch*> m_items;
};

// Index of the first row of the working; -1 when none.
int IndexOfHydroBranch(const THydroBranchList& List, const TBranch* Branch);
