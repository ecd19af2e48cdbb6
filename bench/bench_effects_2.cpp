// Throughput of the motion blur and the oil paint on a 4000 x 3000 image, single-threaded,
// reported as milliseconds per megapixel. Both write into a destination touched beforehand.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "effects/motion_blur.h"
#include "effects/oil_paint.h"
#include "effects_2_cases.h"

namespace {

using namespace effects_2_bench;

void report(benchmark::State& state) {
    // Shown as a time: seconds (scaled to ms) per megapixel.
    state.counters["per_MP"] =
        benchmark::Counter(double(state.iterations()) * kMegapixels,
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
