#pragma once
// A big mine does not fit the caches, and every step of a walk over one
// follows pointers to objects spread over gigabytes. The walks (the checks,
// the drawing, the diameter table) ask for the objects some places ahead, so
// that their misses overlap instead of coming one after the other.
//
// What a walk reads of a node, a working, a pipe list and a pipe is declared
// here, as bytes from the object's start, and each class asserts that the
// fields read lie there: a field added in front of them breaks the build
// instead of slowing every walk down.
//
// Every helper here is forced inline. A function of nothing but prefetches
// touches no memory the compiler can see, so one left out of line counts as
// doing nothing and its calls are dropped: the prefetches have to land in
// the walk itself, however big the walk has grown.
#include "model/mine/Branch.h"
#include "model/mine/MineObject.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <cstddef>
#include <utility>

inline constexpr std::size_t kCacheLine = 64;

// The line holding P, without waiting for it.
[[gnu::always_inline]] inline void PrefetchLine(const void* P)
{
    __builtin_prefetch(P);
}

// One prefetch a line, in straight-line code.
template<std::size_t... Line>
[[gnu::always_inline]] inline void PrefetchEach(const char* P, std::index_sequence<Line...>)
{
    (__builtin_prefetch(P + Line * kCacheLine), ...);
}

// N lines from P on: for an object that starts on a line.
template<std::size_t N> [[gnu::always_inline]] inline void PrefetchLines(const void* P)
{
    PrefetchEach(static_cast<const char*>(P), std::make_index_sequence<N>{});
}

// [P, P + Bytes) wherever it starts: a line every 64 bytes, and the last.
template<std::size_t Bytes> [[gnu::always_inline]] inline void PrefetchBytes(const void* P)
{
    static_assert(Bytes > 0);
    const char* p = static_cast<const char*>(P);
    PrefetchEach(p, std::make_index_sequence<(Bytes + kCacheLine - 1) / kCacheLine>{});
    __builtin_prefetch(p + Bytes - 1);
}

struct TWalkRanges {
    static_assert(sizeof(TPipeList) % kCacheLine == 0, "pool blocks of pipe lists start on a line");

    // What the checks read of a working (numbers, nodes, pipes) lies in its
    // first 128 bytes; the labels after it are left, so a walk over a
    // million workings reads half the memory.
    static constexpr std::size_t kBranchBytes = 128;
    // A node's number and position: the walks that measure workings read
    // nothing else of it.
    static constexpr std::size_t kUzelPlaceBytes = 128;
    // A pipe list (a pool block, on a line) holds its head and then the
    // fire-fighting pipe in its first lines, the drainage and air pipes
    // after, and the fire pipe's first part at the end.
    static constexpr std::size_t kPipeListHeadLines = 3;
    static constexpr std::size_t kFirePartAt = 320;
    // What PipeCounts reads of a pipe (its kind, whether it is laid,
    // whether it is projected): one line after its table and working.
    static constexpr std::size_t kPipeStateAt = 16;
    static constexpr std::size_t kPipeStateBytes = 8;

    // Each class asserts the offsets of what its walks read against these,
    // where it may name its own fields: in its constructor.
};

// The whole object.
template<class T> [[gnu::always_inline]] inline void AskForObject(const T* Object)
{
    PrefetchBytes<sizeof(T)>(Object);
}

[[gnu::always_inline]] inline void AskForObject(const TBranch* B)
{
    PrefetchBytes<TWalkRanges::kBranchBytes>(B);
}

[[gnu::always_inline]] inline void AskForPlace(const TUzel* U)
{
    if (U)
        PrefetchBytes<TWalkRanges::kUzelPlaceBytes>(U);
}

// The working's list of pipes: its head with the fire-fighting pipe and the
// fire pipe's first part; not the drainage and air pipes between them.
[[gnu::always_inline]] inline void AskForFirstPipe(const TBranch* B)
{
    const char* p = reinterpret_cast<const char*>(&B->Pipes());
    PrefetchLines<TWalkRanges::kPipeListHeadLines>(p);
    PrefetchLine(p + TWalkRanges::kFirePartAt);
}

[[gnu::always_inline]] inline void AskForPipeState(const TPipe* P)
{
    PrefetchLine(reinterpret_cast<const char*>(P) + TWalkRanges::kPipeStateAt);
}
