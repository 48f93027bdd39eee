#pragma once
// Splitting a working into consecutive pieces at up to ten new nodes along
// it: the plan (numbers and positions of the new nodes, numbers and ends of
// the pieces), which a dialog edits, and the building of the new objects
// from it.
#include "model/base/Utils.h"

#include <cstdint>
#include <functional>
#include <vector>

class TBranch;
enum class TBranchField : std::uint8_t;
class TMine;
class TUzel;

inline constexpr int MaxBreakUzels = 10;

// How the new nodes and pieces are numbered.
enum class TBreakNumbering {
    FromMax, // "с максимального": after the largest number of the mine
    Free, // "свободные": the first free numbers
};

// A planned split node. Position is the fraction of the working from its
// begin node, strictly between 0 and 1 when valid.
struct TBreakUzel {
    TBranch* Branch = nullptr;
    int Number = 0;
    double Position = 0;

    // Interpolated between the working's end nodes.
    TVector3 Point() const;
    double X() const { return Point().X; }
    double Y() const { return Point().Y; }
    double Z() const { return Point().Z; }
    // The model node, with its plan point and its schema point.
    TUzel* CreateUzel() const;
};

// A planned piece: its number and the numbers of its end nodes.
struct TBreakBranch {
    TBranch* Branch = nullptr;
    int Number = 0;
    int BeginNumber = 0;
    int EndNumber = 0;
};

using TBreakUzelList = std::vector<TBreakUzel>;
using TBreakBranchList = std::vector<TBreakBranch>;

// The largest node and working numbers of a mine, plus one; the devices'
// numbers do not count. Taken once per dialog.
struct TBreakNumberBase {
    int NextUzel = 1;
    int NextBranch = 1;
};
TBreakNumberBase BreakNumberBase(const TMine& Mine);

// What the positions of a plan allow.
enum class TBreakCheck {
    Ok,
    AtEnd, // a split node at 0 or 1
    Coinciding // two neighbouring split nodes at one position
};

// A planned number that may not be given: the grid (node or piece), the
// index in Uzels() or Branches() and the message that names the number.
struct TBreakNumberRefusal {
    bool Uzel = true;
    int Index = -1;
    QString Message;
    explicit operator bool() const { return Index >= 0; }
};

class TBranchSplitPlan {
public:
    TBranchSplitPlan() = default;
    // The working must have both end nodes.
    TBranchSplitPlan(TBranch* Branch, int Count, TBreakNumbering UzelNumbering,
                     TBreakNumbering BranchNumbering, const TBreakNumberBase& Base);

    TBranch* Branch() const { return m_branch; }
    int Count() const { return int(m_uzels.size()); }
    const TBreakUzelList& Uzels() const { return m_uzels; }
    const TBreakBranchList& Branches() const { return m_branches; }

    // The piece I runs over [Start(I), Finish(I)] of the working.
    double Start(int I) const;
    double Finish(int I) const;
    double Length(int I) const;

    // The range a split node may be dragged over: its neighbours, or the
    // working's ends.
    double LowerBound(int I) const;
    double UpperBound(int I) const;
    // Held within the bounds.
    void SetPosition(int I, double Position);
    // The pieces that end at the node follow its new number.
    void SetUzelNumber(int I, int Number);
    void SetBranchNumber(int I, int Number);

    TBreakCheck Check() const;
    // The first new node number below 1, already a node's or planned twice,
    // then the same for the new pieces' numbers among the workings (piece 0
    // keeps the old one); none when every number may be given. A device's
    // number is not refused: the numbering check reports it.
    TBreakNumberRefusal CheckNumbers() const;

private:
    TBranch* m_branch = nullptr;
    TBreakUzelList m_uzels;
    TBreakBranchList m_branches;
};

// The text of both position refusals.
QString BreakPositionsMessage();

// A piece takes this stored field from the working it is cut from.
bool PieceInherits(TBranchField Field);

// What the building tells the document about: a piece goes on the schema
// list (Add) or the old working comes off it; Release runs just before the
// old working is freed, for the lists that still refer to it.
struct TBranchSplitHooks {
    std::function<void(bool Add, TBranch* Working, bool Redraw)> SchemaList;
    std::function<void(TBranch* Working)> Release;
};

// Builds the nodes and pieces of a plan that Check() allows, cuts the water
// pipes to the pieces with their devices and frees the old working with its
// gas pipes. Returns the pieces in order; nothing happens (an empty result)
// for a plan that is not allowed or whose working lost an end node.
std::vector<TBranch*> ApplyBranchSplit(const TBranchSplitPlan& Plan, const TBranchSplitHooks& Hooks = {});
