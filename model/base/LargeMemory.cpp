/*
 * Backs the large-block functions with anonymous mappings where the system has them, and with
 * aligned_alloc elsewhere. MapLarge maps one huge page more than needed and trims both ends, so
 * the block starts on a boundary. UnmapLarge works out the same rounded size again, so it must get
 * the Bytes that were given to MapLarge. TLargeBlock owns one block and frees it on destruction or
 * move-assignment.
 */
#include "model/base/LargeMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define TNV_LARGE_MMAP 1
#else
#define TNV_LARGE_MMAP 0
#endif

namespace {

constexpr std::size_t kPage = 4096;

} // namespace

std::size_t LargeBlockBytes(std::size_t Bytes)
{
    // Rounds up to whole huge pages: 3 MiB gives (3 + 2 - 1) / 2 * 2 = 4 MiB; 0 gives 0.
    return (Bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

void* MapLarge(std::size_t Bytes, TLargeCommit Commit)
{
    const std::size_t size = LargeBlockBytes(Bytes);
    // If the rounding wrapped past the top, size is below Bytes; the second test keeps size +
    // kHugePageBytes in the mmap call from wrapping.
    if (size < Bytes || size > std::size_t(-1) - kHugePageBytes)
        return nullptr;
#if TNV_LARGE_MMAP
    // One huge page more, both ends trimmed to the boundary.
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
    if (Commit == TLargeCommit::Reserved)
        flags |= MAP_NORESERVE;
    void* m = mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (m == MAP_FAILED)
        return nullptr;
    char* p = static_cast<char*>(m);
    // Distance to the next boundary: a mapping 1 MiB past one trims a 1 MiB head and a 1 MiB tail;
    // an aligned mapping trims nothing in front and the whole extra page behind.
    const std::size_t head = (kHugePageBytes - (reinterpret_cast<std::uintptr_t>(p) & (kHugePageBytes - 1))) &
                             (kHugePageBytes - 1);
    if (head)
        munmap(p, head);
    if (kHugePageBytes - head)
        munmap(p + head + size, kHugePageBytes - head);
    return p + head;
#else
    (void)Commit;
    return std::aligned_alloc(kHugePageBytes, size);
#endif
}

void UnmapLarge(void* P, std::size_t Bytes) noexcept
{
    if (!P)
        return;
#if TNV_LARGE_MMAP
    // The rounded size is exactly what stayed mapped after the trimming in MapLarge.
    munmap(P, LargeBlockBytes(Bytes));
#else
    (void)Bytes;
    std::free(P);
#endif
}

void AdviseHugePages(void* P, std::size_t Bytes) noexcept
{
#if TNV_LARGE_MMAP && defined(MADV_HUGEPAGE)
    madvise(P, Bytes, MADV_HUGEPAGE);
#else
    (void)P;
    (void)Bytes;
#endif
}

void PrefaultRange(void* P, std::size_t Bytes) noexcept
{
#if TNV_LARGE_MMAP && defined(MADV_POPULATE_WRITE)
    const auto begin = reinterpret_cast<std::uintptr_t>(P);
    // The start rounds up and the end rounds down, so only whole pages are written: begin 100 and
    // Bytes 8192 give from 4096 and to 8192, one page.
    const auto from = (begin + kPage - 1) & ~std::uintptr_t(kPage - 1);
    const auto to = (begin + Bytes) & ~std::uintptr_t(kPage - 1);
    if (P && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)P;
    (void)Bytes;
#endif
}

void ReleasePages(void* P, std::size_t Bytes, TPagesBack When) noexcept
{
#if TNV_LARGE_MMAP
    if (When == TPagesBack::Now)
        madvise(P, Bytes, MADV_DONTNEED);
#if defined(MADV_FREE)
    else
        madvise(P, Bytes, MADV_FREE);
#endif
#else
    (void)P;
    (void)Bytes;
    (void)When;
#endif
}

TLargeBlock::TLargeBlock(std::size_t Bytes, TLargeCommit Commit)
    : m_data(MapLarge(Bytes, Commit)), m_bytes(Bytes)
{
    if (!m_data)
        throw std::bad_alloc();
}

TLargeBlock::TLargeBlock(TLargeBlock&& Other) noexcept
    : m_data(std::exchange(Other.m_data, nullptr)), m_bytes(std::exchange(Other.m_bytes, 0))
{
}

TLargeBlock& TLargeBlock::operator=(TLargeBlock&& Other) noexcept
{
    if (this != &Other) {
        // The old block goes first; Other is left null with 0 bytes, which its destructor ignores.
        UnmapLarge(m_data, m_bytes);
        m_data = std::exchange(Other.m_data, nullptr);
        m_bytes = std::exchange(Other.m_bytes, 0);
    }
    return *this;
}
