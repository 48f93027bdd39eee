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

// Writes the pages lying whole inside [P, P + Bytes) in one call, before a
// buffer is filled: its contents stay as they are.
void PrefaultRange(void* P, std::size_t Bytes);

// The size of the heap's free top, 0 where that is not known. It walks every
// free block, so it is for tests and figures, never for a step of a read.
std::size_t HeapTopBytes();
