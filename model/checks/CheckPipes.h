#pragma once
// Quick access to pipes for the checks, which visit every pipe of a mine.
#include "model/mine/Branch.h"
#include "model/mine/Pipe.h"

// Pipe Index of the working, null when it has none there.
inline TPipe* PipeAt(const TBranch* B, int Index)
{
    const TPipeList& pipes = B->Pipes();
    return Index >= 0 && Index < pipes.Count() ? pipes.begin()[Index] : nullptr;
}

// PipeExists without the call.
inline bool PipeLaid(const TPipe* P)
{
    return P && (!P->IsWater() || static_cast<const TWaterPipe*>(P)->Present());
}

inline bool PipeCounts(const TPipe* P, bool UseProjectedPipes)
{
    return PipeLaid(P) && (UseProjectedPipes || !P->Projected());
}

inline TDevice* DeviceAt(const TPipe* P, int I)
{
    return static_cast<TDevice*>(P->Devices().Raw()[size_t(I)]);
}

inline int DeviceCount(const TPipe* P)
{
    return P->Devices().Count();
}
