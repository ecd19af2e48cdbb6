/*
 * Manages memory blocks made of a small record that points to separately allocated data and
 * carries a lock count; the two dWinGlobal calls just forward to the dWin ones.
 */
#include "core/model/global_memory.h"

#include <cstdlib>
#include <new>

HGLOBAL dWin::GlobalAlloc(uint32_t flags, size_t bytes) {
    auto* block = new (std::nothrow) dGlobalBlock;
    if (!block) return nullptr;
    if (bytes) {
        block->data = static_cast<unsigned char*>(flags & GMEM_ZEROINIT ? std::calloc(bytes, 1)
                                                                        : std::malloc(bytes));
        // The record goes too when its data cannot be had, so a caller gets a whole block or null.
        if (!block->data) {
            delete block;
            return nullptr;
        }
        block->size = bytes;
    }
    return block;
}

void* dWin::GlobalLock(HGLOBAL block) {
    if (!block || !block->data) return nullptr;
    ++block->lock_count;
    return block->data;
}

int dWin::GlobalUnlock(HGLOBAL block) {
    // The count stops at 0: after two locks, three unlocks answer 1, 0 and 0.
    if (!block || block->lock_count <= 0) return 0;
    return --block->lock_count;
}

size_t dWin::GlobalSize(HGLOBAL block) {
    return block ? block->size : 0;
}

HGLOBAL dWin::GlobalFree(HGLOBAL block) {
    if (block) {
        std::free(block->data);
        delete block;
    }
    return nullptr;
}

void* dWinGlobalLock(HGLOBAL block) {
    return dWin::GlobalLock(block);
}

int dWinGlobalUnlock(HGLOBAL block) {
    return dWin::GlobalUnlock(block);
}
