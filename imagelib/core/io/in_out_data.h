#pragma once
// Read/write streams for the writers that go back to patch what they wrote: the memory
// form (the base class), a form whose memory grows through a caller's callback, and the
// unbuffered forms over a descriptor, a HANDLE, a stdio FILE* and a caller's dVFile.

#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/file_primitives.h"

QUOR_API_BEGIN

/// A read/write stream over a caller's buffer of fixed capacity.
class InOutData {
  public:
    /// The buffer holds length valid bytes (clamped to the capacity) and is used from its
    /// start; the stream never owns it.
    InOutData(unsigned char* data, int capacity, int length = 0);
    InOutData(const InOutData&) = delete;
    InOutData& operator=(const InOutData&) = delete;
    virtual ~InOutData() = default;

    /// Copies up to n of the valid bytes from the position and advances; the count.
    virtual int read(void* buffer, int n);
    /// Copies as many of the n bytes as fit, advances and extends the length; the count.
    virtual int write(const void* buffer, int n);
    virtual int flush();
    /// Moves within 0 .. capacity (a move past the length lengthens the stream) and answers
    /// 0; -1 for a target outside or another whence, changing nothing. The file forms
    /// answer the new position or -1.
    virtual long seek(long offset, int whence);
    virtual long tell();

    unsigned char* data() const { return data_; }
    int capacity() const { return capacity_; }
    int length() const { return length_; }
    int position() const { return position_; }

  protected:
    unsigned char* data_;
    int capacity_;
    int length_;
    int position_ = 0;
};

/// Answers a block of at least size bytes that holds the old contents (it may move), or
/// null when it cannot.
using dGrowCallback = void* (*)(void* user, void* block, long size);

/// A memory read/write stream whose block grows in steps through the caller's callback.
/// The block stays the caller's: the callback tells it where the block ends up.
class GrowingInOutData : public InOutData {
  public:
    /// step is the growth granularity in bytes (a step below 1 counts as 1).
    GrowingInOutData(unsigned char* block, int capacity, int length, void* user, dGrowCallback grow,
                     int step);

    /// Writes all n bytes, growing the block to a multiple of the step first when needed;
    /// n, or 0 when n < 1 or the block cannot grow.
    int write(const void* buffer, int n) override;

  private:
    void* user_;
    dGrowCallback grow_;
    int step_;
};

/// An unbuffered read/write stream over a file: every call goes to the file. File is an
/// int descriptor, a HANDLE, a FILE* or a dVFile (kept as a copy).
template <class File> class FileInOutData : public InOutData {
  public:
    explicit FileInOutData(File file) : InOutData(nullptr, 0), file_(file) {}

    int read(void* buffer, int n) override { return dReadFile(file_, buffer, n); }
    int write(const void* buffer, int n) override { return dWriteFile(file_, buffer, n); }
    int flush() override { return 0; }
    long seek(long offset, int whence) override { return dLseekFile(file_, offset, whence); }
    long tell() override { return dLseekFile(file_, 0, 1); }

  private:
    File file_;
};

using FdInOutData = FileInOutData<int>;
using HandleInOutData = FileInOutData<HANDLE>;
using StdioInOutData = FileInOutData<FILE*>;
using VFileInOutData = FileInOutData<dVFile>;

QUOR_API_END
