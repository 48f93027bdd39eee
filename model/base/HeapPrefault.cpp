#include "model/base/HeapPrefault.h"

#if defined(__SANITIZE_ADDRESS__)
#define TNV_HEAP_PREFAULT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TNV_HEAP_PREFAULT 0
#endif
#endif
#if !defined(TNV_HEAP_PREFAULT) && defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(MADV_POPULATE_WRITE)
#define TNV_HEAP_PREFAULT 1
#endif
#endif
#ifndef TNV_HEAP_PREFAULT
#define TNV_HEAP_PREFAULT 0
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if TNV_HEAP_PREFAULT

namespace {

constexpr std::size_t kPage = 4096;
// glibc's own default pad, put back after a growth.
constexpr int kDefaultTopPad = 128 * 1024;

// Any mallopt call stops glibc from raising its mmap threshold as large blocks
// are freed; the values it would reach are fixed here instead, once, so that
// buffers of a few MiB keep coming from the heap and a grown top is not
// trimmed away before the read uses it.
void FixThresholds()
{
    static const bool fixed = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)fixed;
}

} // namespace

std::size_t HeapTopBytes()
{
    return mallinfo2().keepcost; // the main arena's top chunk
}

void PrefaultRange(void* P, std::size_t Bytes)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(P);
    const auto from = (begin + kPage - 1) & ~std::uintptr_t(kPage - 1);
    const auto to = (begin + Bytes) & ~std::uintptr_t(kPage - 1);
    if (P && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

void PrefaultHeap(std::size_t Bytes)
{
    // Larger steps would be mapped, not taken from the top.
    Bytes = std::min<std::size_t>(Bytes, 16 << 20);
    if (Bytes < kPage)
        return;
    FixThresholds();
    std::size_t top = HeapTopBytes();
    if (top < Bytes) {
        // A block the top cannot hold grows the heap by the block and the
        // pad; given back at once, it joins the top again.
        mallopt(M_TOP_PAD, int(Bytes));
        void* probe = std::malloc(top + kPage);
        // Kept: a block made and freed unused may be left out altogether.
        asm volatile("" : : "r"(probe) : "memory");
        std::free(probe);
        mallopt(M_TOP_PAD, kDefaultTopPad);
        top = HeapTopBytes();
    }
    // The top chunk ends where the heap does. A range that is not (a heap
    // made of mappings) is refused by the kernel or already in use, and
    // populating leaves every byte as it was.
    auto* end = static_cast<char*>(sbrk(0));
    if (end == reinterpret_cast<char*>(-1) || top == 0)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(end) - top + kPage - 1) & ~std::uintptr_t(kPage - 1);
    const auto to = std::min(reinterpret_cast<std::uintptr_t>(end), from + Bytes);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

#else

std::size_t HeapTopBytes()
{
    return 0;
}

void PrefaultRange(void*, std::size_t) { }

void PrefaultHeap(std::size_t) { }

#endif
