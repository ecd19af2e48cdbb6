// Throughput of the canvas's compositing kernels on 4000 x 3000 images, single-threaded,
// beside two measures of the memory limit taken in the same run: a memcpy of one image and a
// vector pass that reads two images and writes one (the traffic of an in-place composite).
// After the runs it prints each kernel's pixel traffic in GB/s and its ratio to both limits.
//
// Run with huge pages, as the figures of peers were measured:
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/bench_composite

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "bench_defaults.h"
#include "quor105.h"
#include "run_medians.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int64_t kImageBytes = int64_t(kWidth) * kHeight * 4;

// Random pixels, alpha included, written once so every page is touched before timing.
void fill_random(dDirectImage& image, uint32_t seed) {
    image.set_dimension(kWidth, kHeight, nullptr);
    std::mt19937 gen(seed);
    auto* p = reinterpret_cast<uint32_t*>(image.buffer());
    for (int64_t i = 0; i < int64_t(kWidth) * kHeight; ++i)
        p[i] = gen();
}

struct Images {
    dDirectImage dst, src;
    Images() {
        fill_random(dst, 1);
        fill_random(src, 2);
    }
};

Images& images() {
    static Images shared;
    return shared;
}

void set_traffic(benchmark::State& state, int64_t bytes_per_iteration) {
    state.SetBytesProcessed(state.iterations() * bytes_per_iteration);
    state.counters["traffic"] = double(bytes_per_iteration);
}

void BM_Memcpy(benchmark::State& state) {
    Images& im = images();
    for (auto _ : state) {
        std::memcpy(im.dst.buffer(), im.src.buffer(), kImageBytes);
        benchmark::ClobberMemory();
    }
    set_traffic(state, 2 * kImageBytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The limit of an in-place composite: a[i] += b[i] in 32-byte vectors, so that the loop
// runs at memory speed whatever the optimisation level, and the kernels' ratios to it are
// honest.
using Lanes = uint32_t __attribute__((vector_size(32)));
void add_vectors(uint32_t* a, const uint32_t* b, int64_t n) {
    const int64_t whole = n / 8 * 8;
    for (int64_t i = 0; i < whole; i += 8) {
        Lanes x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        x += y;
        std::memcpy(a + i, &x, sizeof x);
    }
    for (int64_t i = whole; i < n; ++i)
        a[i] += b[i];
}

void BM_TwoReadsOneWrite(benchmark::State& state) {
    Images& im = images();
    auto* a = reinterpret_cast<uint32_t*>(im.dst.buffer());
    const auto* b = reinterpret_cast<const uint32_t*>(im.src.buffer());
    const int64_t n = int64_t(kWidth) * kHeight;
    for (auto _ : state) {
        add_vectors(a, b, n);
        benchmark::ClobberMemory();
    }
    set_traffic(state, 3 * kImageBytes);
}
BENCHMARK(BM_TwoReadsOneWrite)->Unit(benchmark::kMillisecond);

void BM_JComposite(benchmark::State& state) {
    Images& im = images();
    const int mode = int(state.range(0));
    dForceMMX(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dJCompositeImage(&im.dst, nullptr, 0, 0, kWidth, kHeight, &im.src,
                                                  nullptr, 0, 0, 255, mode, 0));
    dForceMMX(-1);
    set_traffic(state, 3 * kImageBytes);
}
BENCHMARK(BM_JComposite)
    ->ArgNames({"mode", "mmx"})
    ->Args({dJNormal, 1})
    ->Args({dJNormal, 0})
    ->Args({dJMultiply, 1})
    ->Args({dJOverlay, 1})
    ->Args({dJLuminosity, 1})
    ->Unit(benchmark::kMillisecond);

void BM_BlendBG(benchmark::State& state) {
    Images& im = images();
    dForceMMX(int(state.range(0)));
    const ARGB background(255, 240, 230, 220);
    for (auto _ : state) {
        // Blending is destructive (alpha becomes the background's), so each pass starts from
        // the source's random alphas; the copy is timed apart and subtracted.
        state.PauseTiming();
        std::memcpy(im.dst.buffer(), im.src.buffer(), kImageBytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dBlendBGImage(&im.dst, 0, 0, kWidth, kHeight, background, 200));
    }
    dForceMMX(-1);
    set_traffic(state, 2 * kImageBytes);
}
BENCHMARK(BM_BlendBG)->ArgNames({"mmx"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The first touch of a fresh image, reported apart from the kernels.
void BM_AllocateAndTouch(benchmark::State& state) {
    for (auto _ : state) {
        dDirectImage image;
        image.set_dimension(kWidth, kHeight, nullptr);
        std::memset(image.buffer(), 0, kImageBytes);
        benchmark::DoNotOptimize(image.buffer());
    }
    set_traffic(state, kImageBytes);
}
BENCHMARK(BM_AllocateAndTouch)->Unit(benchmark::kMillisecond);

// Console output as usual, and the median seconds per iteration and traffic of each
// benchmark kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        medians_.add(runs);
    }

    void print_summary() const {
        const RunMedians::Median* copy = medians_.find("BM_Memcpy");
        const RunMedians::Median* limit = medians_.find("BM_TwoReadsOneWrite");
        if (!copy || !limit) return;
        std::printf("\n%-40s %9s %9s %12s %12s\n", "kernel (4000 x 3000)", "ms", "GB/s", "x memcpy",
                    "x 2r1w pass");
        for (const std::string& name : medians_.order()) {
            const RunMedians::Median& m = *medians_.find(name);
            const auto traffic = m.counters.find("traffic");
            if (traffic == m.counters.end()) continue;
            std::printf("%-40s %9.2f %9.2f %12.2f %12.2f\n", name.c_str(), m.seconds * 1e3,
                        traffic->second.value / m.seconds / 1e9, m.seconds / copy->seconds,
                        m.seconds / limit->seconds);
        }
        std::printf(
            "(ratios are times: 1.00 runs at the limit's speed; 3.00 takes three times as long)\n");
    }

  private:
    RunMedians medians_;
};

} // namespace

int main(int argc, char** argv) {
    if (!initialize_benchmarks(argc, argv)) return 1;
    images();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
