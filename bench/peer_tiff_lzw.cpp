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
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"
#include "peer_ratio_reporter.h"
#include "tiff_lzw_cases.h"

namespace {

using namespace tiff_lzw_bench;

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
