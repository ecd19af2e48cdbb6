#pragma once
// A growing memory buffer that the image library's file classes read and write through a
// dVFile: the toolkit's in-memory image output, and the place where a stored PNG is
// gathered before it is decoded.

#include <cstdint>

#include "core/io/vfile.h"

class vMemoryFile {
  public:
    /// The buffer grows in steps of this many bytes.
    static constexpr int kGrowStep = 4096;

    vMemoryFile() = default;
    ~vMemoryFile() { free(); }
    vMemoryFile(const vMemoryFile&) = delete;
    vMemoryFile& operator=(const vMemoryFile&) = delete;

    /// Releases the buffer and zeroes every field.
    void free();

    const uint8_t* data() const { return data_; }
    int capacity() const { return capacity_; }
    int size() const { return size_; }
    int position() const { return position_; }

    /// whence 1 from the position, 2 from the size, anything else from the start. A
    /// position beyond the capacity grows the buffer; the size becomes at least the
    /// position. The new position, or -1 (negative, or no memory).
    int seek(int offset, int whence);
    /// Copies up to length bytes from the position; the count (0 at the end).
    int read(void* buffer, int length);
    /// Writes length bytes at the position, growing the buffer as needed; the size grows
    /// to cover them (bytes beyond them stay). The length, or 0 when memory runs out.
    int write(const void* buffer, int length);
    /// Writes the bytes at the position (the write rule); false when memory runs out.
    bool append(const void* bytes, int length) { return length == 0 || write(bytes, length) > 0; }

    /// A dVFile over this buffer, which it borrows.
    dVFile vfile() { return dVFile(this, &seek_callback, &read_callback, &write_callback); }

    static int seek_callback(void* handle, int offset, int whence);
    static int read_callback(void* handle, void* buffer, int length);
    static int write_callback(void* handle, const void* buffer, int length);

  private:
    /// Makes the capacity hold `needed` bytes, in whole steps; false when it cannot.
    bool reserve(int64_t needed);

    uint8_t* data_ = nullptr;
    int capacity_ = 0;
    int size_ = 0;
    int position_ = 0;
};
