// The canvas's rotate drag step as the library sees it: a 2000 x 1500 picture warped with
// the nearest pixel into a frame turned by 20 degrees (an affine map, so pixel by pixel),
// into a destination that keeps its buffer, beside a memcpy of the destination's bytes
// measured in the same run. Then the cubic placement after a drag on peer_warp's cases
// (warp_cases.h), each on the fast paths and held to the plain per-pixel warp. Run it with
// QUOR_THREADS=1 (or under taskset) for one core.
//
//   taskset -c 3 build/bench/bench_warp

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench_defaults.h"
#include "quor105.h"
#include "warp_cases.h"

namespace {

constexpr int kWidth = 2000, kHeight = 1500;

struct Scene {
    dDirectImage src, dst;
    dPoint from[4], to[4];
    Scene() {
        src.set_dimension(kWidth, kHeight, nullptr);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                src.pixels(y)[x] = 0xFF000000u | uint32_t(x * 7 ^ y * 13);
        from[0] = dPoint(0, 0), from[1] = dPoint(kWidth - 1, 0);
        from[2] = dPoint(kWidth - 1, kHeight - 1), from[3] = dPoint(0, kHeight - 1);
        const double turn = 20 * 3.14159265358979 / 180, c = std::cos(turn), s = std::sin(turn);
        for (int k = 0; k < 4; ++k) {
            const double x = from[k].x - kWidth / 2.0, y = from[k].y - kHeight / 2.0;
            to[k] = dPoint(int32_t(std::lround(x * c - y * s + 1500)),
                           int32_t(std::lround(x * s + y * c + 1500)));
        }
        dRectangle frame;
        dGetTrans424ImageSize(&frame, to);
        dst.set_dimension(frame.w, frame.h, nullptr);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_Memcpy(benchmark::State& state) {
    Scene& s = scene();
    std::vector<unsigned char> copy(size_t(s.dst.size()));
    for (auto _ : state) {
        std::memcpy(copy.data(), s.dst.buffer(), copy.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_RotateNearest(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dTrans424Image(&s.dst, &s.src, s.to, s.from, ARGB(0, 0, 0, 0), dInterNearest));
}
BENCHMARK(BM_RotateNearest)->Unit(benchmark::kMillisecond);

// Argument 1 holds the warp to the plain per-pixel path.
void cubic(benchmark::State& state, const warp_bench::Case& c) {
    dDirectImage dst;
    warp_bench::make_destination(dst, c);
    const ARGB background(255, 0x20, 0x40, 0x60);
    dForceGeneralWarp(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dTrans424Image(&dst, &warp_bench::source(), c.to, c.from, background, dInterCubic));
    dForceGeneralWarp(false);
}
void BM_CubicRotate(benchmark::State& s) {
    cubic(s, warp_bench::rotated());
}
void BM_CubicPerspective(benchmark::State& s) {
    cubic(s, warp_bench::perspective());
}
void BM_CubicStretch(benchmark::State& s) {
    cubic(s, warp_bench::stretched());
}
BENCHMARK(BM_CubicRotate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubicPerspective)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubicStretch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!initialize_benchmarks(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
