// Reading and writing GIF streams in memory: a 20-frame 320 x 240 animation and one
// 640 x 480 frame. Reading builds a new container each time (its frames and rasters
// included); writing goes into a buffer touched beforehand.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "gif_cases.h"

namespace {

using namespace gif_bench;

void read(benchmark::State& state, const Case& c) {
    const std::vector<unsigned char> bytes = encoded(c);
    for (auto _ : state) {
        dGifImage gif;
        benchmark::DoNotOptimize(gif.read(bytes.data(), int(bytes.size())));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(c.width) * c.height * c.frames);
    state.counters["file_bytes"] = double(bytes.size());
}

void write(benchmark::State& state, const Case& c) {
    dGifImage* gif = make_container(c);
    std::vector<unsigned char> out(output_room(c), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(gif->write(out.data(), int(out.size())));
    state.SetBytesProcessed(state.iterations() * int64_t(c.width) * c.height * c.frames);
    delete gif;
}

void BM_GifReadAnimation(benchmark::State& s) {
    read(s, kAnimation);
}
void BM_GifWriteAnimation(benchmark::State& s) {
    write(s, kAnimation);
}
void BM_GifReadStill(benchmark::State& s) {
    read(s, kStill);
}
void BM_GifWriteStill(benchmark::State& s) {
    write(s, kStill);
}

BENCHMARK(BM_GifReadAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifWriteAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifReadStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifWriteStill)->Unit(benchmark::kMillisecond);

} // namespace
