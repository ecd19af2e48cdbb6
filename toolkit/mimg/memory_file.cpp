/*
 * Keeps a file-like buffer in memory, with a position and a size that read, write and seek share.
 * Both seek and write go through reserve, which is where the buffer grows and may move, so a
 * pointer from data() holds only until the next of these calls or free. The static callbacks pass
 * a dVFile's calls on to the object given as its handle.
 */
#include "toolkit/mimg/memory_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>

void vMemoryFile::free() {
    std::free(data_);
    data_ = nullptr;
    capacity_ = size_ = position_ = 0;
}

bool vMemoryFile::reserve(int64_t needed) {
    if (needed <= capacity_) return true;
    // Rounds up to whole steps: 4097 bytes become 8192. The sum is 64-bit, so the limit can be
    // tested before the value is narrowed to int.
    int64_t grown = (needed + kGrowStep - 1) / kGrowStep * kGrowStep;
    if (grown > INT_MAX) return false;
    auto* data = static_cast<uint8_t*>(std::realloc(data_, size_t(grown)));
    // A failed realloc leaves the old block valid, and data_ still points to it.
    if (!data) return false;
    // The gap between the old capacity and a seek target reads as zero bytes.
    std::memset(data + capacity_, 0, size_t(grown - capacity_));
    data_ = data;
    capacity_ = int(grown);
    return true;
}

int vMemoryFile::seek(int offset, int whence) {
    int64_t base = whence == 1 ? position_ : whence == 2 ? size_ : 0;
    int64_t target = base + offset;
    if (target < 0 || !reserve(target)) return -1;
    position_ = int(target);
    if (position_ > size_) size_ = position_;
    return position_;
}

int vMemoryFile::read(void* buffer, int length) {
    if (!buffer || length < 0 || !data_) return 0;
    int count = size_ - position_ < length ? size_ - position_ : length;
    if (count <= 0) return 0;
    std::memcpy(buffer, data_ + position_, size_t(count));
    position_ += count;
    return count;
}

// Writes all or nothing. `buffer` must not point into this object's own data, which reserve may
// move.
int vMemoryFile::write(const void* buffer, int length) {
    if (!buffer || length <= 0) return 0;
    int64_t end = int64_t(position_) + length;
    if (!reserve(end)) return 0;
    std::memcpy(data_ + position_, buffer, size_t(length));
    position_ = int(end);
    if (position_ > size_) size_ = position_;
    return length;
}

int vMemoryFile::seek_callback(void* handle, int offset, int whence) {
    return handle ? static_cast<vMemoryFile*>(handle)->seek(offset, whence) : -1;
}

int vMemoryFile::read_callback(void* handle, void* buffer, int length) {
    return handle ? static_cast<vMemoryFile*>(handle)->read(buffer, length) : 0;
}

int vMemoryFile::write_callback(void* handle, const void* buffer, int length) {
    return handle ? static_cast<vMemoryFile*>(handle)->write(buffer, length) : 0;
}
