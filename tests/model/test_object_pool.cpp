/*
 * Checks a pool that hands out fixed-size blocks carved one after another from chunks of
 * kChunkBytes, and that the model's nodes, workings and pipe lists take their memory from such
 * pools. The first test covers four things: block size rounding, last-freed-first-reused order,
 * spilling into a second chunk, and shrinking back to one chunk once every block is free. The
 * second test covers what passes through the pools and what does not: objects of another size, and
 * blocks whose constructor throws. PoolBytesInUse and PoolBytesMapped are counters shared by every
 * pool, so the tests compare them against a baseline taken first.
 */
#include "MineTestSupport.h"

#include "MineErrors.h"
#include "ObjectPool.h"
#include "Pipe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// Pointers become integers so the tests can compute distances between blocks and offsets within a
// chunk.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// 37 bytes is not a multiple of the alignment, so the pool must round the block up: with alignment
// 8 the next multiple is 40.
struct TOdd {
    char bytes[37];
};

} // namespace

TEST(ObjectPool, CarvesInOrderReusesLastFreedAndSpillsIntoNewChunks)
{
    TObjectPool pool(sizeof(TOdd), 8);
    ASSERT_EQ(pool.BlockSize(), 40u);
    // Other pools may already hold bytes, so only the change from this baseline is compared.
    const std::size_t inUse = PoolBytesInUse();

    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    EXPECT_EQ(Address(b) - Address(a), 40u);
    EXPECT_EQ(Address(c) - Address(b), 40u);
    // Taking the address modulo kChunkBytes as a chunk offset presumes that chunks are placed at
    // kChunkBytes-aligned addresses.
    EXPECT_LT(Address(a) % TObjectPool::kChunkBytes, 40u); // the chunk starts with the first block
    // Three blocks of 40 bytes give 120 bytes.
    EXPECT_EQ(PoolBytesInUse() - inUse, 120u);

    // Last freed, first reused.
    pool.Free(a);
    pool.Free(b);
    // a and b are back in the pool, and only c is live.
    EXPECT_EQ(pool.LiveCount(), 1u);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);

    // Fill more than one chunk: all blocks distinct, aligned, inside chunks.
    std::vector<void*> blocks{a, b, c};
    // At most this many 40-byte blocks fit in a chunk, so ten more than that must open a second
    // one.
    const std::size_t perChunk = TObjectPool::kChunkBytes / 40;
    while (blocks.size() < perChunk + 10)
        blocks.push_back(pool.Allocate());
    EXPECT_EQ(pool.ChunkCount(), 2u);
    EXPECT_EQ(pool.LiveCount(), blocks.size());
    std::set<std::uintptr_t> distinct;
    for (void* p : blocks) {
        EXPECT_EQ(Address(p) % 8, 0u);
        const std::uintptr_t offset = Address(p) % TObjectPool::kChunkBytes;
        // No block may straddle the end of its chunk.
        EXPECT_LE(offset + 40, TObjectPool::kChunkBytes);
        distinct.insert(Address(p));
    }
    EXPECT_EQ(distinct.size(), blocks.size());

    // The last free keeps one chunk and carving starts over in it.
    const std::size_t mapped = PoolBytesMapped();
    for (void* p : blocks)
        pool.Free(p);
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    // Freeing everything returns exactly one of the two chunks; the other stays mapped for reuse.
    EXPECT_EQ(mapped - PoolBytesMapped(), TObjectPool::kChunkBytes);
    EXPECT_EQ(PoolBytesInUse(), inUse);
    void* again = pool.Allocate();
    void* next = pool.Allocate();
    EXPECT_EQ(Address(next) - Address(again), 40u);
    // After the reset, carving begins again at the offset of the first block ever handed out.
    EXPECT_EQ(Address(again) % TObjectPool::kChunkBytes, Address(a) % TObjectPool::kChunkBytes);
    pool.Free(next);
    pool.Free(again);
    // Freeing null changes nothing.
    pool.Free(nullptr);
    EXPECT_EQ(pool.LiveCount(), 0u);
}

namespace {

// A derived node of another size: the global operators serve it.
class TBigUzel : public TUzel {
public:
    using TUzel::TUzel;
    char extra[64] = {};
};

} // namespace

TEST(ObjectPool, NodesWorkingsAndPipeListsComeFromPoolsUnlessSanitized)
{
    // The baseline excludes whatever the pools already held before the mine was built.
    const std::size_t base = PoolBytesInUse();
    {
        TMine mine;
        auto* u = new TUzel(&mine, 1);
        // The working names nodes 1 and 2. Node 2 does not exist yet; the check after big is
        // created shows the working's end resolving to it.
        auto* w = std::make_unique<TBranch>(&mine, 1, 1, 2).release();
        const std::size_t withBoth = PoolBytesInUse() - base;
        // With kPassThrough every allocation goes to the global heap and the pools see nothing.
        // Otherwise the node, the working and the pipe list it owns each count at least their own
        // size.
        if (TObjectPool::kPassThrough)
            EXPECT_EQ(withBoth, 0u);
        else
            EXPECT_GE(withBoth, sizeof(TUzel) + sizeof(TBranch) + sizeof(TPipeList));

        auto* big = new TBigUzel(&mine, 2);
        EXPECT_EQ(w->EndNode(), big);
        // big has a different size from TUzel, so its memory never touches the pools.
        EXPECT_EQ(PoolBytesInUse() - base, withBoth);
        // Deleting through the base pointer must still release big by its own route and detach it
        // from the working.
        delete static_cast<TUzel*>(big);
        EXPECT_EQ(PoolBytesInUse() - base, withBoth);
        EXPECT_EQ(w->EndNode(), nullptr);

        // A constructor that throws gives its block back.
        EXPECT_THROW(new TUzel(nullptr, 3), EOwnerError);
        // The constructor throws for a null owner, and the count shows that the block it was given
        // came back.
        EXPECT_EQ(PoolBytesInUse() - base, withBoth);

        delete u;
        EXPECT_EQ(w->BeginNode(), nullptr);
        // The mine frees the working with its pipes.
    }
    // The mine's destructor releases the working and its pipe list, so every pooled byte is
    // accounted for.
    EXPECT_EQ(PoolBytesInUse(), base);
}
