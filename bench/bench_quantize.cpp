// Reducing a 1000 x 1000 photo-like picture to a palette image: an octree palette of 256
// colours mapped by Floyd-Steinberg (the compared case), by nearest colour, and by the
// error carry; the palette alone; and the fixed colormaps (colour cube by Floyd-Steinberg,
// ordered dither). The destination is allocated and touched before timing. After the runs
// the program prints each case's time and mean error against the original.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "quantize_cases.h"

namespace {

using namespace quantize_bench;

void dither(benchmark::State& state, const char* name, const dDitherArg& arg) {
    dPseudoImage dst;
    dst.set_dimension(kSize, kSize, nullptr);
    dDitherImage(&dst, &source(), &arg); // touches the destination
    for (auto _ : state)
        benchmark::DoNotOptimize(dDitherImage(&dst, &source(), &arg));
    errors()[name] = measure_palette(source(), dst);
}

dDitherArg octree(int method) {
    dDitherArg arg;
    arg.max_colors = 256;
    arg.method = method;
    return arg;
}

void BM_OctreeFloydSteinberg(benchmark::State& s) {
    dither(s, "octree 256, Floyd-Steinberg", octree(dFloydSteinbergMethod));
}
void BM_OctreeNearest(benchmark::State& s) {
    dither(s, "octree 256, nearest", octree(dNearestColorMethod));
}
void BM_OctreeCarry(benchmark::State& s) {
    dither(s, "octree 256, error carry", octree(dErrorCarryMethod));
}
void BM_OctreeDepth8FloydSteinberg(benchmark::State& s) {
    dDitherArg arg = octree(dFloydSteinbergMethod);
    arg.octree_depth = 8;
    dither(s, "octree 256 depth 8, F-S", arg);
}
void BM_CubeFloydSteinberg(benchmark::State& s) {
    dDitherArg arg;
    arg.palette_kind = dColorCubePalette;
    arg.method = dFloydSteinbergMethod;
    dither(s, "cube 6, Floyd-Steinberg", arg);
}
void BM_OrderedDither(benchmark::State& s) {
    dDitherArg arg;
    arg.method = dPatternMethod;
    arg.pattern = dOrderedColorPattern;
    dither(s, "ordered cube 6", arg);
}
void BM_OctreePaletteOnly(benchmark::State& state) {
    for (auto _ : state) {
        dColormap* map = dCreateOctreeColormap(&source(), 256, 6, 0);
        benchmark::DoNotOptimize(map);
        dDestroyColormap(map);
    }
}

BENCHMARK(BM_OctreeFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctreeNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctreeCarry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctreeDepth8FloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubeFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctreePaletteOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-30s %12s %10s\n", "case", "mean error", "rms error");
    for (const auto& [name, e] : errors())
        std::printf("%-30s %12.2f %10.2f\n", name.c_str(), e.mean, e.rms);
    benchmark::Shutdown();
    return 0;
}
