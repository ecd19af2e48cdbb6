#pragma once
// Where images get the memory of their pixels.

#include <cstddef>

/// The size of the kernel's huge pages, to which large pixel buffers are aligned.
constexpr size_t dHugePageBytes = size_t(2) << 20;
/// The size from which pixel buffers are placed on huge pages: from here on malloc maps
/// every block afresh (its adaptive mapping threshold stops at 32 MiB), so each one is
/// faulted in anew. Smaller blocks are left to malloc, which hands freed ones back warm; an
/// aligned request would keep them from its heap.
constexpr size_t dHugeBufferBytes = size_t(32) << 20;

/// Allocates bytes of uncleared pixel memory, or null when memory runs out. The block is
/// freed with std::free (or grown with std::realloc), as any malloc block. Blocks of
/// dHugeBufferBytes and more start on a dHugePageBytes boundary and ask the kernel to back
/// them with transparent huge pages: faulting in a fresh photo-sized buffer page by page
/// costs more than a pass of work over it.
void* dAllocatePixels(size_t bytes);
