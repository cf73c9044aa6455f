#include "Common/BigReadHeap.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
std::atomic<int> g_depth{0};
}

BigReadHeap::BigReadHeap()
{
#if defined(__GLIBC__)
    if (g_depth.fetch_add(1) == 0) {
        // Blocks up to 32 MB (glibc's largest) from the heap, a heap that is
        // not trimmed under 256 MB and grows 8 MB at a time.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_TOP_PAD, 8 << 20);
    }
#endif
}

BigReadHeap::~BigReadHeap()
{
#if defined(__GLIBC__)
    if (g_depth.fetch_sub(1) == 1) {
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        mallopt(M_TOP_PAD, 128 << 10);
        malloc_trim(0);
    }
#endif
}
