// GIF decoding beside Pillow on the same bytes (our writer's) in one run, timed by the
// process's CPU: a 640 x 480 picture and a 4000 x 3000 one, each one frame of 256 colours.
// Ours reads the picture as the library's picture reader does (dGifImageFile: the palette
// picture with its colormap); Pillow opens the bytes and loads them (a palette picture,
// mode "P"), through the Python interpreter embedded here, whose call costs microseconds.
// Every heap block the process takes is counted, so that the peak each read holds above
// what was held before it is printed as bytes per pixel beside the times and the ratio
// ours / Pillow.

#include "pillow_script.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_defaults.h"
#include "gif_cases.h"
#include "heap_count.h"
#include "run_medians.h"

namespace {

using namespace gif_bench;

constexpr Case kLarge = {4000, 3000, 1};

/// The peak bytes per pixel held above the start while run() runs once.
template <class Run> double bytes_per_pixel(const Case& c, Run run) {
    return double(heap_count::peak_above(run)) / (double(c.width) * c.height);
}

// Pillow's open and load of a picture's bytes.
PyObject* pillow_decoder = nullptr;

bool ours_read(const std::vector<unsigned char>& bytes) {
    dGifImageFile file;
    return file.read(bytes.data(), int(bytes.size())) > 0 && file.image();
}

std::vector<double> ours_bytes(2), pillow_bytes(2);

void ours(benchmark::State& state, const Case& c, int slot) {
    const std::vector<unsigned char> bytes = encoded(c);
    ours_bytes[size_t(slot)] = bytes_per_pixel(c, [&] { ours_read(bytes); });
    for (auto _ : state)
        if (!ours_read(bytes)) state.SkipWithError("the reader failed");
}

void pillow(benchmark::State& state, const Case& c, int slot) {
    const std::vector<unsigned char> encoded_bytes = encoded(c);
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(encoded_bytes.data()),
                                                Py_ssize_t(encoded_bytes.size()));
    pillow_bytes[size_t(slot)] = bytes_per_pixel(c, [&] { pillow_decode(pillow_decoder, bytes); });
    for (auto _ : state)
        if (!pillow_decode(pillow_decoder, bytes)) state.SkipWithError("Pillow failed");
    Py_DECREF(bytes);
}

void BM_Ours_ReadStill(benchmark::State& s) {
    ours(s, kStill, 0);
}
void BM_Pillow_ReadStill(benchmark::State& s) {
    pillow(s, kStill, 0);
}
void BM_Ours_ReadLarge(benchmark::State& s) {
    ours(s, kLarge, 1);
}
void BM_Pillow_ReadLarge(benchmark::State& s) {
    pillow(s, kLarge, 1);
}

BENCHMARK(BM_Ours_ReadStill)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow_ReadStill)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ReadLarge)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow_ReadLarge)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class Reporter : public MedianConsoleReporter {
  public:
    void print_table() const {
        std::printf("\n%-10s %9s %9s %7s %12s %12s\n", "case", "ours ms", "Pillow ms", "ratio",
                    "ours B/px", "Pillow B/px");
        int slot = 0;
        for (const char* name : {"ReadStill", "ReadLarge"}) {
            const RunMedians::Median* a = medians_.find_function(std::string("BM_Ours_") + name);
            const RunMedians::Median* b = medians_.find_function(std::string("BM_Pillow_") + name);
            if (a && b)
                std::printf("%-10s %9.2f %9.2f %7.2f %12.2f %12.2f\n", name, a->cpu_seconds * 1e3,
                            b->cpu_seconds * 1e3, a->cpu_seconds / b->cpu_seconds,
                            ours_bytes[size_t(slot)], pillow_bytes[size_t(slot)]);
            ++slot;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    pillow_decoder = start_pillow_decode();
    if (!pillow_decoder) return 1;
    print_load("before");
    Reporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_table();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
