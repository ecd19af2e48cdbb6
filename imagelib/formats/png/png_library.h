#pragma once
// What the PNG file class needs of libpng beyond its plain calls: the version it asks
// for, the handlers that tie the library to our streams and to the file object's
// messages, and the private-chunk list carried through libpng's unknown-chunk records.
//
// Library errors leave through png_longjmp to the caller's setjmp: code that runs between
// setjmp and a libpng call, and every handler below, keeps no object with a destructor
// alive across the call.

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "formats/png/png_private_chunk.h"

class dPNGImageFile;

/// The version passed when creating read and write structures.
extern const char* const dPNGLibraryVersion;

/// The error context given to libpng: the file object that keeps the messages, and the
/// checksum failures of chunks, through which the reader drops damaged private chunks.
struct dPNGLibraryContext {
    const dPNGImageFile* file = nullptr;
    bool crc_failed = false;            ///< the chunk just read failed its checksum
    char crc_chunk[4] = {};             ///< the type of that chunk
    size_t allocation_limit = SIZE_MAX; ///< the largest block libpng may have (reading)
    bool ended_early = false;           ///< the stream ended before what libpng asked for
};

/// The largest block libpng may allocate while reading a stream of `available` bytes
/// (-1 when unknown): no chunk is longer than the stream, and libpng's own row buffers
/// stay far below the margin. It only warns about an over-long chunk and then allocates
/// it, so this is what keeps a few bytes from claiming gigabytes.
size_t dPNGReadAllocationLimit(long available);
/// libpng's allocator for reading (context: the dPNGLibraryContext given as its memory
/// pointer): null, which libpng turns into its out-of-memory error, above the limit.
png_voidp dPNGAllocate(png_structp png, png_alloc_size_t size);
void dPNGFree(png_structp png, png_voidp block);

/// Error handler: keeps the message in the file object and jumps back.
void dPNGErrorHandler(png_structp png, png_const_charp message);
/// Warning handler: keeps and counts the message in the file object.
void dPNGWarningHandler(png_structp png, png_const_charp message);
/// Reads exactly the requested bytes from the InputData installed as the I/O pointer;
/// a short read marks the context's ended_early (context: the error pointer) and raises
/// "reading file failed!".
void dPNGReadHandler(png_structp png, png_bytep data, size_t length);
/// Writes exactly the given bytes to the OutputData installed as the I/O pointer; a short
/// write raises "writing file failed!".
void dPNGWriteHandler(png_structp png, png_bytep data, size_t length);
/// Flushes the OutputData; a failed flush raises "writing file failed!".
void dPNGFlushHandler(png_structp png);

/// Reading: keep every unknown ancillary chunk whose checksum holds, drop one whose
/// checksum fails (with libpng's warning), and fail on an unknown critical one.
void dPNGKeepPrivateChunks(png_structp png, dPNGLibraryContext* context);
/// Reading, after png_read_info: appends copies of the unknown chunks that came before the
/// image data, in file order, to list. False when memory runs out.
bool dPNGTakePrivateChunks(png_structp png, png_infop info, dPNGPrivateChunk& list);
/// Writing: hands every entry of list, in order, to libpng so that png_write_info writes
/// it after the standard ancillary chunks and before the image data.
void dPNGGivePrivateChunks(png_structp png, png_infop info, const dPNGPrivateChunk& list);

/// The bytes of the IDAT chunks of the PNG stream at the position (available bytes long), up
/// to IEND or the end of the stream, where a chunk cut off counts what is there; -1 when the
/// stream cannot be walked. Bytes after IEND are no image data. `ended_early` tells whether
/// the stream ended before its IEND chunk. The position is left where it was.
long long dPNGImageDataBytes(InputData* in, long available, bool& ended_early);
/// Whether image data of that many bytes (-1: not known) can hold the rows of a picture of
/// the header's size, depth and channels: deflate expands no more than 1032 times. A
/// cheap check of the header, which the read and the header's description both make.
bool dPNGDataHoldsRows(long long image_data, uint32_t width, uint32_t height, int depth,
                       int channels);
