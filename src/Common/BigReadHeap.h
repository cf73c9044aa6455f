#pragma once

// For the length of a big read (an import, a saved list's parse): memory
// that is freed stays with the program and is handed out again, instead of
// going back to the system and being faulted in anew for the next list or
// buffer. On a virtual machine a page fault costs about as much as filling
// the page. Threads started meanwhile share the one heap, and the heap's
// pages are huge ones where the system allows. At the end the heap is
// trimmed back.
class BigReadHeap {
public:
    BigReadHeap();
    ~BigReadHeap();
    BigReadHeap(const BigReadHeap &) = delete;
    BigReadHeap &operator=(const BigReadHeap &) = delete;
};
