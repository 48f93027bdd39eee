#pragma once
// Large blocks of memory taken straight from the system rather than from the
// heap: the object pools' chunks, the model's large arrays, the images a
// schema is drawn or exported into. A block starts on a huge-page boundary
// and covers whole huge pages, so that where the kernel gives huge pages a
// walk over it misses the TLB once per 2 MiB and faults once per 2 MiB.
// Where the system has no anonymous mappings the blocks come from
// aligned_alloc and the advice does nothing.
#include <cstddef>

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Bytes rounded up to whole huge pages.
std::size_t LargeBlockBytes(std::size_t Bytes);

// Whether the system keeps memory back for a block when it is mapped, or
// only once its pages are touched (a picture-sized surface of which a part
// is ever written).
enum class TLargeCommit { Committed, Reserved };

// A fresh block of LargeBlockBytes(Bytes) on a huge-page boundary, its pages
// not yet touched (they read as zeros). Null when there is no memory.
void* MapLarge(std::size_t Bytes, TLargeCommit Commit = TLargeCommit::Committed);
// P came from MapLarge with the same Bytes; null is ignored.
void UnmapLarge(void* P, std::size_t Bytes) noexcept;

// Asks for huge pages behind [P, P + Bytes); only advice: refused, the
// memory is the same, only slower to touch.
void AdviseHugePages(void* P, std::size_t Bytes) noexcept;

// Writes the pages lying whole inside [P, P + Bytes) in one call, before a
// buffer is filled: one call instead of a fault per page. The contents stay
// as they are.
void PrefaultRange(void* P, std::size_t Bytes) noexcept;

// Gives the pages of [P, P + Bytes) back to the system; the mapping stays.
// Now: at once, and the next touch finds zeros. WhenNeeded: only when the
// system runs short, so that until then using them again costs no faults;
// the contents are then undefined.
enum class TPagesBack { Now, WhenNeeded };
void ReleasePages(void* P, std::size_t Bytes, TPagesBack When) noexcept;

// A block of MapLarge that unmaps itself.
class TLargeBlock {
public:
    TLargeBlock() = default;
    // Throws std::bad_alloc when there is no memory.
    explicit TLargeBlock(std::size_t Bytes, TLargeCommit Commit = TLargeCommit::Committed);
    ~TLargeBlock() { UnmapLarge(m_data, m_bytes); }
    TLargeBlock(TLargeBlock&& Other) noexcept;
    TLargeBlock& operator=(TLargeBlock&& Other) noexcept;
    TLargeBlock(const TLargeBlock&) = delete;
    TLargeBlock& operator=(const TLargeBlock&) = delete;

    unsigned char* Data() const { return static_cast<unsigned char*>(m_data); }
    // The bytes asked for (the mapping may be larger).
    std::size_t Bytes() const { return m_bytes; }

private:
    void* m_data = nullptr;
    std::size_t m_bytes = 0;
};
