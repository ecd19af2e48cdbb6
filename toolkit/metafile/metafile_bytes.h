#pragma once
// Little-endian reads from a bounded block: every read checks its offset and length against
// the block and reports a short block as false instead of reading past it.

#include <cstddef>
#include <cstdint>
#include <cstring>

class MetafileBytes {
  public:
    MetafileBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }
    /// True when [offset, offset + length) lies inside the block.
    bool has(size_t offset, size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    bool u16(size_t offset, uint16_t& value) const {
        if (!has(offset, 2)) return false;
        value = uint16_t(data_[offset] | data_[offset + 1] << 8);
        return true;
    }
    bool i16(size_t offset, int16_t& value) const {
        uint16_t raw;
        if (!u16(offset, raw)) return false;
        value = int16_t(raw);
        return true;
    }
    bool u32(size_t offset, uint32_t& value) const {
        if (!has(offset, 4)) return false;
        value = uint32_t(data_[offset]) | uint32_t(data_[offset + 1]) << 8 |
                uint32_t(data_[offset + 2]) << 16 | uint32_t(data_[offset + 3]) << 24;
        return true;
    }
    bool i32(size_t offset, int32_t& value) const {
        uint32_t raw;
        if (!u32(offset, raw)) return false;
        value = int32_t(raw);
        return true;
    }
    bool f32(size_t offset, float& value) const {
        uint32_t raw;
        if (!u32(offset, raw)) return false;
        std::memcpy(&value, &raw, 4);
        return true;
    }
    /// The part [offset, offset + length), or an empty block when it does not fit.
    MetafileBytes sub(size_t offset, size_t length) const {
        if (!has(offset, length)) return MetafileBytes(nullptr, 0);
        return MetafileBytes(data_ + offset, length);
    }

  private:
    const uint8_t* data_;
    size_t size_;
};
