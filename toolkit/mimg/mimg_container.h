#pragma once
// The MIMG container: the multi-image file of composer documents and gradation files. A
// 20-byte header ("MIMG", 0D 0A 1A 00, the header chunk {4, "MHDR", image count}), then
// chunks {length, four-letter type, data} without CRC, each "IPNG" chunk holding one whole
// PNG file, and the end chunk {0, "MEND"}. Integers are unsigned 32-bit big-endian.
//
// The functions work on a file the caller opened; each positions the file itself.

#include <cstdint>

#include "platform/files/cfile.h"

class vMemoryFile;

/// Bytes of the header and of a chunk head.
inline constexpr int kMimgHeaderSize = 20;
inline constexpr int kMimgChunkHeadSize = 8;

/// The header of an empty container (count 0). Verification compares its first 16 bytes.
extern const uint8_t MimgHeaderTemplate[kMimgHeaderSize];

/// Makes the file an empty container (header and end chunk, 28 bytes); MimgVerify's answer.
bool MimgCreate(platform::CFile& file);
/// True when the file starts with the container's signature and header chunk (the count
/// is not compared).
bool MimgVerify(platform::CFile& file);
/// True when the file begins with the container's signature "MIMG", whether or not the
/// rest of the header verifies: such a file that fails MimgVerify is a damaged container.
bool MimgSigned(platform::CFile& file);
/// The image count stored in the header, or -1 for a file that is no container.
int MimgCount(platform::CFile& file);
/// Walks the chunks and leaves the file at the end chunk; the number of chunks before it,
/// or -1 for a file that is no container, a chunk type that is not four letters or a chunk
/// that runs past the end of the file.
int MimgSkipToEnd(platform::CFile& file);
/// Appends the data of chunk `index` (from 0), which must be an "IPNG" chunk, to `buffer`.
/// False for a missing chunk, another type, a length beyond the file or a short read; the
/// buffer then keeps what was appended.
bool MimgReadImage(vMemoryFile* buffer, platform::CFile& file, int index);
/// Appends `size` bytes of one PNG file as an "IPNG" chunk: an empty file first becomes a
/// container; the chunk and a new end chunk replace the old end chunk and the header's
/// count becomes the number of chunks found plus one. Leaves the file at offset 20 and
/// returns the new count; 0 when the file is no container or a write fails, in which case
/// the file is cut back to its old chunks and end chunk.
int MimgAppendChunk(platform::CFile& file, const void* png, int size);
