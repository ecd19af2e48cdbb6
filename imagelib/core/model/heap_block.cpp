#include "core/model/heap_block.h"

#include <cstdlib>

dHeapBlock::~dHeapBlock() {
    release();
}

bool dHeapBlock::allocate(size_t bytes) {
    release();
    block_ = std::malloc(bytes);
    return block_ != nullptr;
}

void dHeapBlock::release() {
    std::free(block_);
    block_ = nullptr;
}
