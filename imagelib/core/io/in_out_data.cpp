/*
 * Provides a read and write stream over a block of memory, in a fixed and a growing form. Both
 * share one position, a length that marks the end of the valid data, and a capacity that bounds
 * them. Writing or seeking beyond the length extends it; the growing form asks a callback for a
 * larger block when a write does not fit.
 */
#include "core/io/in_out_data.h"

#include <algorithm>
#include <climits>
#include <cstring>

// A null block gets capacity 0. The clamp of length_ reads capacity_, so the class must declare
// capacity_ first.
InOutData::InOutData(unsigned char* data, int capacity, int length)
    : data_(data), capacity_(data && capacity > 0 ? capacity : 0),
      length_(std::clamp(length, 0, capacity_)) {}

int InOutData::read(void* buffer, int n) {
    int count = std::min(n, length_ - position_);
    if (count <= 0) return count;
    std::memcpy(buffer, data_ + position_, size_t(count));
    position_ += count;
    return count;
}

int InOutData::write(const void* buffer, int n) {
    // A write that does not fit is cut short: with 3 bytes of room, a request for 10 stores 3 and
    // returns 3.
    int count = std::min(n, capacity_ - position_);
    if (count <= 0) return count;
    std::memcpy(data_ + position_, buffer, size_t(count));
    position_ += count;
    length_ = std::max(length_, position_);
    return count;
}

int InOutData::flush() {
    return 0;
}

long InOutData::seek(long offset, int whence) {
    long target;
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = position_ + offset;
        break;
    case 2:
        target = length_ + offset;
        break;
    default:
        return -1;
    }
    // The limit is the capacity, not the length, and a refused seek moves nothing. Success answers
    // 0, so the new position comes from tell.
    if (target < 0 || target > capacity_) return -1;
    position_ = int(target);
    length_ = std::max(length_, position_);
    return 0;
}

long InOutData::tell() {
    return position_;
}

GrowingInOutData::GrowingInOutData(unsigned char* block, int capacity, int length, void* user,
                                   dGrowCallback grow, int step)
    : InOutData(block, capacity, length), user_(user), grow_(grow), step_(std::max(step, 1)) {}

// Unlike the base form, this stores all n bytes or none.
int GrowingInOutData::write(const void* buffer, int n) {
    long end = long(position_) + n;
    if (n < 1 || end < 1) return 0;
    if (end > capacity_) {
        if (!grow_) return 0;
        // The size is rounded up to a whole number of steps: end = 1030 with a step of 512 gives
        // 1536.
        long size = (end + step_ - 1) / step_ * step_;
        if (size > INT_MAX) return 0;
        void* grown = grow_(user_, data_, size);
        // The members change only after the callback succeeds, so a failure leaves the stream on
        // its old block.
        if (!grown) return 0;
        data_ = static_cast<unsigned char*>(grown);
        capacity_ = int(size);
    }
    std::memcpy(data_ + position_, buffer, size_t(n));
    position_ = int(end);
    length_ = std::max(length_, position_);
    return n;
}
