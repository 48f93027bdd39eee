#pragma once
// Small helpers shared by the mine model tests.
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <QLocale>

#include <vector>

// Records every change notification of a mine.
struct TChangeLog {
    explicit TChangeLog(TMine& mine)
    {
        mine.SetOnChange([this](TMine*, int kind) { kinds.push_back(kind); });
    }
    std::vector<int> Take()
    {
        std::vector<int> out;
        out.swap(kinds);
        return out;
    }
    std::vector<int> kinds;
};

inline TUzel* Node(TMine& mine, int number, double x = 0, double y = 0, double z = 0)
{
    auto* u = new TUzel(&mine, number);
    u->SetX(x);
    u->SetY(y);
    u->SetZ(z);
    return u;
}

// Any model list, a node's workings included.
template <class TList> std::vector<const TMineObject*> Items(const TList& list)
{
    return std::vector<const TMineObject*>(list.begin(), list.end());
}

// Hints and other texts format with the C locale's point in these tests.
struct TCLocale {
    TCLocale() { QLocale::setDefault(QLocale::c()); }
};
