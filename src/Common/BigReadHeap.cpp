#include "Common/BigReadHeap.h"

#include "Common/HugePages.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> g_depth{0};
// The size reserveProgramHeap() took, 0 when it did not run.
std::atomic<std::size_t> g_programHeap{0};

#if defined(__GLIBC__)
int trimAbove(std::size_t heap)
{
    // The reserved heap and some room beyond it are never given back.
    const std::size_t bytes = heap + (std::size_t(64) << 20);
    return bytes > std::size_t(1) << 30 ? 1 << 30 : int(bytes);
}

void programSettings()
{
    // glibc's own limit: eight heaps a core
    mallopt(M_ARENA_MAX, 8 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    const std::size_t heap = g_programHeap.load();
    if (heap == 0) {
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        mallopt(M_TOP_PAD, 128 << 10);
        malloc_trim(0);
        return;
    }
    // Blocks up to 32 MB (glibc's largest) from the reserved heap.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, trimAbove(heap));
    mallopt(M_TOP_PAD, 128 << 10);
}

// One block of BYTES from the calling thread's heap, its pages hinted huge
// before anything is written there, and freed at once: the heap keeps the
// room for what is allocated next. False when there was no such block.
bool growHeapBy(std::size_t bytes)
{
    void *p = std::malloc(bytes);
    if (!p)
        return false;
    adviseHugePagesAt(reinterpret_cast<std::uintptr_t>(p), bytes);
    std::free(p);
    return true;
}

// Grows the heap at once by room for a whole parse and gives it back, its
// pages advised to be huge: what is allocated next lies there, faulted in
// two megabytes at a time instead of four kilobytes. Only address space is
// taken; a page costs nothing until it is written. A heap that already has
// the room (reserveProgramHeap()) is left as it is.
void growHugeHeap()
{
    constexpr size_t kBlock = 24 << 20; // under the mmap threshold: taken from the heap itself
    constexpr int kBlocks = 8;
    char *const before = static_cast<char *>(sbrk(0));
    void *blocks[kBlocks] = {};
    for (int i = 0; i < kBlocks; ++i) {
        blocks[i] = std::malloc(kBlock);
        // A thread's own heap, not the program break's, is left as it is.
        if (i == 0 && sbrk(0) == before)
            break;
    }
    char *const after = static_cast<char *>(sbrk(0));
    if (before != reinterpret_cast<char *>(-1) && after > before)
        adviseHugePages(before, static_cast<size_t>(after - before));
    for (int i = kBlocks - 1; i >= 0; --i)
        std::free(blocks[i]);
}
#endif

} // namespace

BigReadHeap::BigReadHeap()
{
#if defined(__GLIBC__)
    if (g_depth.fetch_add(1) == 0) {
        // Blocks up to 32 MB (glibc's largest) from the heap, a heap that is
        // not trimmed under 256 MB and grows 8 MB at a time.
        const std::size_t heap = g_programHeap.load();
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, heap != 0 ? trimAbove(heap) : 256 << 20);
        mallopt(M_TOP_PAD, 8 << 20);
        // Threads started from here on share this heap rather than each
        // growing one of its own: what one frees, another uses again.
        mallopt(M_ARENA_MAX, 1);
        growHugeHeap();
    }
#endif
}

BigReadHeap::~BigReadHeap()
{
#if defined(__GLIBC__)
    if (g_depth.fetch_sub(1) == 1)
        programSettings();
#endif
}

void reserveProgramHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    if (bytes == 0 || g_programHeap.load() != 0)
        return;
    g_programHeap = bytes;
    programSettings();
    // The whole size from the heap itself, not as a mapping of its own.
    mallopt(M_MMAP_MAX, 0);
    const bool grown = growHeapBy(bytes);
    mallopt(M_MMAP_MAX, 65536);
    if (!grown) {
        g_programHeap = 0;
        programSettings();
    }
#else
    (void)bytes;
#endif
}

void settleProgramHeap()
{
#if defined(__GLIBC__)
    if (g_programHeap.exchange(0) != 0 && g_depth.load() == 0)
        programSettings();
#endif
}

void reserveThreadHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(Q_OS_LINUX)
    // Only while the program's heap is reserved: elsewhere the block would
    // be a mapping of its own, given back at once.
    if (g_programHeap.load() == 0)
        return;
    // glibc gives a thread a heap of its own that it makes writable a page
    // or so at a time, one system call each, as the thread allocates: one
    // block of the whole size makes it writable in one go.
    growHeapBy(bytes);
#else
    (void)bytes;
#endif
}
