/*
 * Owns one heap block of bytes: moves hand it over, copy duplicates it and the destructor frees
 * it. Since free and realloc act on data_, it must come from a matching allocator.
 */
#include "core/model/pixel_block.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/model/pixel_memory.h"

dPixelBlock::dPixelBlock(dPixelBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

dPixelBlock& dPixelBlock::operator=(dPixelBlock&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

dPixelBlock::~dPixelBlock() {
    std::free(data_);
}

dPixelBlock dPixelBlock::allocate(size_t size) {
    if (size == 0) return {};
    return {static_cast<uint8_t*>(dAllocatePixels(size)), size};
}

dPixelBlock dPixelBlock::zeroed(size_t size) {
    if (size == 0) return {};
    return {static_cast<uint8_t*>(std::calloc(size, 1)), size};
}

dPixelBlock dPixelBlock::copy() const {
    dPixelBlock block = allocate(size_);
    if (!block.empty()) std::memcpy(block.data_, data_, size_);
    return block;
}

bool dPixelBlock::resize(size_t size) {
    if (size == size_) return true;
    // Handled apart because what realloc does for size 0 varies between platforms.
    if (size == 0) {
        *this = dPixelBlock();
        return true;
    }
    // Held in a temporary since a failed realloc returns null and leaves the old block valid; a
    // failed shrink still succeeds, keeping that larger block.
    auto* moved = static_cast<uint8_t*>(std::realloc(data_, size));
    if (moved)
        data_ = moved;
    else if (size > size_)
        return false;
    size_ = size;
    return true;
}
