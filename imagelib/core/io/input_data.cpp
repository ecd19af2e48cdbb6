#include "core/io/input_data.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/io/stream_block.h"

InputData::InputData(const unsigned char* data, int length)
    : data_(data), capacity_(data && length > 0 ? length : 0), length_(capacity_) {}

int InputData::read(void* buffer, int n) {
    // A position before the start has nothing to give; answering a count there would
    // report bytes that were never copied.
    if (position_ < 0) return -1;
    const long rest = length_ - position_;
    // Far beyond the end the distance no longer fits an int: it stays negative, never
    // wrapping into a count of bytes that were never copied.
    if (rest < 0) return int(std::max<long>(rest, -INT_MAX));
    const int count = int(std::min<long>(n, rest));
    if (count > 0) {
        std::memcpy(buffer, data_ + position_, size_t(count));
        position_ += count;
    }
    return count;
}

long InputData::seek(long offset, int whence) {
    position_ = dMemorySeekPosition(position_, length_, offset, whence);
    return 0;
}

long InputData::tell() {
    return position_;
}

template <class File>
BufferedInputData<File>::BufferedInputData(File file) : InputData(nullptr, 0), file_(file) {
    const dStreamBlock block = dNewStreamBlock();
    data_ = block.data;
    capacity_ = block.capacity;
}

template <class File> BufferedInputData<File>::~BufferedInputData() {
    // Bytes read ahead but not handed out are given back, so that the caller's file is
    // left just after what was consumed and the next reader starts there.
    if (length_ > position_) dLseekFile(file_, -long(length_ - position_), 1);
    std::free(block());
}

template <class File> int BufferedInputData<File>::fill(unsigned char* target, int n) {
    int got = dReadFile(file_, target, n);
    if (got <= 0)
        file_position_ = -1;
    else if (file_position_ != -1)
        file_position_ += got;
    return got;
}

template <class File> int BufferedInputData<File>::read(void* buffer, int n) {
    auto* out = static_cast<unsigned char*>(buffer);
    int available = int(length_ - position_);
    if (available >= n) {
        if (n > 0) {
            std::memcpy(out, data_ + position_, size_t(n));
            position_ += n;
        }
        return n;
    }
    if (available > 0) std::memcpy(out, data_ + position_, size_t(available));
    int rest = n - available;
    position_ = 0;
    length_ = 0;
    int count;
    if (rest > capacity_) {
        count = fill(out + available, rest);
    } else {
        int got = fill(block(), capacity_);
        length_ = std::max(got, 0);
        count = std::min(rest, length_);
        if (count > 0) std::memcpy(out + available, data_, size_t(count));
        position_ = count;
    }
    return count < 0 ? available : available + count;
}

template <class File> long BufferedInputData<File>::seek(long offset, int whence) {
    if (whence == 1) offset += position_ - length_;
    position_ = length_ = 0;
    file_position_ = dLseekFile(file_, offset, whence);
    return file_position_;
}

template <class File> long BufferedInputData<File>::tell() {
    if (file_position_ == -1) {
        file_position_ = dLseekFile(file_, 0, 1);
        if (file_position_ == -1) return -1;
    }
    return file_position_ + position_ - length_;
}

template class BufferedInputData<int>;
template class BufferedInputData<HANDLE>;
template class BufferedInputData<FILE*>;
template class BufferedInputData<dVFile>;
