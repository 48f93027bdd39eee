#include "ObjectPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define TNV_POOL_MMAP 1
#else
#define TNV_POOL_MMAP 0
#endif

namespace {

// Shared by all pools (one thread, see the header).
std::size_t g_bytesInUse = 0;
std::size_t g_bytesMapped = 0;

constexpr std::size_t kChunk = TObjectPool::kChunkBytes;

#if TNV_POOL_MMAP
bool Aligned(const void* P) { return (reinterpret_cast<std::uintptr_t>(P) & (kChunk - 1)) == 0; }

void* MapAnonymous(std::size_t Bytes)
{
    void* p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
#endif

// A chunk aligned to its size, so that the kernel can back it with one
// huge page. Null when there is no memory.
void* MapChunk()
{
#if TNV_POOL_MMAP
    // The kernel often hands out an aligned range by itself; otherwise map
    // twice the size and trim both ends.
    char* p = static_cast<char*>(MapAnonymous(kChunk));
    if (p && !Aligned(p)) {
        munmap(p, kChunk);
        p = static_cast<char*>(MapAnonymous(2 * kChunk));
        if (p) {
            const std::size_t head = (kChunk - (reinterpret_cast<std::uintptr_t>(p) & (kChunk - 1))) & (kChunk - 1);
            if (head)
                munmap(p, head);
            if (kChunk - head)
                munmap(p + head + kChunk, kChunk - head);
            p += head;
        }
    }
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, kChunk, MADV_HUGEPAGE); // a hint: without it, small pages
#endif
    return p;
#else
    return std::aligned_alloc(kChunk, kChunk);
#endif
}

void UnmapChunk(void* P)
{
#if TNV_POOL_MMAP
    munmap(P, kChunk);
#else
    std::free(P);
#endif
}

} // namespace

void* TObjectPool::Allocate()
{
    void* block;
    if (m_free) {
        block = m_free;
        m_free = m_free->next;
    } else {
        block = Carve();
    }
    ++m_live;
    g_bytesInUse += m_blockSize;
    return block;
}

void* TObjectPool::Carve()
{
    if (m_end - m_next < std::ptrdiff_t(m_blockSize)) {
        if (m_firstOffset + m_blockSize > kChunk)
            throw std::bad_alloc(); // no class is that big; a guard only
        void* memory = MapChunk();
        if (!memory)
            throw std::bad_alloc();
        auto* chunk = static_cast<TChunk*>(memory);
        chunk->next = m_chunks;
        m_chunks = chunk;
        ++m_chunkCount;
        g_bytesMapped += kChunk;
        m_next = static_cast<char*>(memory) + m_firstOffset;
        m_end = static_cast<char*>(memory) + kChunk;
    }
    void* block = m_next;
    m_next += m_blockSize;
    return block;
}

void TObjectPool::Free(void* Block) noexcept
{
    if (!Block)
        return;
    auto* free = static_cast<TFreeBlock*>(Block);
    free->next = m_free;
    m_free = free;
    g_bytesInUse -= m_blockSize;
    if (--m_live == 0)
        ReleaseSpare();
}

void TObjectPool::ReleaseSpare() noexcept
{
    // Keeping one chunk spares a mapping for every small mine made and
    // freed in turn; a big mine that closes gives the rest back.
    TChunk* keep = m_chunks;
    if (!keep)
        return;
    for (TChunk* c = keep->next; c;) {
        TChunk* next = c->next;
        UnmapChunk(c);
        g_bytesMapped -= kChunk;
        --m_chunkCount;
        c = next;
    }
    keep->next = nullptr;
    m_free = nullptr;
    m_next = reinterpret_cast<char*>(keep) + m_firstOffset;
    m_end = reinterpret_cast<char*>(keep) + kChunk;
}

std::size_t PoolBytesInUse() { return g_bytesInUse; }

std::size_t PoolBytesMapped() { return g_bytesMapped; }
