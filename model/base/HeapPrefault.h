#pragma once
// Reading a model makes a great many small objects and strings. Where the
// allocator is glibc's, their pages would each be faulted in on first touch,
// which costs more than building the objects; PrefaultHeap has the heap hold
// at least Bytes free where its next blocks come from (the top, or a free
// block of that size) and writes those pages in a single call.
// Nothing is allocated for the caller and no content changes; elsewhere (and
// under AddressSanitizer) it does nothing.
#include <cstddef>

void PrefaultHeap(std::size_t Bytes);

// Writes the pages of a heap buffer before it is filled, as PrefaultRange
// does for mapped memory; under AddressSanitizer, whose heap is its own, it
// does nothing.
void PrefaultHeapBuffer(void* P, std::size_t Bytes);

// Fixes glibc's mmap and trim thresholds for the whole process, at the
// values its own dynamic threshold would reach: blocks of a few MiB keep
// coming from the heap and a grown top is not trimmed away before a read
// uses it, which the heap steps ahead of a read rely on. Called once, at
// program start, before anything is read; elsewhere (and under
// AddressSanitizer) it does nothing.
void SetProgramAllocatorPolicy();

// The size of the heap's free top, 0 where that is not known. It walks every
// free block, so it is for tests and figures, never for a step of a read.
std::size_t HeapTopBytes();
