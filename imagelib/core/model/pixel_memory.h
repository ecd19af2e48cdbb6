#pragma once
// Where images get the memory of their pixels.

#include <cstddef>

/// The size and alignment from which pixel buffers are placed for the kernel's huge pages.
constexpr size_t dHugePageBytes = size_t(2) << 20;

/// Allocates bytes of uncleared pixel memory, or null when memory runs out. The block is
/// freed with std::free (or grown with std::realloc), as any malloc block. Blocks of
/// dHugePageBytes and more start on a dHugePageBytes boundary and ask the kernel to back
/// them with transparent huge pages: faulting in a fresh photo-sized buffer page by page
/// costs more than a pass of work over it.
void* dAllocatePixels(size_t bytes);
