/*
 * Reads and extends a container of PNG chunks through a caller's CFile. Each operation first
 * checks the fixed part of the header, then walks the chunks from offset 20 by their lengths, as
 * there is no index. Appending builds on that walk: MimgSkipToEnd leaves the file at the end
 * chunk, the new chunk is written over it with a fresh end chunk behind, and the header's count is
 * written last.
 */
#include "toolkit/mimg/mimg_container.h"

#include <cstring>

#include "toolkit/mimg/memory_file.h"

using platform::CFile;

namespace {

constexpr uint8_t kEndChunk[kMimgChunkHeadSize] = {0, 0, 0, 0, 'M', 'E', 'N', 'D'};
constexpr int kComparedHeaderBytes = 16;
constexpr int kMimgSignatureSize = 4;
constexpr int kCopyStep = 1024;

uint32_t read_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void write_be32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24), p[1] = uint8_t(value >> 16), p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// Compares ASCII ranges directly, so the answer does not depend on the locale.
bool is_letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool letters(const uint8_t* type) {
    return is_letter(type[0]) && is_letter(type[1]) && is_letter(type[2]) && is_letter(type[3]);
}

/// Reads the header into `header`; true when it is a container's.
bool read_header(CFile& file, uint8_t* header) {
    return file.Seek(0, CFile::begin) == 0 &&
           file.Read(header, kMimgHeaderSize) == kMimgHeaderSize &&
           std::memcmp(header, MimgHeaderTemplate, kComparedHeaderBytes) == 0;
}

/// Steps over the data of a chunk whose head was just read; false when the chunk runs past
/// the end of the file.
bool skip_data(CFile& file, uint32_t length) {
    int64_t here = file.GetPosition();
    int64_t end = file.GetLength();
    // The length is compared with what is left of the file, so that a bad one is caught before the
    // seek.
    if (here < 0 || end < 0 || int64_t(length) > end - here) return false;
    return file.Seek(int64_t(length), CFile::current) >= 0;
}

// Leaves the file at offset 20, where MimgCreate goes on to write the end chunk.
bool write_header(CFile& file, uint32_t count) {
    uint8_t header[kMimgHeaderSize];
    std::memcpy(header, MimgHeaderTemplate, kMimgHeaderSize);
    write_be32(header + 16, count);
    return file.Seek(0, CFile::begin) == 0 && file.Write(header, kMimgHeaderSize);
}

} // namespace

const uint8_t MimgHeaderTemplate[kMimgHeaderSize] = {
    'M', 'I', 'M', 'G', 0x0D, 0x0A, 0x1A, 0x00, 0, 0, 0, 4, 'M', 'H', 'D', 'R', 0, 0, 0, 0};

bool MimgCreate(CFile& file) {
    if (!file.SetLength(0) || !write_header(file, 0) || !file.Write(kEndChunk, kMimgChunkHeadSize))
        return false;
    return MimgVerify(file);
}

bool MimgVerify(CFile& file) {
    uint8_t header[kMimgHeaderSize];
    return read_header(file, header);
}

bool MimgSigned(CFile& file) {
    uint8_t signature[kMimgSignatureSize];
    return file.Seek(0, CFile::begin) == 0 &&
           file.Read(signature, kMimgSignatureSize) == kMimgSignatureSize &&
           std::memcmp(signature, MimgHeaderTemplate, kMimgSignatureSize) == 0;
}

int MimgCount(CFile& file) {
    uint8_t header[kMimgHeaderSize];
    if (!read_header(file, header)) return -1;
    return int(read_be32(header + 16));
}

int MimgSkipToEnd(CFile& file) {
    uint8_t header[kMimgHeaderSize];
    uint8_t head[kMimgChunkHeadSize];
    if (!read_header(file, header) || file.Read(head, kMimgChunkHeadSize) != kMimgChunkHeadSize)
        return -1;
    for (int count = 0;; ++count) {
        // All 8 bytes must match, so a chunk of type MEND with a non-zero length is walked over
        // like any other. Stepping back 8 bytes puts the next write on top of the end chunk.
        if (std::memcmp(head, kEndChunk, kMimgChunkHeadSize) == 0)
            return file.Seek(-kMimgChunkHeadSize, CFile::current) >= 0 ? count : -1;
        // The count stops short of INT32_MAX so that the caller can still add one.
        if (!letters(head + 4) || !skip_data(file, read_be32(head)) ||
            file.Read(head, kMimgChunkHeadSize) != kMimgChunkHeadSize || count == INT32_MAX - 1)
            return -1;
    }
}

bool MimgReadImage(vMemoryFile* buffer, CFile& file, int index) {
    uint8_t header[kMimgHeaderSize];
    uint8_t head[kMimgChunkHeadSize];
    if (!buffer || index < 0 || !read_header(file, header)) return false;
    // Steps over chunks of any lettered type, so `index` counts chunks and not only images.
    for (int i = 0; i < index; ++i) {
        if (file.Read(head, kMimgChunkHeadSize) != kMimgChunkHeadSize ||
            std::memcmp(head, kEndChunk, kMimgChunkHeadSize) == 0 || !letters(head + 4) ||
            !skip_data(file, read_be32(head)))
            return false;
    }
    if (file.Read(head, kMimgChunkHeadSize) != kMimgChunkHeadSize ||
        std::memcmp(head + 4, "IPNG", 4) != 0)
        return false;
    uint32_t length = read_be32(head);
    int64_t here = file.GetPosition();
    int64_t end = file.GetLength();
    // The stored length is checked against the file before the buffer grows for it.
    if (here < 0 || end < 0 || int64_t(length) > end - here) return false;
    uint8_t block[kCopyStep];
    for (uint32_t left = length; left > 0;) {
        int want = left < uint32_t(kCopyStep) ? int(left) : kCopyStep;
        // A read may return less than asked; the loop goes on with what is left and fails only
        // when nothing comes.
        int got = file.Read(block, want);
        if (got <= 0 || !buffer->append(block, got)) return false;
        left -= uint32_t(got);
    }
    return true;
}

int MimgAppendChunk(CFile& file, const void* png, int size) {
    if (!png || size <= 0) return 0;
    // The answer is not needed here, since read_header below fails if no container was made.
    if (file.GetLength() == 0) MimgCreate(file);
    uint8_t old_header[kMimgHeaderSize];
    if (!read_header(file, old_header)) return 0;
    // The new count comes from the chunks found, not from the number stored in the header.
    int count = MimgSkipToEnd(file);
    if (count < 0 || count == INT32_MAX) return 0;
    int64_t end_chunk = file.GetPosition();
    if (end_chunk < 0) return 0;

    uint8_t head[kMimgChunkHeadSize];
    write_be32(head, uint32_t(size));
    std::memcpy(head + 4, "IPNG", 4);
    // In an empty container the end chunk is at 20. A PNG of 100 bytes then puts its head at 20,
    // its data at 28 and the new end chunk at 128, for a file of 136 bytes.
    bool written = file.Write(head, kMimgChunkHeadSize) && file.Write(png, size) &&
                   file.Write(kEndChunk, kMimgChunkHeadSize) && write_header(file, count + 1);
    if (!written) {
        // Put the container back as it was: its chunks, the end chunk and its old header.
        file.SetLength(end_chunk);
        if (file.Seek(end_chunk, CFile::begin) == end_chunk)
            file.Write(kEndChunk, kMimgChunkHeadSize);
        if (file.Seek(0, CFile::begin) == 0) file.Write(old_header, kMimgHeaderSize);
        return 0;
    }
    return count + 1;
}
