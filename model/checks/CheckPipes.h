#pragma once
// Quick access to pipes for the checks, which visit every pipe of a mine.
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/mine/WalkPrefetch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TMine;
struct TFloodState;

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

// The device as the class of its kind, or null: what dynamic_cast gives for
// these classes, which nothing derives from, without the type names a
// failed cast compares at each device of a walk over them all.
template<class T, int Kind> inline T* DeviceOfKind(TMineObject* D)
{
    auto* d = static_cast<TDevice*>(D);
    return d->GetKind() == Kind ? static_cast<T*>(d) : nullptr;
}

// A walk over the workings at I: the workings 16 ahead, their pipes 8 ahead.
inline void AskAheadOfBranch(const std::vector<TMineObject*>& Items, std::size_t I)
{
    if (I + 16 < Items.size())
        AskForObject(static_cast<const TBranch*>(Items[I + 16]));
    if (I + 8 < Items.size())
        AskForFirstPipe(static_cast<const TBranch*>(Items[I + 8]));
}

// A walk over the nodes at I that looks at their workings' pipes: the
// nodes 12 ahead, their lists of workings 8 ahead, those workings 4 ahead,
// their pipes 2 ahead.
inline void AskAheadOfNode(const std::vector<TMineObject*>& Items, std::size_t I)
{
    const std::size_t n = Items.size();
    if (I + 12 < n)
        AskForObject(static_cast<const TUzel*>(Items[I + 12]));
    if (I + 8 < n)
        PrefetchLine(static_cast<const TUzel*>(Items[I + 8])->Branches().Raw().data());
    if (I + 4 < n)
        for (const TMineObject* o : static_cast<const TUzel*>(Items[I + 4])->Branches().Raw())
            AskForObject(static_cast<const TBranch*>(o));
    if (I + 2 < n)
        for (const TMineObject* o : static_cast<const TUzel*>(Items[I + 2])->Branches().Raw())
            AskForFirstPipe(static_cast<const TBranch*>(o));
}

// A walk over a device list at I: the devices 8 ahead, their workings and
// pipes 4 ahead.
inline void AskAheadOfDevice(const std::vector<TMineObject*>& Items, std::size_t I)
{
    if (I + 8 < Items.size())
        AskForObject(static_cast<const TDevice*>(Items[I + 8]));
    if (I + 4 < Items.size()) {
        const auto* d = static_cast<const TDevice*>(Items[I + 4]);
        AskForObject(d->Branch());
        PrefetchLines<2>(d->Pipe());
    }
}

// One water pipe slot of a mine as the checks see it, in arrays: which
// workings meet at each node, in the node's order, and what each working's
// pipe there is like. A big mine's objects are spread over gigabytes, and a
// check that goes from node to working to pipe by their pointers waits for
// memory at every step; this is read in walks over the lists instead.
// The checks' arrays are read at random, a big mine's over tens of
// megabytes: large ones lie on 2 MiB boundaries (see AllocateLargeArray).
template<class T> using TCheckArray = std::vector<T, TLargeArrayAllocator<T>>;

struct TPipeNet {
    enum : std::uint8_t {
        fExists = 1,      // the working has a pipe in the slot
        fUses = 2,        // which counts in the checks
        fBeginAtNode = 4, // it begins at fraction 0
        fEndAtNode = 8,   // it ends at fraction 1
        fProjected = 16,
        fDevices = 32,
        fDeviceAtBegin = 64, // its first device stands at fraction 0
        fDeviceAtEnd = 128,  // its last device at fraction 1
    };
    // What a pipe that counts shows of itself, for the pipe check's
    // messages, so that it need not go back to the objects of a working with
    // nothing to report.
    enum : std::uint8_t {
        oZeroLength = 1,       // it begins where it ends
        oZeroResistance = 2,   // a fixed resistance of 0
        oBeginInside = 4,      // it begins after fraction 0
        oEndInside = 8,        // it ends before fraction 1
        oClosedAtBegin = 16,   // its first device closes its begin to water
        oClosedAtEnd = 32,     // its last device its end
        oSharedPositions = 64, // two devices or more, whose positions are compared
        oBadSize = 128,        // a diameter of 0, or a local-resistance coefficient under 1
    };
    struct TWork {
        std::int32_t Begin; // node indexes, -1 when not linked
        std::int32_t End;
        std::uint8_t Flags;
        std::uint8_t Own;    // o* bits, of a water pipe that counts
        std::uint8_t Listed; // how many times the nodes list it
    };
    // What meets at a node, counted over its list (a working from the node
    // to itself twice), each count stopping at 255: the pipes that count
    // and reach it, the projected pipes, and the pipes that count and end
    // there in a device.
    struct TNodeEnds {
        std::uint8_t Reaching = 0;
        std::uint8_t Projected = 0;
        std::uint8_t Devices = 0;
    };
    TCheckArray<TWork> Works;
    TCheckArray<std::int32_t> First; // per node into At, and one more
    TCheckArray<std::int32_t> At;    // each node's workings, in its order
    TCheckArray<TNodeEnds> Ends;     // per node

    // What the flood learns of a device of a working's fire pipe before it
    // runs (TFloodState::d* bits).
    using TDeviceClass = std::function<std::uint8_t(const TDevice*, const TBranch*)>;

    // False when the lists do not agree (a working a node lists that is not
    // in the mine's list or does not end there, or one whose node does not
    // list it); the checks then go by the objects. With Flood, the devices
    // of the slot's pipes that count go into it as well, for the flood,
    // while their workings are at hand.
    bool Build(const TMine& Mine, int Slot, bool UseProjectedPipes, TFloodState* Flood = nullptr,
               const TDeviceClass& Classify = {});

    bool Reaches(const TWork& W, int Node) const
    {
        return (W.Begin == Node && (W.Flags & fBeginAtNode)) || (W.End == Node && (W.Flags & fEndAtNode));
    }
    // How many times Node lists working W: the lists agree when built.
    static int TimesListed(const TWork& W, int Node) { return (W.Begin == Node) + (W.End == Node); }

};

// What the flood reaches, kept here while it runs on the arrays and put
// onto the objects when it ends: the Order of each working and of its
// first part, and of each device on the fire pipes and of its part.
struct TFloodState {
    enum : std::uint8_t { dBlocksFromBegin = 1, dBlocksFromEnd = 2, dTank = 4 };
    // Of Reached: the flood reached the working; it carries devices on its
    // fire pipe (set before the flood).
    enum : std::uint8_t { wReached = 1, wCarries = 2 };
    struct TFrame {
        std::int32_t Node;
        std::int32_t From;
        std::int32_t Next; // into TPipeNet::At
    };
    void Reset(std::size_t Workings)
    {
        Reached.assign(Workings, 0);
        PartReached.assign(Workings, 0);
        FirstDevice.assign(Workings + 1, 0);
        Devices.clear();
        DeviceFlags.clear();
        DeviceOrder.clear();
        DevicePartOrder.clear();
        Stack.clear();
    }
    TCheckArray<std::uint8_t> Reached;
    TCheckArray<std::uint8_t> PartReached;
    // The devices of working W are FirstDevice[W] up to FirstDevice[W + 1].
    TCheckArray<std::int32_t> FirstDevice;
    TCheckArray<TDevice*> Devices;
    TCheckArray<std::uint8_t> DeviceFlags;
    TCheckArray<std::uint8_t> DeviceOrder;
    TCheckArray<std::uint8_t> DevicePartOrder;
    TCheckArray<TFrame> Stack;
};

// The arrays of the checks, kept from run to run: a big mine's are tens of
// megabytes, which fresh memory would make the kernel fault in page by
// page at every run.
struct TCheckScratch {
    TPipeNet Net;
    TFloodState Flood;
    // Learnt by the topology check's numbering walks for its later
    // sections, which then go only to the objects they report: indexes into
    // the mine's lists, in list order.
    struct TTopologyFacts {
        std::vector<std::int32_t> NodeFaults;  // no working, or too many
        std::vector<std::int32_t> EndFaults;   // equal end numbers or a missing node
        std::vector<std::int32_t> ZeroLengths;
        std::vector<std::int32_t> Isolated; // joins two nodes that have no other working
    } Topology;
};
