#pragma once
// The sample picture of the options dialog: a private mine of three nodes
// and two workings, drawn in a colour set the way the schema draws its
// elements, with clicks that select in it.
#include "model/base/Types.h"

#include <initializer_list>
#include <memory>

class TBranch;
class TCanvas;
class TColors2D;
class TMine;
class TMineObject;
class TUzel;

class TOptionsSample {
public:
    static constexpr int Width = 269;
    static constexpr int Height = 101;

    TOptionsSample();
    ~TOptionsSample();
    TOptionsSample(const TOptionsSample&) = delete;
    TOptionsSample& operator=(const TOptionsSample&) = delete;

    TMine& Mine() { return *m_mine; }
    TUzel* Uzel(int Index) const { return m_uzels[Index]; }
    TBranch* Branch(int Index) const { return m_branches[Index]; }

    void Draw(TCanvas& Canvas, const TColors2D& Colors) const;
    // Near a node (4 pixels, a square): that node alone; else near the line
    // of a working: the working and its nodes; else nothing selected.
    void Click(int X, int Y);

private:
    void DrawBand(TCanvas& Canvas, const TColors2D& Colors, const TBranch& Working) const;
    void DrawResults(TCanvas& Canvas, const TColors2D& Colors, const TBranch& Working) const;
    void DrawArrow(TCanvas& Canvas, const TColors2D& Colors, const TBranch& Working) const;
    void DrawUzel(TCanvas& Canvas, const TColors2D& Colors, const TUzel& Node) const;
    void SelectOnly(std::initializer_list<TMineObject*> Objects);

    std::unique_ptr<TMine> m_mine;
    TUzel* m_uzels[3] = {};
    TBranch* m_branches[2] = {};
};
