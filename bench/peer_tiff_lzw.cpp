// The TIFF writer's LZW with the horizontal predictor beside libtiff's own, on the same
// 4000 x 3000 RGB image of photo-like content (smooth shading, texture and sensor noise),
// both single-threaded, 64 rows per strip, each writing a whole file into memory that was
// touched before. Then the reader on libtiff's file, into the picture's 4-byte pixels,
// beside libtiff decoding the same strips into its buffer (no pixels made: the least any
// reader through libtiff does) and beside libtiff's 4-byte reader, TIFFReadRGBAImage. After
// the runs the program prints the times, the ratios ours / libtiff and the two files' sizes.
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/peer_tiff_lzw

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"
#include "peer_ratio_reporter.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRowBytes = kWidth * 3;
constexpr uint32_t kRowsPerStrip = 64;

const std::vector<uint8_t>& image() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kRowBytes) * kHeight);
        std::mt19937 gen(7);
        std::normal_distribution<double> noise(0.0, 1.6);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    double shade = 110 + 70 * std::sin(x / (530.0 + 40 * c)) * std::cos(y / 410.0) +
                                   30 * std::sin((x + 2 * y) / 97.0);
                    double texture = 6 * std::sin(x / 6.3) * std::sin(y / 7.1);
                    double v = shade + texture + noise(gen);
                    p[size_t(y) * kRowBytes + x * 3 + c] = uint8_t(std::clamp(v, 0.0, 255.0));
                }
        return p;
    }();
    return pixels;
}

// An output block big enough for either file, touched once.
std::vector<uint8_t>& target() {
    static std::vector<uint8_t> block(size_t(kRowBytes) * kHeight * 2, 1);
    return block;
}

size_t our_size = 0;
size_t libtiff_size = 0;

size_t write_ours() {
    OTiffWtr w;
    w.procs.set_memory(target().data(), long(target().size()), 0, nullptr, nullptr, 1);
    std::vector<uint8_t> row(kRowBytes);
    bool ok = w.open() && w.set_image_size(kWidth, kHeight) && w.set_value(258, OTiffShort, 8) &&
              w.set_value(259, OTiffShort, 5) && w.set_value(317, OTiffShort, 2) &&
              w.set_value(262, OTiffShort, 2) && w.set_value(277, OTiffShort, 3) &&
              w.set_value(278, OTiffLong, kRowsPerStrip) && w.write_directory();
    for (int y = 0; ok && y < kHeight; ++y) {
        // The predictor works in place, so each row is handed over in a copy.
        std::memcpy(row.data(), image().data() + size_t(y) * kRowBytes, kRowBytes);
        ok = w.write_scanline(row.data(), y);
    }
    ok = ok && w.finish_directory();
    size_t size = ok ? size_t(w.procs.memory.length) : 0;
    w.close();
    return size;
}

// libtiff's client procedures over the same block.
struct MemoryFile {
    uint8_t* data;
    toff_t capacity;
    toff_t length = 0;
    toff_t position = 0;
};

tsize_t mem_read(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    tsize_t take =
        std::min<tsize_t>(n, tsize_t(m->length > m->position ? m->length - m->position : 0));
    std::memcpy(buf, m->data + m->position, size_t(take));
    m->position += toff_t(take);
    return take;
}
tsize_t mem_write(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    if (m->position + toff_t(n) > m->capacity) return 0;
    std::memcpy(m->data + m->position, buf, size_t(n));
    m->position += toff_t(n);
    m->length = std::max(m->length, m->position);
    return n;
}
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    m->position = whence == SEEK_SET   ? off
                  : whence == SEEK_CUR ? m->position + off
                                       : m->length + off;
    return m->position;
}
int mem_close(thandle_t) {
    return 0;
}
toff_t mem_size(thandle_t h) {
    return static_cast<MemoryFile*>(h)->length;
}
int mem_map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void mem_unmap(thandle_t, tdata_t, toff_t) {}

size_t write_libtiff() {
    MemoryFile file{target().data(), toff_t(target().size())};
    TIFF* tif = TIFFClientOpen("bench", "w", &file, mem_read, mem_write, mem_seek, mem_close,
                               mem_size, mem_map, mem_unmap);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    std::vector<uint8_t> row(kRowBytes);
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(row.data(), image().data() + size_t(y) * kRowBytes, kRowBytes);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return size_t(file.length);
}

void BM_Ours_lzw_rgb(benchmark::State& state) {
    image();
    for (auto _ : state)
        our_size = write_ours();
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kHeight);
}

void BM_Libtiff_lzw_rgb(benchmark::State& state) {
    image();
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state)
        libtiff_size = write_libtiff();
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kHeight);
}

// libtiff's file of the image, kept for the reads in a block of its own.
std::vector<uint8_t>& libtiff_file() {
    static std::vector<uint8_t> file = [] {
        const size_t size = write_libtiff();
        return std::vector<uint8_t>(target().begin(), target().begin() + long(size));
    }();
    return file;
}

// The 4-byte pixels both 4-byte readers fill, touched once.
std::vector<uint32_t>& pixels() {
    static std::vector<uint32_t> block(size_t(kWidth) * kHeight, 1);
    return block;
}

// The reader's procedures over libtiff's file.
struct Stream {
    const std::vector<uint8_t>& bytes;
    long position = 0;
};
int stream_read(void* user, void* buffer, int length) {
    auto& s = *static_cast<Stream*>(user);
    const long take = std::clamp<long>(long(s.bytes.size()) - s.position, 0, length);
    std::memcpy(buffer, s.bytes.data() + s.position, size_t(take));
    s.position += take;
    return int(take);
}
long stream_seek(void* user, long offset, int whence) {
    auto& s = *static_cast<Stream*>(user);
    const long at = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? s.position + offset
                                         : long(s.bytes.size()) + offset;
    if (at < 0) return -1;
    s.position = at;
    return at;
}

bool read_ours() {
    Stream stream{libtiff_file()};
    OTiffRdr r;
    return r.bind(&stream, stream_read, stream_seek) && r.open() && r.select_page(0) &&
           r.read_direct(pixels().data(), kWidth, kHeight);
}

// libtiff over the file's bytes.
TIFF* open_libtiff(MemoryFile& file) {
    TIFFSetWarningHandler(nullptr);
    return TIFFClientOpen("bench", "rm", &file, mem_read, mem_write, mem_seek, mem_close, mem_size,
                          mem_map, mem_unmap);
}

MemoryFile file_to_read() {
    std::vector<uint8_t>& bytes = libtiff_file();
    return MemoryFile{bytes.data(), toff_t(bytes.size()), toff_t(bytes.size())};
}

void read_strips(MemoryFile file, std::vector<uint8_t>& strip) {
    TIFF* tif = open_libtiff(file);
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
        TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tif);
}

void read_rgba(MemoryFile file) {
    TIFF* tif = open_libtiff(file);
    TIFFReadRGBAImageOriented(tif, kWidth, kHeight, pixels().data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
}

void BM_Ours_read(benchmark::State& state) {
    libtiff_file();
    for (auto _ : state)
        if (!read_ours()) state.SkipWithError("read failed");
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kHeight);
}

// Ours twice, once beside each of libtiff's readers.
void BM_Ours_read_strips(benchmark::State& state) {
    BM_Ours_read(state);
}
void BM_Ours_read_rgba(benchmark::State& state) {
    BM_Ours_read(state);
}

void BM_Libtiff_read_strips(benchmark::State& state) {
    const MemoryFile file = file_to_read();
    std::vector<uint8_t> strip(size_t(kRowBytes) * kRowsPerStrip, 1);
    for (auto _ : state)
        read_strips(file, strip);
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kHeight);
}

void BM_Libtiff_read_rgba(benchmark::State& state) {
    const MemoryFile file = file_to_read();
    for (auto _ : state)
        read_rgba(file);
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kHeight);
}

BENCHMARK(BM_Ours_lzw_rgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libtiff_lzw_rgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_read_strips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libtiff_read_strips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_read_rgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libtiff_read_rgba)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    int result = RunWithPeerRatios(argc, argv, "Libtiff", {"lzw_rgb", "read_strips", "read_rgba"});
    std::printf("\nfile bytes: ours %zu, libtiff %zu (ratio %.4f)\n", our_size, libtiff_size,
                libtiff_size ? double(our_size) / double(libtiff_size) : 0.0);
    return result;
}
