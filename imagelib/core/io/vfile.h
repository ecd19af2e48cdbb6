#pragma once
// A file made of caller callbacks, through which a program hands the library any byte
// source or target of its own.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Seeks to offset from whence (0 start, 1 current position, 2 end); the new position or -1.
using dVFileSeek = int (*)(void* handle, int offset, int whence);
/// Reads up to length bytes; the count read, or a value not above 0.
using dVFileRead = int (*)(void* handle, void* buffer, int length);
/// Writes up to length bytes; the count written, or a value not above 0.
using dVFileWrite = int (*)(void* handle, const void* buffer, int length);

class dVFile {
  public:
    dVFile() = default;
    dVFile(void* handle, dVFileSeek seek_callback, dVFileRead read_callback,
           dVFileWrite write_callback)
        : handle_(handle), seek_(seek_callback), read_(read_callback), write_(write_callback) {}
    dVFile(const dVFile&) = default;
    dVFile& operator=(const dVFile&) = default;

    /// The seek callback's answer; -1 without one.
    int seek(int offset, int whence) const { return seek_ ? seek_(handle_, offset, whence) : -1; }
    /// The read callback's answer; 0 without one.
    int read(void* buffer, int n) const { return read_ ? read_(handle_, buffer, n) : 0; }
    /// The write callback's answer; 0 without one.
    int write(const void* buffer, int n) const { return write_ ? write_(handle_, buffer, n) : 0; }

    void* handle() const { return handle_; }

  private:
    void* handle_ = nullptr;
    dVFileSeek seek_ = nullptr;
    dVFileRead read_ = nullptr;
    dVFileWrite write_ = nullptr;
};

QUOR_API_END
