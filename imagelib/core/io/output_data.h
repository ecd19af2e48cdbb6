#pragma once
// Write streams: the memory form (the base class) and the buffered forms over a
// descriptor, a HANDLE, a stdio FILE* and a caller's dVFile.

#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/file_primitives.h"

QUOR_API_BEGIN

/// A write stream into a caller's buffer of fixed capacity, and the base of the buffered
/// file streams.
class OutputData {
  public:
    /// Writes into the buffer from its start; the stream never owns it.
    OutputData(unsigned char* data, int capacity);
    OutputData(const OutputData&) = delete;
    OutputData& operator=(const OutputData&) = delete;
    virtual ~OutputData() = default;

    /// Copies as many of the n bytes as fit at the position; the count (not above 0 when
    /// the buffer is full, -1 when the position lies before the start).
    virtual int write(const void* buffer, int n);
    /// Sends waiting bytes to the file; 0, or -1 when that failed.
    virtual int flush();
    /// Sets the position from the start (0), the position (1) or the end of what was
    /// written (2); any other whence changes nothing. Answers 0 (the memory form) or the
    /// new absolute position or -1 (the file forms).
    virtual long seek(long offset, int whence);
    virtual long tell();

    unsigned char* data() const { return data_; }
    int capacity() const { return capacity_; }
    /// The sum of all counts written so far (the memory form).
    long written() const { return written_; }
    long position() const { return position_; }

  protected:
    unsigned char* data_;
    int capacity_;
    long written_ = 0;
    long position_ = 0;
};

/// A write stream over a file that gathers writes in a block of 4096 bytes; writes larger
/// than the block go straight to the file. File is an int descriptor, a HANDLE, a FILE* or
/// a dVFile (kept as a copy). Waiting bytes are written by flush, seek, tell and the
/// destructor; only an explicit flush lets the writer see a failure.
template <class File> class BufferedOutputData : public OutputData {
  public:
    explicit BufferedOutputData(File file);
    ~BufferedOutputData() override;

    int write(const void* buffer, int n) override;
    int flush() override;
    long seek(long offset, int whence) override;
    long tell() override;

  private:
    File file_;
    long file_position_ = -1; ///< the file's offset after the flushed bytes, -1 until learned
};

using FdOutputData = BufferedOutputData<int>;
using HandleOutputData = BufferedOutputData<HANDLE>;
using StdioOutputData = BufferedOutputData<FILE*>;
using VFileOutputData = BufferedOutputData<dVFile>;

extern template class BufferedOutputData<int>;
extern template class BufferedOutputData<HANDLE>;
extern template class BufferedOutputData<FILE*>;
extern template class BufferedOutputData<dVFile>;

QUOR_API_END
