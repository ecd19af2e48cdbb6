/*
 * Collects written bytes in memory, either in a caller's fixed buffer or in a block that is passed
 * on to a file. In the file forms position_ counts the bytes waiting in the block, and flush
 * empties it before a seek, a tell, a write that does not fit or destruction. file_position_
 * follows the file's offset by adding counts, until a failed write makes it unknown again.
 */
#include "core/io/output_data.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/io/stream_block.h"

OutputData::OutputData(unsigned char* data, int capacity)
    : data_(data), capacity_(data && capacity > 0 ? capacity : 0) {}

int OutputData::write(const void* buffer, int n) {
    // Before the start there is no room; writing there would land outside the buffer.
    if (position_ < 0) return -1;
    const long room = capacity_ - position_;
    // Far beyond the end the distance no longer fits an int: it stays negative, never
    // wrapping into a count of bytes that were never written.
    if (room < 0) return int(std::max<long>(room, -INT_MAX));
    // With capacity 10 and position 8, a write of 5 copies 2 bytes and returns 2.
    const int count = int(std::min<long>(n, room));
    if (count > 0) {
        std::memcpy(data_ + position_, buffer, size_t(count));
        written_ += count;
        position_ += count;
    }
    return count;
}

int OutputData::flush() {
    return 0;
}

long OutputData::seek(long offset, int whence) {
    position_ = dMemorySeekPosition(position_, written_, offset, whence);
    return 0;
}

long OutputData::tell() {
    return position_;
}

template <class File>
BufferedOutputData<File>::BufferedOutputData(File file) : OutputData(nullptr, 0), file_(file) {
    const dStreamBlock block = dNewStreamBlock();
    data_ = block.data;
    capacity_ = block.capacity;
}

template <class File> BufferedOutputData<File>::~BufferedOutputData() {
    flush();
    std::free(data_);
}

template <class File> int BufferedOutputData<File>::flush() {
    if (position_ <= 0) return 0;
    int waiting = int(position_);
    int put = dWriteFile(file_, data_, waiting);
    // The block is emptied even when the write fell short, so those bytes are not sent again.
    written_ = position_ = 0;
    if (put != waiting) {
        file_position_ = -1;
        return -1;
    }
    if (file_position_ != -1) file_position_ += put;
    return 0;
}

template <class File> int BufferedOutputData<File>::write(const void* buffer, int n) {
    if (n <= 0) return 0;
    // With a capacity of 4096 and 4000 bytes waiting, a write of 200 flushes the 4000 and then
    // starts the block afresh.
    if (capacity_ - position_ < n) {
        if (flush() != 0) return -1;
        if (n > capacity_) {
            int put = dWriteFile(file_, buffer, n);
            if (put != n) {
                file_position_ = -1;
                return -1;
            }
            if (file_position_ != -1) file_position_ += n;
            return n;
        }
    }
    std::memcpy(data_ + position_, buffer, size_t(n));
    written_ += n;
    position_ += n;
    return n;
}

template <class File> long BufferedOutputData<File>::seek(long offset, int whence) {
    // Waiting bytes belong at the old offset, so they must leave before the file moves.
    flush();
    file_position_ = dLseekFile(file_, offset, whence);
    return file_position_;
}

template <class File> long BufferedOutputData<File>::tell() {
    flush();
    // The file is asked only while the offset is unknown.
    if (file_position_ == -1) file_position_ = dLseekFile(file_, 0, 1);
    return file_position_;
}

template class BufferedOutputData<int>;
template class BufferedOutputData<HANDLE>;
template class BufferedOutputData<FILE*>;
template class BufferedOutputData<dVFile>;
