// Writing and reading a 2000 x 2000 RGBA image through dPNGImageFile beside the same work
// done with direct libpng calls on the same pixels, in one run. Both sides use the file
// class's defaults: unfiltered rows and zlib's default level. After the runs the program
// prints each pair's median times and our overhead over libpng.
//
// Freed blocks stay in the heap (see main), so the images and rows both sides allocate on
// every run are memory already touched, as on a hot path.
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/bench_png

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/codec/codec_bridges.h"
#include "formats/png/png_image_file.h"

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 2000;
constexpr int kCapacity = kWidth * kHeight * 5;

// A photo-like image: smooth gradients with a little texture, as B, G, R, A pixels.
const dDirectImage& source_image() {
    static dDirectImage image = [] {
        dDirectImage made;
        made.set_dimension(kWidth, kHeight, nullptr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t r = (x / 8 + (x * y) % 5) & 0xFF;
                const uint32_t g = (y / 8 + (x ^ y) % 3) & 0xFF;
                const uint32_t b = ((x + y) / 16) & 0xFF;
                const uint32_t a = 255 - ((x + 2 * y) / 32 & 0x3F);
                made.pixels(y)[x] = a << 24 | r << 16 | g << 8 | b;
            }
        return made;
    }();
    return image;
}

// The same pixels as R, G, B, A rows, the order libpng takes without transforms.
const std::vector<unsigned char>& source_rgba() {
    static std::vector<unsigned char> rgba = [] {
        std::vector<unsigned char> out(size_t(kWidth) * kHeight * 4);
        const dDirectImage& image = source_image();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = image.pixels(y)[x];
                unsigned char* o = &out[(size_t(y) * kWidth + x) * 4];
                o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p);
                o[3] = uint8_t(p >> 24);
            }
        return out;
    }();
    return rgba;
}

const std::vector<unsigned char>& encoded() {
    static std::vector<unsigned char> bytes = [] {
        dPNGImageFile file;
        file.set_image(&source_image(), false);
        std::vector<unsigned char> out(kCapacity);
        out.resize(size_t(file.write(out.data(), kCapacity)));
        return out;
    }();
    return bytes;
}

// --- direct libpng ---------------------------------------------------------------------------

struct Memory {
    unsigned char* data;
    size_t size;
    size_t at;
};

void memory_write(png_structp png, png_bytep data, size_t n) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    if (m->at + n > m->size) png_error(png, "full");
    std::memcpy(m->data + m->at, data, n);
    m->at += n;
}

void memory_flush(png_structp) {}

void memory_read(png_structp png, png_bytep data, size_t n) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    if (m->at + n > m->size) png_error(png, "short");
    std::memcpy(data, m->data + m->at, n);
    m->at += n;
}

// libpng's errors jump out of these two, so they hold no object with a destructor.
size_t libpng_write(Memory* out, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, out, memory_write, memory_flush);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, 0, 0, 0);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out->at;
}

unsigned char* libpng_read(Memory* in) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Set after setjmp and read again after a jump, so kept out of registers.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        std::free(pixels);
        return nullptr;
    }
    png_set_read_fn(png, in, memory_read);
    png_read_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    pixels = static_cast<unsigned char*>(std::malloc(row_bytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + row_bytes * y;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    return pixels;
}

void libpng_write_rgba(benchmark::State& state) {
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y)
        rows[y] = const_cast<png_bytep>(source_rgba().data()) + size_t(y) * kWidth * 4;
    std::vector<unsigned char> out(kCapacity);
    for (auto _ : state) {
        Memory m{out.data(), out.size(), 0};
        benchmark::DoNotOptimize(libpng_write(&m, rows.data()));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(libpng_write_rgba)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

void libpng_read_rgba(benchmark::State& state) {
    for (auto _ : state) {
        Memory m{const_cast<unsigned char*>(encoded().data()), encoded().size(), 0};
        unsigned char* pixels = libpng_read(&m);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(libpng_read_rgba)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

// --- ours --------------------------------------------------------------------------------

void ours_write_rgba(benchmark::State& state) {
    dPNGImageFile file;
    file.set_image(&source_image(), false);
    std::vector<unsigned char> out(kCapacity);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.write(out.data(), kCapacity));
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(ours_write_rgba)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

void ours_read_rgba(benchmark::State& state) {
    for (auto _ : state) {
        dPNGImageFile file;
        benchmark::DoNotOptimize(file.read(encoded().data(), int(encoded().size())));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(ours_read_rgba)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

// Collects each run's time and prints our overhead over libpng at the end.
class OverheadReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The median of the repetitions: the machine may be busy with other work.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                ms_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                   run.GetAdjustedCPUTime()};
    }
    void print_overheads() const {
        std::printf("\nPNG, %d x %d RGBA, median ms per image, ours / libpng (real, then CPU)\n",
                    kWidth, kHeight);
        for (const char* what : {"write", "read"}) {
            const std::string ours = std::string("ours_") + what + "_rgba";
            const std::string peer = std::string("libpng_") + what + "_rgba";
            if (!ms_.count(ours) || !ms_.count(peer)) continue;
            const Times a = ms_.at(ours), b = ms_.at(peer);
            std::printf("  %-5s real %8.2f / %8.2f  overhead %+5.1f%%   cpu %8.2f / %8.2f  "
                        "overhead %+5.1f%%\n",
                        what, a.real, b.real, 100.0 * (a.real - b.real) / b.real, a.cpu, b.cpu,
                        100.0 * (a.cpu - b.cpu) / b.cpu);
        }
    }

  private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> ms_;
};

} // namespace

int main(int argc, char** argv) {
    // Keep freed blocks in the heap: both sides allocate their pixels on every read.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    // Make the shared inputs before any timing starts.
    benchmark::DoNotOptimize(source_rgba().data());
    benchmark::DoNotOptimize(encoded().data());
    OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_overheads();
    benchmark::Shutdown();
    return 0;
}
