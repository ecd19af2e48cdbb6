// Throughput of dResizeImage on a 4000 x 3000 image, single-threaded. The in-place forms
// write into destinations touched beforehand; the area case uses the creating form (the
// only one that averages areas), whose 3 MB result the allocator hands back warm.

#include <benchmark/benchmark.h>

#include "resize_cases.h"

namespace {

using namespace resize_bench;

const dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) fill_source(image);
    return image;
}

void in_place(benchmark::State& state, int w, int h, dInterType type) {
    dDirectImage dst;
    make_destination(dst, w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(dResizeImage(&dst, &source(), w, h, type));
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void BM_ResizeCubicDown(benchmark::State& state) {
    in_place(state, 1000, 750, dInterCubic);
}
void BM_ResizeNearestDown(benchmark::State& state) {
    in_place(state, 1000, 750, dInterNearest);
}
void BM_ResizeBilinearUp(benchmark::State& state) {
    in_place(state, 8000, 6000, dInterBilinear);
}

void BM_ResizeAreaDown(benchmark::State& state) {
    for (auto _ : state) {
        dDirectImage* out = dResizeImage(&source(), 1000, 750, dInterBilinear);
        benchmark::DoNotOptimize(out);
        dDestroyDirectImage(out);
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 750);
}

BENCHMARK(BM_ResizeCubicDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeAreaDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeBilinearUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeNearestDown)->Unit(benchmark::kMillisecond);

} // namespace
