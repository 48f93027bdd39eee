#include "model/mine/ObjectPool.h"

#include "model/base/LargeMemory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace {

// Shared by all pools (one thread, see the header).
std::size_t g_bytesInUse = 0;
std::size_t g_bytesMapped = 0;
std::size_t g_largeBytes = 0; // mapped for large arrays

constexpr std::size_t kChunk = TObjectPool::kChunkBytes;
// A chunk is one huge page.
static_assert(kChunk == kHugePageBytes);

// Cleared once making chunks ready took long twice: where memory is
// fragmented the kernel may compact it for every huge page asked for.
// Atomic: pools of different documents may grow on different threads.
std::atomic<bool> g_hugePages{true};
std::atomic<int> g_slowFaults{0};

// Bytes (whole chunks) on a chunk boundary; where the kernel gives huge
// pages only on request and `Huge` asks for them, a chunk then costs one
// fault instead of 512, and a walk over a big mine one TLB entry per 2 MiB.
// A small pool or array does not ask: its first touch would clear a whole
// 2 MiB page for a few objects, which is most of a small tool's start.
// Null when there is no memory.
void* MapAligned(std::size_t Bytes, bool Huge)
{
    void* p = MapLarge(Bytes);
    if (p && Huge && g_hugePages.load(std::memory_order_relaxed))
        AdviseHugePages(p, LargeBlockBytes(Bytes));
    return p;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Writes every page of the range in one call where the kernel can: one
// fault per 4 KiB page, five hundred to a chunk, cost a big mine's reading
// a good part of its time.
void Prefault(void* P, std::size_t Bytes)
{
    // A huge page is cleared in a fraction of a millisecond, or in a few
    // where a virtual machine's host backs the memory on first touch (the
    // 512 small pages of a chunk cost about as much); far longer means the
    // kernel had to find the memory first. Small pages from a false alarm
    // would slow every later walk over the mine. The thread's own time, so
    // that a busy machine taking the CPU away meanwhile is no alarm.
    const double start = ThreadSeconds();
    PrefaultRange(P, Bytes);
    if (g_hugePages.load(std::memory_order_relaxed) && ThreadSeconds() - start > 0.020 &&
        g_slowFaults.fetch_add(1, std::memory_order_relaxed) + 1 == 2)
        g_hugePages.store(false, std::memory_order_relaxed);
}

// A pool's first chunk, and a spare taken again, are made ready a step at a
// time ahead of the carving, as a small mine needs; the chunks after the
// first are taken only by a big mine, which fills them whole.
constexpr std::size_t kReadyStep = std::size_t(64) << 10;

// A whole chunk mapped and written, ready to be carved.
void* MakeWholeChunk()
{
    void* p = MapAligned(kChunk, true);
    if (p)
        Prefault(p, kChunk);
    return p;
}

// Whole chunks made ready on a thread of their own, one ahead of the
// carving: the kernel clears (and a virtual machine's host backs) the
// memory of a chunk on its first write, which took a good part of a big
// mine's read on the thread that reads. Only once whole chunks have been
// asked for a few times, so that a small mine never holds one in advance.
// Never destroyed: the thread waits on it until the process ends.
class TChunkMaker {
public:
    // A chunk made ahead, else one made now; null when there is no memory.
    void* Take()
    {
        void* p = nullptr;
        {
            std::unique_lock lock(m_mutex);
            if (m_making)
                m_made.wait(lock, [this] { return !m_making; });
            p = std::exchange(m_ready, nullptr);
            if (++m_taken >= kAheadAfter && Start())
                m_making = true;
            m_wanted.notify_one();
        }
        return p ? p : MakeWholeChunk();
    }

private:
    static constexpr int kAheadAfter = 3;
    static constexpr auto kKeepUntaken = std::chrono::milliseconds(250);

    // The thread, once; false when it cannot be started.
    bool Start()
    {
        if (!m_started) {
            try {
                std::thread([this] { Run(); }).detach();
                m_started = true;
            } catch (...) {
                return false;
            }
        }
        return true;
    }

    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wanted.wait(lock, [this] { return m_making; });
            lock.unlock();
            void* p = MakeWholeChunk();
            lock.lock();
            m_ready = p;
            m_making = false;
            m_made.notify_all();
            // Not taken for a while: the mine is read, and the chunk made
            // ahead would only add to what the process holds.
            if (p && !m_wanted.wait_for(lock, kKeepUntaken, [this, p] { return m_ready != p || m_making; })) {
                UnmapLarge(p, kChunk);
                m_ready = nullptr;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wanted, m_made;
    void* m_ready = nullptr;
    bool m_making = false;
    bool m_started = false;
    int m_taken = 0;
};

TChunkMaker& ChunkMaker()
{
    static TChunkMaker* maker = new TChunkMaker;
    return *maker;
}

// Only the chunks after a pool's first, which a big mine fills whole, are
// worth huge pages.
void* MapChunk(bool Whole)
{
    return Whole ? ChunkMaker().Take() : MapAligned(kChunk, false);
}

void UnmapChunk(void* P)
{
    UnmapLarge(P, kChunk);
}

// The chunk's memory goes back to the kernel when it needs it; until then
// carving the chunk again costs no page faults, nor the zeroing of pages.
void LetGo(void* P)
{
    ReleasePages(P, kChunk, TPagesBack::WhenNeeded);
}

} // namespace

TObjectPool::~TObjectPool()
{
    if (m_live != 0)
        return;
    for (std::size_t i = 0; i < m_chunkCount + m_spareCount; ++i) {
        UnmapChunk(m_chunks[i]);
        g_bytesMapped -= kChunk;
    }
    std::free(m_chunks);
    m_chunks = nullptr;
    m_capacity = m_chunkCount = m_spareCount = 0;
    m_next = m_end = m_ready = nullptr;
}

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
        bool whole = false;
        if (m_blockSize > kChunk)
            throw std::bad_alloc(); // no class is that big; a guard only
        if (m_spareCount > 0) {
            --m_spareCount; // the first spare follows the chunks in use
        } else {
            if (m_chunkCount == m_capacity) {
                const std::size_t capacity = m_capacity ? 2 * m_capacity : 16;
                void* table = std::realloc(m_chunks, capacity * sizeof(void*));
                if (!table)
                    throw std::bad_alloc();
                m_chunks = static_cast<void**>(table);
                m_capacity = capacity;
            }
            whole = m_chunkCount > 0;
            void* chunk = MapChunk(whole);
            if (!chunk)
                throw std::bad_alloc();
            m_chunks[m_chunkCount] = chunk;
            g_bytesMapped += kChunk;
        }
        m_next = static_cast<char*>(m_chunks[m_chunkCount++]);
        m_end = m_next + kChunk;
        m_ready = whole ? m_end : m_next;
    }
    void* block = m_next;
    m_next += m_blockSize;
    // One call per step instead of a fault per page.
    while (m_ready < m_next) {
        const std::size_t step = std::min<std::size_t>(kReadyStep, std::size_t(m_end - m_ready));
        Prefault(m_ready, step);
        m_ready += step;
    }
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
    // The first chunk stays as it is, for the many small mines made and
    // freed in turn; a big mine that closes hands the memory of the others
    // back, yet the next big mine finds them still mapped.
    if (m_chunkCount == 0)
        return;
    for (std::size_t i = 1; i < m_chunkCount; ++i)
        LetGo(m_chunks[i]);
    m_spareCount += m_chunkCount - 1;
    m_chunkCount = 1;
    m_free = nullptr;
    m_next = static_cast<char*>(m_chunks[0]);
    m_end = m_next + kChunk;
    m_ready = m_next;
}

std::size_t PoolBytesInUse() { return g_bytesInUse; }

std::size_t PoolBytesMapped() { return g_bytesMapped; }

std::size_t LargeArrayBytesMapped() { return g_largeBytes; }

void* AllocateLargeArray(std::size_t Bytes)
{
    // Huge pages only for an array that fills most of one.
    void* p = MapAligned(Bytes, Bytes >= kChunk / 2);
    if (!p)
        throw std::bad_alloc();
    g_largeBytes += LargeBlockBytes(Bytes);
    // Not written ahead: an array may be reserved for counts a file states,
    // more than it then holds.
    return p;
}

void FreeLargeArray(void* P, std::size_t Bytes) noexcept
{
    if (!P)
        return;
    g_largeBytes -= LargeBlockBytes(Bytes);
    UnmapLarge(P, Bytes);
}
