// The edge tools, single-threaded: one live-wire search from a seed over a whole
// 2000 x 1500 image (the derivative cache filled by the first search, as when the user
// moves the seed over one picture), and the gradient-magnitude image of a 4000 x 3000
// picture into a destination touched beforehand.

#include <benchmark/benchmark.h>

#include "edges_cases.h"

namespace {

using namespace edges_bench;

void BM_LiveWireSearch(benchmark::State& state) {
    dDirectImage image;
    fill_picture(image, 2000, 1500);
    dDerivCache deriv;
    deriv.create(&image, dRectangle(0, 0, 2000, 1500), 1, 2, dDerivGrey);
    dDPMap map;
    map.create(&deriv, dRectangle(0, 0, 2000, 1500), 0);
    for (auto _ : state) {
        map.set_seed_point(dPoint(1000, 750));
        benchmark::DoNotOptimize(map.process_DP(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 2000 * 1500);
}

void BM_GradientMagnitudeImage(benchmark::State& state) {
    dDirectImage image, dst;
    fill_picture(image, 4000, 3000);
    fill_picture(dst, 4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(dGradientMagnitudeImage(&dst, &image));
    state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}

BENCHMARK(BM_LiveWireSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientMagnitudeImage)->Unit(benchmark::kMillisecond);

} // namespace
