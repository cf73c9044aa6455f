#pragma once

#include <cstddef>
#include <cstdint>

// Asks the kernel to back the whole 2 MB pages inside [P, P + BYTES) with
// huge pages. The big buffers of a list's read are filled once from front to
// back, and on a virtual machine each fault of a small page costs as much as
// filling it; a hint only, nothing happens where the system has no such pages.
void adviseHugePages(const void *p, std::size_t bytes);
// The same for an address range whose bytes are not to be read (memory
// just allocated).
void adviseHugePagesAt(std::uintptr_t address, std::size_t bytes);
