// The library's LZW coder beside giflib's on the same 4000 x 3000 8-bit raster of
// photo-like content (smooth shading, texture and sensor noise), both single-threaded.
// Encoding takes the raster to the complete sub-block sequence; decoding takes those
// sub-blocks back to the raster. giflib's figures include its few bytes of GIF framing.
// After the runs the program prints each throughput in MB/s of raster and the ratio
// ours / giflib.
//
// Freed blocks stay in the heap (see main), so the outputs that both coders allocate on
// every run are memory already touched, as on a hot path.
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/peer_lzw

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "formats/lzw/lzw_decoder.h"
#include "formats/lzw/lzw_encoder.h"
#include "run_medians.h"

namespace {

// Measures LZW encoding and decoding through two libraries on one generated raster. raster(),
// our_blocks() and giflib_file() build their data on first use and keep it, so the decoders read
// what their own library's encoder produced. The four benchmarks report raster bytes processed,
// RatioReporter gathers the medians while they run, and main prints the comparison once they have
// finished. Data needed by a loop has to be requested before it, or its construction would be
// timed.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// The product is 12,000,000. Rates on both sides are based on this size and not on the compressed
// one, which differs between the coders.
constexpr int64_t kRasterBytes = int64_t(kWidth) * kHeight;

const std::vector<unsigned char>& raster() {
    static const std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> p(static_cast<size_t>(kRasterBytes));
        // The fixed seed gives the same noise on each run of the program, so timings of separate
        // runs compare the same pixels.
        std::mt19937 gen(7);
        std::normal_distribution<double> noise(0.0, 1.6);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The shading stays within 110 - 70 - 30 = 10 and 110 + 70 + 30 = 210; the texture
                // below widens that to 4 to 216.
                double shade = 110 + 70 * std::sin(x / 530.0) * std::cos(y / 410.0) +
                               30 * std::sin((x + 2 * y) / 97.0);
                double texture = 6 * std::sin(x / 6.3) * std::sin(y / 7.1);
                double v = shade + texture + noise(gen);
                // The normal noise has no bound, and converting a double outside the range of
                // uint8_t is undefined, so the value is clamped first.
                p[size_t(y) * kWidth + x] = uint8_t(std::clamp(v, 0.0, 255.0));
            }
        return p;
    }();
    return pixels;
}

void set_throughput(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * kRasterBytes);
}

// --- ours --------------------------------------------------------------------------------

unsigned char* our_encode(int* length) {
    // The element count goes to length, and the caller must release the returned block with
    // std::free.
    return dLzwEncode(8, raster().data(), kWidth, kHeight, kWidth, length, nullptr, nullptr,
                      nullptr);
}

const std::vector<unsigned char>& our_blocks() {
    static const std::vector<unsigned char> blocks = [] {
        int length = 0;
        unsigned char* codes = our_encode(&length);
        // The codes are copied into a vector so that the malloc block can be freed at once and the
        // cached data cleans up after itself.
        std::vector<unsigned char> b(codes, codes + length);
        std::free(codes);
        return b;
    }();
    return blocks;
}

void ours_encode(benchmark::State& state) {
    // Builds the raster now, so that the first timed iteration does not pay for it.
    raster();
    int length = 0;
    for (auto _ : state) {
        unsigned char* codes = our_encode(&length);
        benchmark::DoNotOptimize(codes);
        std::free(codes);
    }
    set_throughput(state);
    // Raster size over encoded size: 8,000,000 bytes of codes would give 1.5. The length is that
    // of the last iteration.
    state.counters["ratio"] = double(kRasterBytes) / double(length);
}

void ours_decode(benchmark::State& state) {
    const auto& blocks = our_blocks();
    bool exact = true;
    for (auto _ : state) {
        // A decoder holds the state of one stream, so each iteration starts a new one.
        dLzwDecoder decoder(8, int(kRasterBytes));
        size_t at = 0;
        // Each sub-block is a length byte followed by that many data bytes, and a zero length ends
        // the sequence. For 3 a b c 0, n is 3, at moves to 1, three bytes are fed, at becomes 4
        // and the zero there stops the loop. Without that terminator the loop would run past the
        // vector.
        while (blocks[at] != 0) {
            const int n = blocks[at++];
            decoder.feed(blocks.data() + at, n);
            at += size_t(n);
        }
        decoder.finish();
        // Ownership of the output passes to the caller here, hence the std::free below.
        unsigned char* out = decoder.take_output();
        // One wrong length in any iteration keeps exact false, and it is reported after the loop.
        exact = exact && decoder.output_count() == kRasterBytes;
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    if (!exact) state.SkipWithError("ours decoded the wrong length");
    set_throughput(state);
}

// --- giflib ------------------------------------------------------------------------------

struct Memory {
    std::vector<unsigned char> bytes;
    // Read position, used by gif_read only; gif_write appends at the end of bytes.
    size_t at = 0;
};

int gif_write(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Memory*>(gif->UserData);
    out->bytes.insert(out->bytes.end(), data, data + n);
    return n;
}

// Returns fewer bytes than asked once the data runs out, which giflib sees as a failed read.
int gif_read(GifFileType* gif, GifByteType* data, int n) {
    auto* in = static_cast<Memory*>(gif->UserData);
    const size_t count = std::min(size_t(n), in->bytes.size() - in->at);
    std::memcpy(data, in->bytes.data() + in->at, count);
    in->at += count;
    return int(count);
}

// Appends to out without clearing it, so a caller that reuses the buffer must empty it first.
bool giflib_encode_into(Memory& out) {
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_write, &error);
    if (!gif) return false;
    // With no colours given the table is all zeros; that is enough, as only the indices are
    // compared.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    auto* pixels = const_cast<GifPixelType*>(raster().data());
    for (int y = 0; ok && y < kHeight; ++y)
        ok = EGifPutLine(gif, pixels + size_t(y) * kWidth, kWidth) == GIF_OK;
    // Closing comes first so that gif is released even when an earlier step failed.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

const Memory& giflib_file() {
    static const Memory file = [] {
        Memory m;
        giflib_encode_into(m);
        return m;
    }();
    return file;
}

void giflib_encode(benchmark::State& state) {
    raster();
    Memory out;
    // Room for a whole raster is reserved ahead, and clear() in the loop keeps that capacity, so
    // output up to this size causes no reallocation.
    out.bytes.reserve(size_t(kRasterBytes));
    bool ok = true;
    for (auto _ : state) {
        out.bytes.clear();
        ok = giflib_encode_into(out) && ok;
        benchmark::DoNotOptimize(out.bytes.data());
    }
    if (!ok) state.SkipWithError("giflib failed to encode");
    set_throughput(state);
    state.counters["ratio"] = double(kRasterBytes) / double(out.bytes.size());
}

void giflib_decode(benchmark::State& state) {
    // A copy, because reading moves the offset and the cached file is const.
    Memory in = giflib_file();
    std::vector<unsigned char> out(size_t(kRasterBytes), 0);
    bool ok = true;
    for (auto _ : state) {
        in.at = 0;
        int error = 0;
        GifFileType* gif = DGifOpen(&in, gif_read, &error);
        GifRecordType record;
        bool read_image = false;
        // giflib_encode_into writes no extensions, so the first record should be the image.
        // Another kind of record, or a bad descriptor, leaves read_image false and fails the
        // benchmark.
        while (gif && !read_image && DGifGetRecordType(gif, &record) == GIF_OK &&
               record != TERMINATE_RECORD_TYPE) {
            if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) break;
            for (int y = 0; y < kHeight; ++y)
                if (DGifGetLine(gif, out.data() + size_t(y) * kWidth, kWidth) != GIF_OK) break;
            read_image = true;
        }
        ok = ok && read_image;
        if (gif) DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(out.data());
    }
    // The full comparison with the raster is made once, after the loop, and so costs no measured
    // time.
    if (!ok || out != raster()) state.SkipWithError("giflib failed to decode");
    set_throughput(state);
}

// Asks for at least one second of iterations, so that a median rests on many runs of a slow
// operation.
BENCHMARK(ours_encode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(giflib_encode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ours_decode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(giflib_decode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Collects each benchmark's median throughput and prints the pairs with their ratio at the
// end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // The base class call keeps the usual console lines; the runs are then stored for the table at
    // the end.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        medians_.add(runs);
    }

    void print_ratios() const {
        std::printf("\nLZW on a %d x %d 8-bit photo-like raster (MB/s of raster)\n", kWidth,
                    kHeight);
        for (const char* what : {"encode", "decode"}) {
            const double ours = mb_per_second(std::string("ours_") + what);
            const double peer = mb_per_second(std::string("giflib_") + what);
            // A rate of 0 means that no median or counter was found, for instance when a filter
            // left the benchmark out. Skipping the pair also avoids dividing by zero.
            if (ours <= 0 || peer <= 0) continue;
            std::printf("  %s: ours %.1f MB/s, giflib %.1f MB/s, ours/giflib %.2f\n", what, ours,
                        peer, ours / peer);
        }
    }

  private:
    double mb_per_second(const std::string& function) const {
        const RunMedians::Median* m = medians_.find_function(function);
        if (!m) return 0;
        const auto it = m->counters.find("bytes_per_second");
        // Decimal megabytes: one raster in 50 ms is 240,000,000 bytes per second, shown as 240
        // MB/s.
        return it == m->counters.end() ? 0 : it->second.value / 1e6;
    }

    RunMedians medians_;
};

} // namespace

int main(int argc, char** argv) {
    // Keep freed blocks in the heap: both coders allocate their outputs on every run.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // 512 << 20 is 536,870,912 bytes, far above one 12,000,000-byte output, so freeing such a
    // block does not hand the top of the heap back to the system, to be faulted in again on the
    // next run.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the runs, since the medians are filled in by ReportRuns.
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
