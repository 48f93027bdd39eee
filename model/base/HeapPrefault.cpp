#include "model/base/HeapPrefault.h"

#include "model/base/LargeMemory.h"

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

} // namespace

std::size_t HeapTopBytes()
{
    return mallinfo2().keepcost; // the main arena's top chunk
}

// Any mallopt call stops glibc from raising its mmap threshold as large blocks
// are freed; the values it would reach are fixed here instead.
void SetProgramAllocatorPolicy()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void PrefaultHeap(std::size_t Bytes)
{
    // Larger steps would be mapped, not taken from the top.
    Bytes = std::min<std::size_t>(Bytes, 16 << 20);
    if (Bytes < kPage)
        return;
    // A block of Bytes is where the next allocations go: taken from the top,
    // which grows for it where it is smaller, or from a free block as large.
    // Its pages are written and the block given back at once, to join the
    // top or its free block again. The heap is not asked how large its top
    // is: that walks every free block, which in a heap a big mine was built
    // or freed in takes milliseconds a step, seconds for a whole read.
    void* probe = std::malloc(Bytes);
    if (!probe)
        return;
    PrefaultRange(probe, Bytes);
    // Kept: a block made and freed unused may be left out altogether.
    asm volatile("" : : "r"(probe) : "memory");
    std::free(probe);
}

void PrefaultHeapBuffer(void* P, std::size_t Bytes)
{
    PrefaultRange(P, Bytes);
}

#else

std::size_t HeapTopBytes()
{
    return 0;
}

void SetProgramAllocatorPolicy() { }

void PrefaultHeap(std::size_t) { }

void PrefaultHeapBuffer(void*, std::size_t) { }

#endif
