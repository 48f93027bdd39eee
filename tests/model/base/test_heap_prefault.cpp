#include "model/base/HeapPrefault.h"
#include "model/base/LargeMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

// Blocks on both sides of the heap's top, blocks around its free holes and
// ranges written ahead keep their bytes, a request far beyond a step commits
// no more than a step's cap, and the heap goes on giving blocks as before.
TEST(HeapPrefault, KeepsEveryByteAndCommitsOnlyABoundedStep)
{
    // The steps are taken where the program's thresholds keep them.
    SetProgramAllocatorPolicy();
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    const std::size_t sizes[] = {24, 1000, 70000, 300000, 5 << 20};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        blocks.emplace_back(new unsigned char[sizes[i]]);
        for (std::size_t k = 0; k < sizes[i]; ++k)
            blocks.back()[k] = static_cast<unsigned char>(k * 7 + i);
    }
    const long before = ResidentBytes();
    PrefaultHeap(std::size_t(1) << 30);
    PrefaultHeap(std::size_t(1) << 20);
    PrefaultHeap(0);
    // Also a range that begins and ends inside pages, and an empty one.
    PrefaultRange(blocks[4].get() + 100, (5 << 20) - 200);
    PrefaultRange(blocks[0].get(), 24);
    PrefaultRange(nullptr, 0);
    // On glibc's heap the top now holds what was asked for last.
    const std::size_t top = HeapTopBytes();
    EXPECT_TRUE(top == 0 || top >= std::size_t(1) << 20) << top;
    EXPECT_LT(ResidentBytes() - before, 40L << 20);
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        for (std::size_t k = 0; k < sizes[i]; ++k)
            ASSERT_EQ(blocks[i][k], static_cast<unsigned char>(k * 7 + i)) << i << " " << k;

    // A heap full of holes, as after a big mine was built and freed: the
    // step may go into a hole between blocks in use, which keep their bytes.
    std::vector<std::unique_ptr<unsigned char[]>> holes;
    for (int i = 0; i < 16; ++i) {
        holes.emplace_back(new unsigned char[512 << 10]);
        std::memset(holes.back().get(), 0x40 + i, 512 << 10);
    }
    for (int i = 0; i < 16; i += 2)
        holes[size_t(i)].reset();
    PrefaultHeap(256 << 10);
    PrefaultHeap(512 << 10);
    for (int i = 1; i < 16; i += 2)
        for (std::size_t k = 0; k < (512 << 10); k += 97)
            ASSERT_EQ(holes[size_t(i)][k], static_cast<unsigned char>(0x40 + i)) << i << " " << k;

    std::vector<std::unique_ptr<char[]>> more;
    for (int i = 0; i < 20000; ++i) {
        more.emplace_back(new char[64]);
        std::memset(more.back().get(), i & 0xFF, 64);
    }
    EXPECT_EQ(more.back()[63], char(19999 & 0xFF));
}
