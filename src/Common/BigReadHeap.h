#pragma once

#include <cstddef>

// For the length of a big read (an import, a saved list's parse): memory
// that is freed stays with the program and is handed out again, instead of
// going back to the system and being faulted in anew for the next list or
// buffer. On a virtual machine a page fault costs about as much as filling
// the page. Threads started meanwhile share the one heap, and the heap's
// pages are huge ones where the system allows. At the end the heap goes back
// to the program's usual settings (trimmed, unless reserveProgramHeap() made
// it the program's own).
class BigReadHeap {
public:
    BigReadHeap();
    ~BigReadHeap();
    BigReadHeap(const BigReadHeap &) = delete;
    BigReadHeap &operator=(const BigReadHeap &) = delete;
};

// For a program that reads its big files as it starts (the window): BYTES of
// heap taken from the system in one piece, asked to be backed by huge pages,
// and kept for the program's life instead of being trimmed back. Untouched
// parts cost no memory. On a virtual machine this turns the start's tens of
// thousands of page faults into a few thousand. Call it first in main(),
// before any thread runs; elsewhere than on glibc it does nothing.
void reserveProgramHeap(std::size_t bytes);

// After the start: the heap back to glibc's usual settings and what is free
// in it given back to the system (an import running then does it at its end).
void settleProgramHeap();

// For a thread about to build big structures (a file's records, a list's
// keys) while the program's heap is reserved: BYTES of room in the heap the
// thread allocates from, taken at once and hinted as huge pages. BYTES stays
// under 32 MB, or it would be a mapping of its own.
void reserveThreadHeap(std::size_t bytes);
