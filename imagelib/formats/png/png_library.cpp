/*
 * Adapts libpng to the module's streams, messages and private chunk list. The callbacks find their
 * context or stream through pointers that libpng stores, so both must outlive the png structure. A
 * failed read, write or flush goes through png_error to dPNGErrorHandler, which jumps to the
 * caller's setjmp. While reading, the warning handler notes a failed checksum in the context, and
 * private_chunk_arrived uses that note to drop the chunk. The last two functions let the reader
 * refuse an implausible header before it allocates rows.
 */
#include "formats/png/png_library.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "formats/png/png_image_file.h"

const char* const dPNGLibraryVersion = PNG_LIBPNG_VER_STRING;

namespace {

dPNGLibraryContext* context_of(png_structp png) {
    return static_cast<dPNGLibraryContext*>(png_get_error_ptr(png));
}

// Called for each unknown chunk after libpng has read it and checked its checksum: 1
// drops the chunk, 0 lets libpng keep it (or fail, for a critical one).
int private_chunk_arrived(png_structp png, png_unknown_chunkp chunk) {
    auto* context = static_cast<dPNGLibraryContext*>(png_get_user_chunk_ptr(png));
    // The checksum warning precedes this call. Comparing the type keeps a failure noted for
    // another chunk from dropping this one.
    const bool damaged =
        context->crc_failed && std::memcmp(context->crc_chunk, chunk->name, 4) == 0;
    // Cleared so that one failure is not held against a later chunk of the same type.
    context->crc_failed = false;
    return damaged ? 1 : 0;
}

} // namespace

size_t dPNGReadAllocationLimit(long available) {
    constexpr size_t margin = size_t(16) << 20;
    constexpr size_t unknown = size_t(256) << 20;
    return available < 0 ? unknown : size_t(available) + margin;
}

png_voidp dPNGAllocate(png_structp png, png_alloc_size_t size) {
    const auto* context = static_cast<const dPNGLibraryContext*>(png_get_mem_ptr(png));
    // The limit bounds one block at a time, not the sum of all blocks.
    if (context && size > context->allocation_limit) return nullptr;
    return std::malloc(size);
}

void dPNGFree(png_structp, png_voidp block) {
    std::free(block);
}

void dPNGErrorHandler(png_structp png, png_const_charp message) {
    if (dPNGLibraryContext* context = context_of(png)) context->file->set_error_message(message);
    // The message is stored first because the jump does not return here.
    png_longjmp(png, 1);
}

void dPNGWarningHandler(png_structp png, png_const_charp message) {
    dPNGLibraryContext* context = context_of(png);
    if (!context) return;
    context->file->set_warning_message(message);
    // libpng names the chunk first: "glDA: CRC error".
    if (message && std::strlen(message) > 6 && message[4] == ':' &&
        std::strstr(message, "CRC error")) {
        context->crc_failed = true;
        std::memcpy(context->crc_chunk, message, 4);
    }
}

void dPNGReadHandler(png_structp png, png_bytep data, size_t length) {
    auto* in = static_cast<InputData*>(png_get_io_ptr(png));
    // libpng never asks for more than one chunk's length, which PNG keeps below 2^31.
    if (length > size_t(INT_MAX) || in->read(data, int(length)) != int(length)) {
        // Set before png_error, which does not return; the reader's library_error then reports
        // dErrRead instead of dErrMalformed.
        if (dPNGLibraryContext* context = context_of(png)) context->ended_early = true;
        png_error(png, "reading file failed!");
    }
}

void dPNGWriteHandler(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<OutputData*>(png_get_io_ptr(png));
    if (length > size_t(INT_MAX) || out->write(data, int(length)) != int(length))
        png_error(png, "writing file failed!");
}

void dPNGFlushHandler(png_structp png) {
    auto* out = static_cast<OutputData*>(png_get_io_ptr(png));
    if (out->flush() != 0) png_error(png, "writing file failed!");
}

void dPNGKeepPrivateChunks(png_structp png, dPNGLibraryContext* context) {
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_IF_SAFE, nullptr, 0);
    png_set_read_user_chunk_fn(png, context, private_chunk_arrived);
}

bool dPNGTakePrivateChunks(png_structp png, png_infop info, dPNGPrivateChunk& list) {
    png_unknown_chunkp entries = nullptr;
    const int count = png_get_unknown_chunks(png, info, &entries);
    for (int i = 0; i < count; ++i) {
        const png_unknown_chunk& entry = entries[i];
        if (entry.location & PNG_AFTER_IDAT) continue;
        // The list counts lengths in int, so a larger chunk is passed over without failing the
        // read.
        if (entry.size > size_t(INT_MAX)) continue;
        // The list copies the bytes, so it stays valid after the info structure is destroyed. On
        // failure the entries added so far remain in it.
        if (!list.add_pchunk(reinterpret_cast<const char*>(entry.name), entry.data,
                             int(entry.size)))
            return false;
    }
    return true;
}

void dPNGGivePrivateChunks(png_structp png, png_infop info, const dPNGPrivateChunk& list) {
    for (int i = 0; i < list.num_pchunk(); ++i) {
        const dPNGpChunk* chunk = list.pchunk(i);
        png_unknown_chunk entry;
        std::memset(&entry, 0, sizeof entry);
        std::memcpy(entry.name, chunk->name, 4);
        if (chunk->length > 0 && chunk->data) {
            entry.data = chunk->data;
            entry.size = size_t(chunk->length);
        }
        // After PLTE: libpng writes these last of the chunks before the image data.
        entry.location = PNG_HAVE_PLTE;
        // libpng copies the record and its data, so the local entry can be reused; one call per
        // chunk appends them in list order.
        png_set_unknown_chunks(png, info, &entry, 1);
    }
    // Written whatever their safe-to-copy bit says.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
}

namespace {

// Deflate never expands data by more than this factor, so a stream of n bytes cannot hold
// more than n times this many bytes of rows.
constexpr long long max_inflate_ratio = 1032;

} // namespace

long long dPNGImageDataBytes(InputData* in, long available, bool& ended_early) {
    const long start = in->tell();
    ended_early = false;
    if (available < 0 || start < 0) return -1;
    constexpr long long signature = 8, head = 8, crc = 4;
    long long total = 0;
    unsigned char b[head];
    // Assumed until an IEND header turns up, so leaving the loop in another way reports a stream
    // cut short.
    ended_early = true;
    for (long long at = signature; at + head <= available;) {
        if (in->seek(long(start + at), 0) < 0 || in->read(b, int(head)) != head) break;
        const long long length = png_get_uint_32(b);
        if (std::memcmp(b + 4, "IEND", 4) == 0) {
            ended_early = false;
            break;
        }
        // A chunk running past the end counts only what is present: with 100 bytes available, an
        // IDAT at 33 claiming 500 adds 100 - 33 - 8 = 59.
        if (std::memcmp(b + 4, "IDAT", 4) == 0) total += std::min(length, available - at - head);
        at += head + length + crc;
    }
    // A position that cannot be restored makes the result -1, since the caller goes on to decode
    // from there.
    return in->seek(start, 0) < 0 || in->tell() != start ? -1 : total;
}

bool dPNGDataHoldsRows(long long image_data, uint32_t width, uint32_t height, int depth,
                       int channels) {
    // Rows are packed and rounded up to whole bytes: 10 one-bit grey pixels take (10 + 7) / 8 = 2
    // bytes.
    const long long row_bytes = (static_cast<long long>(width) * depth * channels + 7) / 8;
    // An unknown size passes. A 100 by 100 picture of 8-bit RGB needs 30000 bytes, so 30 bytes of
    // image data pass (30960) and 29 do not (29928).
    return image_data < 0 || row_bytes * height <= image_data * max_inflate_ratio;
}
