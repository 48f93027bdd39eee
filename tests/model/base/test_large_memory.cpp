#include "model/base/LargeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

bool OnHugePage(const void* P)
{
    return (reinterpret_cast<std::uintptr_t>(P) & (kHugePageBytes - 1)) == 0;
}

} // namespace

// A block starts on a huge page and covers whole ones, reads as zeros, and
// every byte of it can be written; pages given back at once read as zeros
// again, and pages let go of are still there to be written.
TEST(LargeMemory, BlocksOnHugePagesAndTheirPagesGoBack)
{
    struct TCase {
        std::size_t Bytes;
        std::size_t Mapped;
        TLargeCommit Commit;
    };
    const TCase cases[] = {
        {1, kHugePageBytes, TLargeCommit::Committed},
        {kHugePageBytes, kHugePageBytes, TLargeCommit::Committed},
        {kHugePageBytes + 1, 2 * kHugePageBytes, TLargeCommit::Reserved},
        {5 * kHugePageBytes - 4096, 5 * kHugePageBytes, TLargeCommit::Reserved},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(LargeBlockBytes(c.Bytes), c.Mapped);
        auto* p = static_cast<unsigned char*>(MapLarge(c.Bytes, c.Commit));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(OnHugePage(p));
        AdviseHugePages(p, c.Bytes);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[c.Mapped - 1], 0);
        PrefaultRange(p + 100, c.Bytes - 100);
        EXPECT_EQ(p[c.Bytes / 2], 0);
        std::memset(p, 0x5a, c.Mapped);
        ReleasePages(p, c.Mapped, TPagesBack::WhenNeeded);
        p[c.Mapped - 1] = 7;
        EXPECT_EQ(p[c.Mapped - 1], 7);
        std::memset(p, 0x5a, c.Mapped);
        ReleasePages(p, c.Mapped, TPagesBack::Now);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[c.Mapped - 1], 0);
        UnmapLarge(p, c.Bytes);
    }
    UnmapLarge(nullptr, 1);
}

TEST(LargeMemory, TooLargeARequestGetsNothing)
{
    EXPECT_EQ(MapLarge(std::size_t(-1)), nullptr);
    EXPECT_EQ(MapLarge(std::size_t(-1) - kHugePageBytes), nullptr);
    EXPECT_THROW(TLargeBlock(std::size_t(-1)), std::bad_alloc);
}

// A block owns its mapping: moved, the source is left empty and the target
// gives its own mapping back first.
TEST(LargeMemory, BlockMovesItsMapping)
{
    TLargeBlock a(100);
    ASSERT_NE(a.Data(), nullptr);
    EXPECT_EQ(a.Bytes(), 100u);
    a.Data()[99] = 1;
    unsigned char* data = a.Data();
    TLargeBlock b(std::move(a));
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Bytes(), 0u);
    EXPECT_EQ(b.Data(), data);
    EXPECT_EQ(b.Data()[99], 1);
    TLargeBlock c(kHugePageBytes * 2);
    c = std::move(b);
    EXPECT_EQ(c.Data(), data);
    EXPECT_EQ(c.Bytes(), 100u);
    TLargeBlock empty;
    EXPECT_EQ(empty.Data(), nullptr);
}
