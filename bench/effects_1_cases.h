#pragma once
// The filter cases that bench_effects_1 and peer_effects_1 time on a 4000 x 3000 image,
// single-threaded: the 3 x 3 and 5 x 5 per-channel medians, the Gaussian blur of sigma 5
// (radius 10), the box blurs of radius 2, 5 and 10 and the unsharp mask of radius 2.

#include <benchmark/benchmark.h>

#include "quor105.h"
#include "resize_cases.h"

namespace effects_bench {

constexpr int kGaussianRadius = 10; // sigma = radius / 2
constexpr int kUnsharpRadius = 2;
constexpr float kUnsharpAmount = 2.0f;

inline const dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) resize_bench::fill_source(image);
    return image;
}

/// Runs filter(dst) on a destination of the source's size touched beforehand.
template <class Filter> void time_into(benchmark::State& state, Filter filter) {
    dDirectImage dst;
    resize_bench::make_destination(dst, source().width(), source().height());
    for (auto _ : state)
        benchmark::DoNotOptimize(filter(&dst));
    state.SetItemsProcessed(state.iterations() * int64_t(source().width()) * source().height());
}

inline void median3x3(benchmark::State& state) {
    time_into(state,
              [](dDirectImage* d) { return dMedian3x3Image(d, &source(), dMedianPerChannel); });
}

inline void median5x5(benchmark::State& state) {
    time_into(state,
              [](dDirectImage* d) { return dMedianImage(d, &source(), 5, 5, dMedianPerChannel); });
}

// The blur works in place: each run blurs a fresh copy of the source.
inline void blur(benchmark::State& state, int radius, dBlurType type) {
    dDirectImage image;
    resize_bench::make_destination(image, source().width(), source().height());
    for (auto _ : state) {
        state.PauseTiming();
        dCopyImage(&image, &source(), dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dBlurImage(&image, radius, radius, type));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(source().width()) * source().height());
}

inline void gaussian(benchmark::State& state) {
    blur(state, kGaussianRadius, dBlurGaussian);
}

inline void unsharp(benchmark::State& state) {
    time_into(state, [](dDirectImage* d) {
        return dUnsharpMaskImage(d, &source(), kUnsharpAmount, kUnsharpRadius, 0);
    });
}

} // namespace effects_bench
