// Throughput of libzub commands through the image library's wrappers on a 1600 x 1200
// image, single-threaded: Negate shows the driver's own cost (byte-order copies on the way
// in and out), the others the composer's effects at their default settings. The large
// blur runs the streamed Blur over a 48-megapixel photo on 1, 2 and 8 threads, where its
// cost of handing the blocks of rows to the threads shows on a busy machine.

#include <benchmark/benchmark.h>

#include "core/parallel/thread_count.h"
#include "quor105.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

const dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) {
        image.set_dimension(kWidth, kHeight, nullptr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.pixels(y)[x] = 0xff000000u | uint32_t(x * 2654435761u ^ y * 40503u) >> 8;
    }
    return image;
}

template <class Run> void run_effect(benchmark::State& state, Run&& run) {
    dDirectImage dst;
    dst.set_dimension(kWidth, kHeight, nullptr);
    run(&dst); // touch the destination once
    for (auto _ : state)
        benchmark::DoNotOptimize(run(&dst));
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_ZubNegate(benchmark::State& state) {
    run_effect(state, [](dDirectImage* d) { return dZUBNegateImage(d, &source()); });
}
void BM_ZubBlur(benchmark::State& state) {
    run_effect(state, [](dDirectImage* d) {
        return dZUBBlurFilterImage(d, &source(), 10.0f / kWidth, 10.0f / kWidth, 2, 1);
    });
}
void BM_ZubSharpen(benchmark::State& state) {
    run_effect(state,
               [](dDirectImage* d) { return dZUBSharpenImage(d, &source(), 0.2f, 0.5f, 0, 1); });
}
void BM_ZubGreyEdge(benchmark::State& state) {
    run_effect(state, [](dDirectImage* d) { return dZUBEdgeImage(d, &source(), 0, 1, 0); });
}
void BM_ZubVortex(benchmark::State& state) {
    run_effect(state, [](dDirectImage* d) {
        return dZUBVortexImage(d, &source(), 0, 0, 270.0f, 1.0f, 0.8f, 0, 0);
    });
}

void BM_ZubBlurLarge(benchmark::State& state) {
    constexpr int kLargeWidth = 8000, kLargeHeight = 6000;
    static dDirectImage large;
    if (!large.buffer()) {
        large.set_dimension(kLargeWidth, kLargeHeight, nullptr);
        for (int y = 0; y < kLargeHeight; ++y)
            for (int x = 0; x < kLargeWidth; ++x)
                large.pixels(y)[x] = 0xff000000u | uint32_t(x * 2654435761u ^ y * 40503u) >> 8;
    }
    dSetThreadCount(int(state.range(0)));
    dDirectImage dst;
    dst.set_dimension(kLargeWidth, kLargeHeight, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dZUBBlurFilterImage(&dst, &large, 10.0f / kLargeWidth, 10.0f / kLargeWidth, 2, 1));
    dSetThreadCount(0);
    state.SetItemsProcessed(state.iterations() * int64_t(kLargeWidth) * kLargeHeight);
}

BENCHMARK(BM_ZubNegate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZubBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZubSharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZubGreyEdge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZubVortex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZubBlurLarge)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
