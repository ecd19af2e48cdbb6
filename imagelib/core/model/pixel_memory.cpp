#include "core/model/pixel_memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void* dAllocatePixels(size_t bytes) {
    if (bytes < dHugeBufferBytes) return std::malloc(bytes);
    void* block = nullptr;
    if (posix_memalign(&block, dHugePageBytes, bytes) != 0) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole huge pages can be backed by one. The advice is a hint: where the kernel
    // has no transparent huge pages it fails, and the block works with small pages.
    (void)madvise(block, bytes - bytes % dHugePageBytes, MADV_HUGEPAGE);
#endif
    return block;
}
