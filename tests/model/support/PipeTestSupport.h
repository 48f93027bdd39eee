#pragma once
// A small mine for the pipe and device tests, and streams of whole mines.
#include "tests/model/support/MineTestSupport.h"

#include "model/base/ByteStream.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"

#include <memory>

// Nodes 1 at (0, 0, 0) and 2 at (100, 0, 20), working 7 from 1 to 2.
struct TPipeMine {
    TMine mine;
    TUzel* a = Node(mine, 1, 0, 0, 0);
    TUzel* b = Node(mine, 2, 100, 0, 20);
    TBranch* w = new TBranch(&mine, 7, 1, 2);

    TPipe* Pipe(int i) const { return w->Pipes()[i]; }
    TWaterPipe* Fire() const { return w->Pipes().Water(pkFire); }
    template <class T> T* Add(int pipe, int number, double position)
    {
        auto* d = new T(w, Pipe(pipe));
        d->SetNumber(number);
        d->SetPosition(position);
        return d;
    }
};

inline QByteArray SaveMine(TMine& mine, int version)
{
    TByteWriter w;
    mine.SaveToStream(w, version);
    return w.Data();
}

inline std::unique_ptr<TMine> LoadMine(const QByteArray& bytes, int version)
{
    auto mine = std::make_unique<TMine>();
    TByteReader r(bytes);
    mine->LoadFromStream(r, version);
    return mine;
}
