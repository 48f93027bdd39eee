#pragma once
// A small mine with a laid fire pipe, a few devices on it and result rows
// over its sections, for the result tables and the export.
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/results/HydroUnit.h"

#include <memory>

struct TResultFixture {
    // Builds in `target` (a document's mine) or in a mine of its own; rows
    // handed to a document must be freed before its mine.
    std::unique_ptr<TMine> ownMine;
    TMine& mine;
    TBranch* w7 = nullptr;     // 1 -> 2, 100 m, fire pipe with a gate and a crane
    TBranch* w8 = nullptr;     // 2 -> 3, 50 m
    TGate* gate = nullptr;     // at 0.25 of w7
    TCrane* crane = nullptr;   // at 0.75 of w7
    TCrane* crane2 = nullptr;  // at the end of w8: its own section has no length
    std::unique_ptr<THydroBranchList> rows = std::make_unique<THydroBranchList>();

    static TUzel* Node(TMine& m, int n, double x, double y, double z)
    {
        auto* u = new TUzel(&m, n);
        u->SetX(x);
        u->SetY(y);
        u->SetZ(z);
        return u;
    }

    template <class T>
    static T* Put(TBranch* b, int kind, int number, double pos)
    {
        TWaterPipe* p = b->Pipes().Water(pkFire);
        auto* d = static_cast<T*>(CreateDevice(b, p, kind));
        d->SetNumber(number);
        d->SetPosition(pos);
        p->Devices().SortBy(0);
        return d;
    }

    static TWaterPipePart* PartOf(TPipe* p, int i)
    {
        return static_cast<TWaterPipePart*>(p->GetPart(i));
    }

    explicit TResultFixture(TMine* target = nullptr)
        : ownMine(target ? nullptr : std::make_unique<TMine>(QStringLiteral("Шахта"))),
          mine(target ? *target : *ownMine)
    {
        Node(mine, 1, 0, 0, 0);
        Node(mine, 2, 100, 0, 0);
        Node(mine, 3, 150, 0, 0);
        w7 = new TBranch(&mine, 7, 1, 2);
        w8 = new TBranch(&mine, 8, 2, 3);
        w7->SetRemark(QStringLiteral("штрек"));
        for (TBranch* b : {w7, w8}) {
            TWaterPipe* p = b->Pipes().Water(pkFire);
            p->SetPresent(true);
            p->SetDiameter(100);
        }
        gate = Put<TGate>(w7, dkGate, 11, 0.25);
        crane = Put<TCrane>(w7, dkCrane, 12, 0.75);
        crane2 = Put<TCrane>(w8, dkCrane, 13, 1.0);
        TWaterPipe* p7 = w7->Pipes().Water(pkFire);
        TWaterPipe* p8 = w8->Pipes().Water(pkFire);
        // w7: node 1 - gate - crane - node 2; w8: node 2 - crane2 (at node 3)
        rows->Add(new THydroBranch(PartOf(p7, 0), w7, nullptr, gate));
        rows->Add(new THydroBranch(PartOf(p7, 1), w7, gate, crane));
        rows->Add(new THydroBranch(PartOf(p7, 2), w7, crane, nullptr));
        rows->Add(new THydroBranch(PartOf(p8, 0), w8, nullptr, crane2));
        PartOf(p7, 0)->SetQ(12.345);
        PartOf(p7, 2)->SetPStart(140);
        PartOf(p8, 0)->SetPEnd(45);
        PartOf(p8, 1)->SetPStart(99); // not used: this section has no length
    }
};
