#include "core/model/global_memory.h"

#include <cstdlib>
#include <new>

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
    auto* block = new (std::nothrow) dGlobalBlock;
    if (!block) return nullptr;
    if (bytes) {
        block->data = static_cast<unsigned char*>(flags & GMEM_ZEROINIT ? std::calloc(bytes, 1)
                                                                        : std::malloc(bytes));
        if (!block->data) {
            delete block;
            return nullptr;
        }
        block->size = bytes;
    }
    return block;
}

void* GlobalLock(HGLOBAL block) {
    if (!block || !block->data) return nullptr;
    ++block->lock_count;
    return block->data;
}

int GlobalUnlock(HGLOBAL block) {
    if (!block || block->lock_count <= 0) return 0;
    return --block->lock_count;
}

size_t GlobalSize(HGLOBAL block) {
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (block) {
        std::free(block->data);
        delete block;
    }
    return nullptr;
}

void* dWinGlobalLock(HGLOBAL block) {
    return GlobalLock(block);
}

int dWinGlobalUnlock(HGLOBAL block) {
    return GlobalUnlock(block);
}
