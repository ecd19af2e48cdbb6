#include "formats/codec/byte_block.h"

#include <cstdlib>
#include <cstring>

OByteBlock::OByteBlock(const OByteBlock& other) {
    assign(other.data_, other.length_);
}

OByteBlock& OByteBlock::operator=(const OByteBlock& other) {
    if (this != &other) assign(other.data_, other.length_);
    return *this;
}

OByteBlock::~OByteBlock() {
    reset();
}

void OByteBlock::reset() {
    std::free(data_);
    data_ = nullptr;
    length_ = 0;
}

bool OByteBlock::assign(const void* source, int32_t length) {
    reset();
    if (length < 0) return false;
    // One byte at least, so an empty block still has a distinct address to copy from.
    data_ = static_cast<uint8_t*>(std::malloc(length > 0 ? length : 1));
    if (!data_) return false;
    if (source && length > 0) std::memcpy(data_, source, length);
    length_ = length;
    return true;
}
