// The edge tools, single-threaded: one live-wire search from a seed over a whole
// 2000 x 1500 image (the derivative cache filled by the first search, as when the user
// moves the seed over one picture), and the gradient-magnitude image of a 4000 x 3000
// picture into a destination touched beforehand.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "quor105.h"

namespace {

// Soft noise with a few bright rectangles, so that edges and flat areas both occur.
void fill_picture(dDirectImage& image, int32_t w, int32_t h) {
    image.set_dimension(w, h, nullptr);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = image.pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 214013u + 2531011u;
            const uint32_t noise = (seed >> 16) & 0x1F;
            const bool shape = ((x / 200) + (y / 150)) % 3 == 0;
            const uint32_t v = (shape ? 180 : 40) + noise;
            row[x] = 0xFF000000u | (v << 16) | ((v * 3 / 4) << 8) | (v / 2);
        }
    }
}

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
