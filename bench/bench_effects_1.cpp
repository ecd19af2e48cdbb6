// Throughput of the rank, blur and sharpening filters on a 4000 x 3000 image,
// single-threaded.

#include "effects_1_cases.h"

namespace {

void BM_Median3x3(benchmark::State& s) {
    effects_bench::median3x3(s);
}
void BM_Median5x5(benchmark::State& s) {
    effects_bench::median5x5(s);
}
void BM_GaussianSigma5(benchmark::State& s) {
    effects_bench::gaussian(s);
}
void BM_UnsharpMask(benchmark::State& s) {
    effects_bench::unsharp(s);
}

BENCHMARK(BM_Median3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median5x5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianSigma5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsharpMask)->Unit(benchmark::kMillisecond);

} // namespace
