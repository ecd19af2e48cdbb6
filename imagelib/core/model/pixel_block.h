#pragma once
// A block of pixel bytes with one owner at a time, handed on without a copy: the raster a
// decoder made becomes the rows of the picture that edits it. The block is a malloc block,
// as an image's own buffer is, so a buffer an image gives up is taken over as it is.

#include "core/api/quor_api.h"
#include <cstddef>
#include <cstdint>

QUOR_API_BEGIN

class dPixelBlock {
  public:
    dPixelBlock() = default;
    /// Takes over `size` bytes at `data`, a block from malloc (null for none).
    dPixelBlock(uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    dPixelBlock(dPixelBlock&& other) noexcept;
    dPixelBlock& operator=(dPixelBlock&& other) noexcept;
    dPixelBlock(const dPixelBlock&) = delete;
    dPixelBlock& operator=(const dPixelBlock&) = delete;
    ~dPixelBlock();

    /// A block of `size` uncleared bytes, placed as pixel memory is (a large one on huge
    /// pages); empty when memory runs out.
    static dPixelBlock allocate(size_t size);
    /// A block of `size` zero bytes; empty when memory runs out. A large one is mapped zero
    /// by the kernel and written only where its owner writes.
    static dPixelBlock zeroed(size_t size);
    /// A copy of the bytes; empty when memory runs out.
    dPixelBlock copy() const;
    /// Makes the block `size` bytes, the first ones kept (they may move). A larger size can
    /// fail for want of memory: false, and the block is as it was. A smaller one cannot:
    /// where the memory cannot be given back, the block is counted smaller all the same.
    bool resize(size_t size);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

QUOR_API_END
