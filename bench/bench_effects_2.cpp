// Throughput of the motion blur, the oil paint and the stain removal on a 4000 x 3000 image,
// single-threaded, reported as milliseconds per megapixel. All write into a destination
// touched beforehand.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/parallel/thread_count.h"
#include "effects/median_filter.h"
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

// The 3 x 3 stain removal by luminance with the palette's stain colour, at a range of
// tolerances: at 32 (the palette's) 6 % of the pixels lie in the band and most windows are
// copied; at 96 a third do, about half of the windows reach the band; at 255 every pixel
// lies in it and every median is taken.
void BM_RemoveStain(benchmark::State& state) {
    dSetThreadCount(1);
    dDirectImage dst;
    fill(dst, 2);
    const ARGB stain(255, 220, 185, 195);
    const int tolerance = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dDefreckle3x3Image(&dst, &source(), &stain, tolerance, dMedianByLuminance));
    dSetThreadCount(0);
    report(state);
}
BENCHMARK(BM_RemoveStain)
    ->Arg(32)
    ->Arg(96)
    ->Arg(255)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
