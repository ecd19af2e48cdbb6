// The reader's own TIFF LZW strip decoding beside libtiff's on arbitrary codes: byte 0
// chooses the page (width, rows, three or four samples, the predictor), the rest is the one
// strip's bytes. Where the reader's decoding takes the strip, libtiff must decode it too and
// give the same bytes; a difference traps.

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/codec/codec_procs.h"
#include "formats/tiff/tiff_lzw_strips.h"

namespace {

// The in-memory TIFF that libtiff reads and writes through the callbacks below. One instance
// outlives every handle opened on it, so the bytes written first are the ones both decoders read.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    toff_t position = 0;
};

// Returns fewer bytes than asked near the end, and 0 when a seek has left the position past it.
tsize_t file_read(thandle_t h, tdata_t buffer, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    const toff_t left = f->bytes.size() > f->position ? f->bytes.size() - f->position : 0;
    const tsize_t take = std::min<tsize_t>(n, tsize_t(left));
    if (take > 0) std::memcpy(buffer, f->bytes.data() + f->position, size_t(take));
    f->position += toff_t(take);
    return take;
}
// Grows the buffer only when the write passes its end, so a write further back overwrites in
// place; resize fills a gap left by a seek with zeros.
tsize_t file_write(thandle_t h, tdata_t buffer, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (f->position + toff_t(n) > f->bytes.size()) f->bytes.resize(size_t(f->position) + size_t(n));
    std::memcpy(f->bytes.data() + f->position, buffer, size_t(n));
    f->position += toff_t(n);
    return n;
}
toff_t file_seek(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    f->position = whence == SEEK_SET   ? offset
                  : whence == SEEK_CUR ? f->position + offset
                                       : f->bytes.size() + offset;
    return f->position;
}
// Keeps the bytes, since the same file is opened again after closing.
int file_close(thandle_t) {
    return 0;
}
toff_t file_size(thandle_t h) {
    return static_cast<MemoryFile*>(h)->bytes.size();
}
// Answering 0 tells libtiff that no mapping is available, so it goes through file_read.
int file_map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void file_unmap(thandle_t, tdata_t, toff_t) {}

TIFF* open_file(MemoryFile& file, const char* mode) {
    file.position = 0;
    return TIFFClientOpen("fuzz", mode, &file, file_read, file_write, file_seek, file_close,
                          file_size, file_map, file_unmap);
}

void quiet(const char*, const char*, va_list) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 20000) return 0;
    TIFFSetErrorHandler(quiet);
    TIFFSetWarningHandler(quiet);
    // Bits 0 and 1 pick samples and predictor, bits 2 to 7 the width (1 to 316), and bits 5 to 7
    // also the rows (1 to 8). Byte 167 gives 4 samples, predictor 2, width 1 + 41 * 5 = 206 and 6
    // rows.
    const uint16_t samples = data[0] & 1 ? 4 : 3;
    const uint16_t predictor = data[0] & 2 ? 2 : 1;
    const uint32_t width = 1 + uint32_t(data[0] >> 2) * 5, rows = 1 + (data[0] >> 5);
    MemoryFile file;
    TIFF* out = open_file(file, "w");
    if (!out) return 0;
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(out, TIFFTAG_PREDICTOR, predictor);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
    // The raw write skips libtiff's encoder, so the input bytes land in the strip unchanged.
    TIFFWriteRawStrip(out, 0, const_cast<uint8_t*>(data + 1), tmsize_t(size - 1));
    TIFFClose(out);

    TIFF* theirs = open_file(file, "rm");
    if (!theirs) return 0;
    const tmsize_t strip = TIFFStripSize(theirs);
    std::vector<uint8_t> expected(size_t(strip), 0);
    const bool libtiff_ok = TIFFReadEncodedStrip(theirs, 0, expected.data(), strip) >= 0;
    TIFFClose(theirs);

    TIFF* ours = open_file(file, "rm");
    if (!ours) return 0;
    OInputProcs procs;
    procs.set_memory(file.bytes.data(), long(file.bytes.size()));
    OTiffLzwStrips strips;
    // Filled differently from the zeros in expected, so a byte that neither decoder writes shows
    // up as a difference.
    std::vector<uint8_t> got(size_t(strip), 0x5A);
    const bool taken = strips.setup(ours, &procs) && strips.read(0, got.data(), long(strip));
    TIFFClose(ours);
    // A strip the reader refuses passes, even if libtiff decoded it.
    if (taken && (!libtiff_ok || got != expected)) __builtin_trap();
    return 0;
}
