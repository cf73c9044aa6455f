/*
 * Shrinks a byte range to the 2 MiB-aligned blocks wholly inside it and advises huge pages there
 * on Linux; elsewhere it does nothing.
 */
#include "Common/HugePages.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace {

void adviseRange(std::uintptr_t at, std::size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    // Start rounds up and end rounds down: 0x100000 plus 4 MiB covers 0x200000 to 0x400000.
    const std::uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = (at + bytes) & ~(kHuge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)at;
    (void)bytes;
#endif
}

} // namespace

void adviseHugePages(const void *p, std::size_t bytes)
{
    adviseRange(reinterpret_cast<std::uintptr_t>(p), bytes);
}

void adviseHugePagesAt(std::uintptr_t address, std::size_t bytes)
{
    adviseRange(address, bytes);
}
