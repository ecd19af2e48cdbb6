/*
 * Builds a repeatable test picture and encodes it through libtiff into memory, so timings involve
 * no disk. The picture, the output block and the finished file are function-local statics, each
 * made on first call and shared afterwards. Encoding goes from the picture through libtiff's
 * client callbacks into the output block, which the next write overwrites; the finished file is
 * therefore copied out before it is handed to readers. Call the accessors once before a timed
 * loop, or the first iteration pays for building their data.
 */
#pragma once
// The TIFF case that peer_tiff_lzw and peer_tiff_lzw_pillow time: a 4000 x 3000 RGB image of
// photo-like content (smooth shading, texture and sensor noise), and libtiff's file of it
// (LZW with the horizontal predictor, 64 rows per strip), written into memory.

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace tiff_lzw_bench {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRowBytes = kWidth * 3;
// 3000 rows make 47 strips: 46 full ones hold 2944 rows and the last holds 56.
constexpr uint32_t kRowsPerStrip = 64;

inline const std::vector<uint8_t>& image() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kRowBytes) * kHeight);
        // The fixed seed gives the same noise on each run, so file sizes stay comparable.
        std::mt19937 gen(7);
        std::normal_distribution<double> noise(0.0, 1.6);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    // The horizontal period grows with the channel (530, 570, 610), so red, green
                    // and blue differ. Shade spans 10 to 210.
                    double shade = 110 + 70 * std::sin(x / (530.0 + 40 * c)) * std::cos(y / 410.0) +
                                   30 * std::sin((x + 2 * y) / 97.0);
                    double texture = 6 * std::sin(x / 6.3) * std::sin(y / 7.1);
                    double v = shade + texture + noise(gen);
                    // Clamping comes before the cast because converting an out-of-range double to
                    // uint8_t is undefined.
                    p[size_t(y) * kRowBytes + x * 3 + c] = uint8_t(std::clamp(v, 0.0, 255.0));
                }
        return p;
    }();
    return pixels;
}

// An output block big enough for either file, touched once.
inline std::vector<uint8_t>& target() {
    static std::vector<uint8_t> block(size_t(kRowBytes) * kHeight * 2, 1);
    return block;
}

// libtiff's client procedures over the same block.
struct MemoryFile {
    uint8_t* data;
    toff_t capacity;
    // End of the valid bytes: starts at 0 for writing, but must be set to the file's size for
    // reading.
    toff_t length = 0;
    toff_t position = 0;
};

inline tsize_t mem_read(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    // A read at or past the end yields 0 bytes; with length 100 and position 90, asking for 20
    // gives 10.
    tsize_t take =
        std::min<tsize_t>(n, tsize_t(m->length > m->position ? m->length - m->position : 0));
    std::memcpy(buf, m->data + m->position, size_t(take));
    m->position += toff_t(take);
    return take;
}
inline tsize_t mem_write(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    // All or nothing: a block that would pass the capacity is refused whole.
    if (m->position + toff_t(n) > m->capacity) return 0;
    std::memcpy(m->data + m->position, buf, size_t(n));
    m->position += toff_t(n);
    // The maximum keeps the length when libtiff seeks back to patch an earlier offset.
    m->length = std::max(m->length, m->position);
    return n;
}
inline toff_t mem_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    m->position = whence == SEEK_SET   ? off
                  : whence == SEEK_CUR ? m->position + off
                                       : m->length + off;
    return m->position;
}
inline int mem_close(thandle_t) {
    return 0;
}
inline toff_t mem_size(thandle_t h) {
    return static_cast<MemoryFile*>(h)->length;
}
inline int mem_map(thandle_t, tdata_t*, toff_t*) {
    // Zero reports that mapping is unavailable, so libtiff reads through mem_read.
    return 0;
}
inline void mem_unmap(thandle_t, tdata_t, toff_t) {}

inline size_t write_libtiff() {
    MemoryFile file{target().data(), toff_t(target().size())};
    TIFF* tif = TIFFClientOpen("bench", "w", &file, mem_read, mem_write, mem_seek, mem_close,
                               mem_size, mem_map, mem_unmap);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Compression is set before the predictor, since libtiff knows the predictor tag only once the
    // LZW codec is chosen.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    std::vector<uint8_t> row(kRowBytes);
    for (int y = 0; y < kHeight; ++y) {
        // The predictor differences the row in place, so a copy protects the shared picture.
        std::memcpy(row.data(), image().data() + size_t(y) * kRowBytes, kRowBytes);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // Closing flushes the last strip and writes the directory, so the length is final only
    // afterwards.
    TIFFClose(tif);
    return size_t(file.length);
}

// libtiff's file of the image, kept for the reads in a block of its own.
inline std::vector<uint8_t>& libtiff_file() {
    static std::vector<uint8_t> file = [] {
        const size_t size = write_libtiff();
        return std::vector<uint8_t>(target().begin(), target().begin() + long(size));
    }();
    return file;
}

} // namespace tiff_lzw_bench
