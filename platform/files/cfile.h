#pragma once
// A file opened by the program (CFile): a descriptor with the seek, length, read and write
// operations the programs use. Failures are answered through the results; nothing throws.

#include <cstdint>
#include <filesystem>

namespace platform {

class CFile {
  public:
    /// Open flags, combined with |.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,     ///< create the file, or truncate it to length 0
        modeNoTruncate = 0x2000, ///< with modeCreate: keep an existing file's contents
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    /// Opens the file without waiting for a lease another program holds on it
    /// (dOpenOutsideFile); false, with errno set, when it cannot be opened, or, opened only
    /// to be read (modeRead), when it is no regular file (EISDIR for a folder, EINVAL for a
    /// device or a pipe).
    bool Open(const std::filesystem::path& path, unsigned flags);
    /// Opens a new, empty file that lives in memory only, for reading and writing: the
    /// bytes of a document on their way to or from an archive.
    bool OpenMemory();
    void Close();
    bool is_open() const { return fd_ >= 0; }

    /// Moves to offset from `from`; the new position, or -1 (a position before the start
    /// or a closed file).
    int64_t Seek(int64_t offset, SeekPosition from);
    /// The current position, or -1.
    int64_t GetPosition() const;
    /// The file's length in bytes, or -1.
    int64_t GetLength() const;
    /// Cuts or extends the file; false on failure.
    bool SetLength(int64_t length);
    /// Reads up to `count` bytes; the number read (0 at the end or on failure).
    int Read(void* buffer, int count);
    /// Writes all `count` bytes; false when they could not all be written.
    bool Write(const void* buffer, int count);

  private:
    int fd_ = -1;
};

/// Why a file could not be opened, from the errno value of the open, in words for the user.
const char* OpenFailureText(int error);

} // namespace platform
