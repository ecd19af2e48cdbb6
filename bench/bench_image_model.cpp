// Throughput of the image-model exports on a 4000 x 3000 image. Buffers are made and
// touched once outside the timed loop.

#include <benchmark/benchmark.h>

#include <cstring>

#include "quor105.h"

namespace {

// Times dCopyImage between two direct images and dPromoteImage from a palette image to a direct
// one, with each benchmark reporting a byte rate beside its time.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Needs set_dimension to have run first, since it writes through the image's own buffer; the write
// makes the system back the pages before timing starts.
void touch(dBaseImage& image, int value) {
    std::memset(image.buffer(), value, image.size());
}

void BM_CopyImage(benchmark::State& state) {
    dDirectImage src, dst;
    src.set_dimension(kWidth, kHeight, nullptr);
    dst.set_dimension(kWidth, kHeight, nullptr);
    touch(src, 0x55);
    touch(dst, 0);
    const int channels = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(dCopyImage(&dst, &src, channels));
    // Credits three image sizes per copy whatever the channel argument, so the two cases' rates
    // compare directly.
    state.SetBytesProcessed(state.iterations() * int64_t(src.size()) * 3);
}
BENCHMARK(BM_CopyImage)->Arg(15)->Arg(dChannelAlpha)->Unit(benchmark::kMillisecond);

void BM_PromoteImage(benchmark::State& state) {
    dPseudoImage src;
    dDirectImage dst;
    src.set_dimension(kWidth, kHeight, nullptr);
    dst.set_dimension(kWidth, kHeight, nullptr);
    // Every index byte is 0x21, so all lookups use colormap entry 33.
    touch(src, 0x21);
    touch(dst, 0);
    src.set_colormap(dGreyscaleColormap());
    for (auto _ : state)
        benchmark::DoNotOptimize(dPromoteImage(&dst, &src));
    state.SetBytesProcessed(state.iterations() * (int64_t(src.size()) + dst.size()));
}
BENCHMARK(BM_PromoteImage)->Unit(benchmark::kMillisecond);

} // namespace
