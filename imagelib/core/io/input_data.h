#pragma once
// Read streams: the memory form (the base class) and the buffered forms over a descriptor,
// a HANDLE, a stdio FILE* and a caller's dVFile. Every reader of the library reads through
// one of them.

#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/file_primitives.h"

QUOR_API_BEGIN

/// A read stream over a caller's memory, and the base of the buffered file streams.
class InputData {
  public:
    /// Reads the buffer of length bytes from its start; the stream never owns it.
    InputData(const unsigned char* data, int length);
    InputData(const InputData&) = delete;
    InputData& operator=(const InputData&) = delete;
    virtual ~InputData() = default;

    /// Copies up to n bytes and advances; the count (0 at the end, negative when the
    /// position lies beyond the end, -1 when it lies before the start).
    virtual int read(void* buffer, int n);
    /// Sets the position from the start (0), the position (1) or the end (2); the position
    /// may leave the buffer. Any other whence changes nothing. Answers 0.
    virtual long seek(long offset, int whence);
    virtual long tell();

    const unsigned char* data() const { return data_; }
    int capacity() const { return capacity_; }
    int length() const { return length_; }
    long position() const { return position_; }

  protected:
    const unsigned char* data_;
    int capacity_;
    int length_;
    long position_ = 0;
};

/// A read stream over a file that reads ahead in blocks of 4096 bytes; requests larger than
/// the block go straight to the file. File is an int descriptor, a HANDLE, a FILE* or a
/// dVFile (kept as a copy). A caller's file stays open and is read from its current
/// position on; when the stream ends, the file is moved back over the bytes read ahead,
/// so it is left just after the last byte handed out.
template <class File> class BufferedInputData : public InputData {
  public:
    explicit BufferedInputData(File file);
    ~BufferedInputData() override;

    int read(void* buffer, int n) override;
    /// Empties the block and seeks the file; the new absolute position or -1.
    long seek(long offset, int whence) override;
    /// The position of the next byte handed out; -1 when the file cannot tell.
    long tell() override;

  private:
    unsigned char* block() const { return const_cast<unsigned char*>(data_); }
    int fill(unsigned char* target, int n);

    File file_;
    long file_position_ = -1; ///< the file's offset after the block, -1 until learned
};

using FdInputData = BufferedInputData<int>;
using HandleInputData = BufferedInputData<HANDLE>;
using StdioInputData = BufferedInputData<FILE*>;
using VFileInputData = BufferedInputData<dVFile>;

extern template class BufferedInputData<int>;
extern template class BufferedInputData<HANDLE>;
extern template class BufferedInputData<FILE*>;
extern template class BufferedInputData<dVFile>;

QUOR_API_END
