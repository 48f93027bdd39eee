#pragma once
// Fixed-size blocks for the many small objects of a big mine (nodes,
// workings, pipe lists), carved in order from 2 MiB chunks that the kernel
// may back with huge pages: neighbours in creation order share pages, so
// walking a mine of a hundred thousand nodes misses the TLB far less.
//
// The model lives on one thread, so a pool takes no lock. Pools are
// process-wide: the objects of every open mine share them.
//
// Under AddressSanitizer every request goes to the global operators, so
// a use after free of a pooled object is still caught.
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TNV_POOL_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TNV_POOL_PASS_THROUGH 1
#endif
#endif
#ifndef TNV_POOL_PASS_THROUGH
#define TNV_POOL_PASS_THROUGH 0
#endif

class TObjectPool {
public:
    static constexpr std::size_t kChunkBytes = std::size_t(2) << 20;
    static constexpr bool kPassThrough = TNV_POOL_PASS_THROUGH != 0;

    // Blocks of ObjectSize rounded up to Align. Constant-initialised, so
    // objects may come and go during static construction.
    constexpr TObjectPool(std::size_t ObjectSize, std::size_t Align) noexcept
        : m_objectSize(ObjectSize), m_blockSize(RoundUp(ObjectSize, Align))
    {
    }
    // Gives the chunks back only when no block is out: objects that outlive
    // the pool at exit keep their memory.
    ~TObjectPool();
    TObjectPool(const TObjectPool&) = delete;
    TObjectPool& operator=(const TObjectPool&) = delete;

    // For the class operators: Size is what the new-expression asks for; a
    // size other than the pool's (a derived class) goes to the global
    // operators, as does everything under AddressSanitizer.
    void* New(std::size_t Size)
    {
        return !kPassThrough && Size == m_objectSize ? Allocate() : ::operator new(Size);
    }
    void Delete(void* Block, std::size_t Size) noexcept
    {
        if (!kPassThrough && Size == m_objectSize)
            Free(Block);
        else
            ::operator delete(Block, Size);
    }

    // A block of the pool: the last one freed, else the next one carved.
    // Throws std::bad_alloc when no chunk can be had.
    void* Allocate();
    // Block came from Allocate; null is ignored.
    void Free(void* Block) noexcept;

    std::size_t ObjectSize() const { return m_objectSize; }
    std::size_t BlockSize() const { return m_blockSize; }
    std::size_t LiveCount() const { return m_live; }
    // Chunks being carved or holding blocks, and chunks kept for reuse
    // whose memory the kernel may take back meanwhile.
    std::size_t ChunkCount() const { return m_chunkCount; }
    std::size_t SpareCount() const { return m_spareCount; }

private:
    struct TFreeBlock {
        TFreeBlock* next;
    };
    static constexpr std::size_t RoundUp(std::size_t N, std::size_t A)
    {
        N = N < sizeof(TFreeBlock) ? sizeof(TFreeBlock) : N;
        A = A < alignof(TFreeBlock) ? alignof(TFreeBlock) : A;
        return (N + A - 1) / A * A;
    }
    void* Carve();
    // Every block is free: carving starts afresh in the first chunk, the
    // others become spares.
    void ReleaseSpare() noexcept;

    std::size_t m_objectSize;
    std::size_t m_blockSize;
    TFreeBlock* m_free = nullptr;
    // The chunks in use (the last one is being carved), then the spares.
    // Kept apart from the chunks, so that a spare is never written to.
    void** m_chunks = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_chunkCount = 0;
    std::size_t m_spareCount = 0;
    char* m_next = nullptr;
    char* m_end = nullptr;
    char* m_ready = nullptr; // made ready up to here (m_next <= m_ready <= m_end)
    std::size_t m_live = 0;
};

// Bytes of the blocks now handed out by all pools; heap figures add this.
std::size_t PoolBytesInUse();
// Bytes of the chunks all pools hold, spares included.
std::size_t PoolBytesMapped();

// Large arrays read at random while a mine is built or read (the number
// index, the bounds points): from kLargeArrayBytes on they are mapped on
// 2 MiB boundaries, so that where the kernel gives huge pages a lookup
// anywhere in them does not miss the TLB. Smaller ones, and all under
// AddressSanitizer, come from the global operators.
inline constexpr std::size_t kLargeArrayBytes = std::size_t(1) << 20;
void* AllocateLargeArray(std::size_t Bytes);
// Bytes mapped for the large arrays now allocated (whole 2 MiB steps).
std::size_t LargeArrayBytesMapped();
void FreeLargeArray(void* P, std::size_t Bytes) noexcept;

template <class T> struct TLargeArrayAllocator {
    using value_type = T;
    TLargeArrayAllocator() = default;
    template <class U> TLargeArrayAllocator(const TLargeArrayAllocator<U>&) noexcept {}

    static bool Large(std::size_t N)
    {
        return !TObjectPool::kPassThrough && N >= kLargeArrayBytes / sizeof(T);
    }
    T* allocate(std::size_t N)
    {
        if (N > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(Large(N) ? AllocateLargeArray(N * sizeof(T))
                                        : ::operator new(N * sizeof(T)));
    }
    void deallocate(T* P, std::size_t N) noexcept
    {
        if (Large(N))
            FreeLargeArray(P, N * sizeof(T));
        else
            ::operator delete(P, N * sizeof(T));
    }
    template <class U> bool operator==(const TLargeArrayAllocator<U>&) const noexcept { return true; }
};
