// Throughput of the motion blur and the oil paint on a 4000 x 3000 image, single-threaded,
// reported as milliseconds per megapixel. Both write into a destination touched beforehand.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "effects/motion_blur.h"
#include "effects/oil_paint.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

void fill(dDirectImage& image, uint32_t seed) {
    image.set_dimension(kWidth, kHeight, nullptr);
    for (int y = 0; y < kHeight; ++y) {
        uint32_t* row = image.pixels(y);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 214013u + 2531011u;
            // Smooth gradients with some noise, as a photograph has.
            row[x] = 0xFF000000u | uint32_t((x / 16 + (seed >> 28)) & 0xFF) << 16 |
                     uint32_t((y / 12 + (seed >> 26)) & 0xFF) << 8 | ((x + y) / 28 & 0xFF);
        }
    }
}

const dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) fill(image, 1);
    return image;
}

void report(benchmark::State& state) {
    const double megapixels = double(kWidth) * kHeight / 1e6;
    // Shown as a time: seconds (scaled to ms) per megapixel.
    state.counters["per_MP"] =
        benchmark::Counter(double(state.iterations()) * megapixels,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_MotionBlurDiagonal(benchmark::State& state) {
    dDirectImage dst;
    fill(dst, 2);
    const int length = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dMotionBlurImage(&dst, &source(), {0, 0}, {10, 7}, length, 0, 0, 1, 0));
    report(state);
}
BENCHMARK(BM_MotionBlurDiagonal)->Arg(9)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_OilPaint(benchmark::State& state) {
    dDirectImage dst;
    fill(dst, 2);
    const int radius = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(dOilPaintImage(&dst, &source(), radius));
    report(state);
}
BENCHMARK(BM_OilPaint)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
