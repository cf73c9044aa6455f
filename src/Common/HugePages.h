#pragma once

#include <cstddef>

// Asks the kernel to back the whole 2 MB pages inside [P, P + BYTES) with
// huge pages. The big buffers of a list's read are filled once from front to
// back, and on a virtual machine each fault of a small page costs as much as
// filling it; a hint only, nothing happens where the system has no such pages.
void adviseHugePages(const void *p, std::size_t bytes);

// For a thread about to build big structures (a file's records, a list's
// keys): BYTES of room in the heap it allocates from, taken at once and
// hinted as huge pages. BYTES stays under the program's mmap threshold
// (32 MB with reserveProgramHeap()), or it would be a mapping of its own.
void reserveThreadHeap(std::size_t bytes);
