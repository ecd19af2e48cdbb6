/*
 * Holds one heap block and frees the old one before allocating the next, so contents never carry
 * over.
 */
#include "core/model/heap_block.h"

#include <cstdlib>

#include "core/model/pixel_memory.h"

dHeapBlock::~dHeapBlock() {
    release();
}

bool dHeapBlock::allocate(size_t bytes) {
    release();
    block_ = dAllocatePixels(bytes);
    return block_ != nullptr;
}

void dHeapBlock::release() {
    std::free(block_);
    block_ = nullptr;
}
