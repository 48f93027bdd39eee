#include "tests/model/support/MineTestSupport.h"

#include "model/mine/MineErrors.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/Pipe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

struct TOdd {
    char bytes[37];
};

} // namespace

TEST(ObjectPool, CarvesInOrderReusesLastFreedAndKeepsChunksForReuse)
{
    constexpr std::size_t kChunk = TObjectPool::kChunkBytes;
    const std::size_t inUse = PoolBytesInUse();
    const std::size_t mapped = PoolBytesMapped();
    {
        TObjectPool pool(sizeof(TOdd), 8);
        ASSERT_EQ(pool.BlockSize(), 40u);

        void* a = pool.Allocate();
        void* b = pool.Allocate();
        void* c = pool.Allocate();
        EXPECT_EQ(Address(a) % kChunk, 0u);
        EXPECT_EQ(Address(b) - Address(a), 40u);
        EXPECT_EQ(Address(c) - Address(b), 40u);
        EXPECT_EQ(PoolBytesInUse() - inUse, 120u);
        EXPECT_EQ(PoolBytesMapped() - mapped, kChunk);

        // Last freed, first reused.
        pool.Free(a);
        pool.Free(b);
        EXPECT_EQ(pool.LiveCount(), 1u);
        EXPECT_EQ(pool.Allocate(), b);
        EXPECT_EQ(pool.Allocate(), a);

        // More than a chunk: every block distinct and inside its chunk.
        std::vector<void*> blocks{a, b, c};
        const std::size_t perChunk = kChunk / 40;
        while (blocks.size() < 2 * perChunk + 10)
            blocks.push_back(pool.Allocate());
        EXPECT_EQ(pool.ChunkCount(), 3u);
        EXPECT_EQ(pool.LiveCount(), blocks.size());
        std::set<std::uintptr_t> distinct;
        for (void* p : blocks) {
            EXPECT_LE(Address(p) % kChunk + 40, kChunk);
            distinct.insert(Address(p));
        }
        EXPECT_EQ(distinct.size(), blocks.size());

        // The last free starts carving over in the first chunk; the others
        // stay mapped as spares and are carved before anything new is mapped.
        for (void* p : blocks)
            pool.Free(p);
        EXPECT_EQ(pool.LiveCount(), 0u);
        EXPECT_EQ(pool.ChunkCount(), 1u);
        EXPECT_EQ(pool.SpareCount(), 2u);
        EXPECT_EQ(PoolBytesInUse(), inUse);
        a = pool.Allocate();
        b = pool.Allocate();
        EXPECT_EQ(Address(a) % kChunk, 0u);
        EXPECT_EQ(Address(b), Address(a) + 40);
        blocks.assign({a, b});
        while (blocks.size() < perChunk + 1)
            blocks.push_back(pool.Allocate());
        EXPECT_EQ(pool.ChunkCount(), 2u);
        EXPECT_EQ(pool.SpareCount(), 1u);
        EXPECT_EQ(PoolBytesMapped() - mapped, 3 * kChunk);
        pool.Free(nullptr);
        EXPECT_EQ(pool.LiveCount(), blocks.size());
        for (void* p : blocks)
            pool.Free(p);
    }
    EXPECT_EQ(PoolBytesMapped(), mapped); // an idle pool unmaps all it has

    TObjectPool wide(sizeof(TOdd), 16);
    EXPECT_EQ(wide.BlockSize(), 48u);
}

// A big mine's pools take whole chunks one after the other, the later ones
// made ready ahead of them on another thread: each chunk goes to one pool
// only, holds what was written into it, and goes back with its pool.
TEST(ObjectPool, WholeChunksMadeAheadGoToOnePoolEach)
{
    constexpr std::size_t kChunk = TObjectPool::kChunkBytes;
    const std::size_t mapped = PoolBytesMapped();
    {
        TObjectPool pools[2] = {TObjectPool(64, 8), TObjectPool(4096, 8)};
        std::vector<std::uint64_t*> blocks[2];
        // In turn, so that a chunk made ahead for one is taken by the other.
        for (int chunk = 0; chunk < 8; ++chunk)
            for (int k = 0; k < 2; ++k)
                for (std::size_t i = 0; i < kChunk / pools[k].BlockSize(); ++i) {
                    auto* p = static_cast<std::uint64_t*>(pools[k].Allocate());
                    *p = 2 * blocks[k].size() + k;
                    blocks[k].push_back(p);
                }
        EXPECT_EQ(PoolBytesMapped() - mapped, 16 * kChunk);
        std::set<std::uintptr_t> chunks[2];
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(pools[k].ChunkCount(), 8u);
            for (std::size_t i = 0; i < blocks[k].size(); ++i) {
                EXPECT_EQ(*blocks[k][i], 2 * i + k);
                chunks[k].insert(Address(blocks[k][i]) / kChunk);
            }
            EXPECT_EQ(chunks[k].size(), 8u);
        }
        for (std::uintptr_t c : chunks[0])
            EXPECT_EQ(chunks[1].count(c), 0u);
        for (int k = 0; k < 2; ++k)
            for (std::uint64_t* p : blocks[k])
                pools[k].Free(p);
    }
    EXPECT_EQ(PoolBytesMapped(), mapped);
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
    const std::size_t base = PoolBytesInUse();
    {
        TMine mine;
        auto* u = new TUzel(&mine, 1);
        auto* w = std::make_unique<TBranch>(&mine, 1, 1, 2).release();
        const std::size_t withBoth = PoolBytesInUse() - base;
        if (TObjectPool::kPassThrough)
            EXPECT_EQ(withBoth, 0u);
        else
            EXPECT_GE(withBoth, sizeof(TUzel) + sizeof(TBranch) + sizeof(TPipeList));

        auto* big = new TBigUzel(&mine, 2);
        EXPECT_EQ(w->EndNode(), big);
        EXPECT_EQ(PoolBytesInUse() - base, withBoth);
        delete static_cast<TUzel*>(big);
        EXPECT_EQ(PoolBytesInUse() - base, withBoth);
        EXPECT_EQ(w->EndNode(), nullptr);

        // A constructor that throws gives its block back.
        EXPECT_THROW(new TUzel(nullptr, 3), EOwnerError);
        EXPECT_EQ(PoolBytesInUse() - base, withBoth);

        delete u;
        EXPECT_EQ(w->BeginNode(), nullptr);
        // The mine frees the working with its pipes.
    }
    EXPECT_EQ(PoolBytesInUse(), base);
}

TEST(ObjectPool, PipeListKeepsItsOrderWhenGasPipesOutgrowItsOwnSlots)
{
    TMine mine;
    auto* w = new TBranch(&mine, 1, 1, 2);
    std::vector<const TPipe*> expected(w->Pipes().begin(), w->Pipes().end());
    for (int i = 0; i < 9; ++i) {
        auto* gas = new TGasPipe(w);
        gas->SetNumber(i + 1);
        expected.push_back(gas);
    }
    EXPECT_EQ(std::vector<const TPipe*>(w->Pipes().begin(), w->Pipes().end()), expected);
    delete w->Pipes().FindGasPipe(1);
    delete w->Pipes().FindGasPipe(9);
    expected.erase(expected.begin() + 3);
    expected.pop_back();
    EXPECT_EQ(std::vector<const TPipe*>(w->Pipes().begin(), w->Pipes().end()), expected);
    EXPECT_EQ(w->Pipes().Count(), 10);
    EXPECT_EQ(w->Pipes().IndexOf(expected[5]), 5);
    EXPECT_EQ(w->Pipes().FindGasPipe(5), expected[6]);
    // The working frees the rest with its list.
}

// Arrays grow across the size where they move onto their own 2 MiB-aligned
// mapping and keep their contents; small ones stay on the heap.
TEST(LargeArrays, GrowAcrossTheThresholdKeepingTheirContents)
{
    std::vector<std::uint64_t, TLargeArrayAllocator<std::uint64_t>> v;
    for (std::uint64_t i = 0; i < 700000; ++i) {
        v.push_back(i * 2654435761u);
        if (!TObjectPool::kPassThrough && v.capacity() * sizeof(std::uint64_t) >= kLargeArrayBytes) {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % TObjectPool::kChunkBytes, 0u);
        }
    }
    for (std::uint64_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(v[i], i * 2654435761u);
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v[9], std::uint64_t(9) * 2654435761u);
}
