// Every effect of the Effect Palette as the palette applies it (its default options at
// scale 1, through the composer's effect dispatch) on a 12-megapixel picture. One run per
// repetition, five repetitions unless told otherwise; the table after the runs gives each effect's
// median seconds and flags those over one second, beside the CPU seconds of every thread of the
// process (their ratio is how many cores the effect kept busy) and the threads that did a
// part of the work (each at least 3% of the process's CPU time of the run, from the kernel's
// per-thread times) with the largest share one thread took. The thread count is the library's
// (QUOR_THREADS or its default), the wait of idle threads the programs' own; the load average
// before and after is printed, as a shared machine's figures mean little without it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_defaults.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_table.h"
#include "core/parallel/quiet_wait.h"
#include "core/parallel/thread_count.h"
#include "effects_2_cases.h"
#include "run_medians.h"
#include "worked_threads.h"

namespace {

using effects_2_bench::source;

void BM_PaletteEffect(benchmark::State& state) {
    const auto id = int32_t(state.range(0));
    state.SetLabel(FindEffectInfo(id)->name);
    int worked = 0;
    double largest = 0;
    for (auto _ : state) {
        const auto before = thread_cpu_times();
        std::unique_ptr<dDirectImage> result(ApplyEffectToImage(&source(), id, 1.0f));
        if (!result) state.SkipWithError("the effect failed");
        benchmark::DoNotOptimize(result.get());
        worked = threads_that_worked(before, 0.03);
        largest = largest_thread_share(before);
    }
    state.counters["threads"] = worked;
    state.counters["largest_share"] = largest;
}

BENCHMARK(BM_PaletteEffect)
    ->DenseRange(kFirstEffectId, kLastEffectId)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

class PaletteReporter : public MedianConsoleReporter {
  public:
    void print_table() const {
        std::printf("\n%d threads\n%-4s %-22s %10s %10s %8s %8s\n", dThreadCount(), "id", "effect",
                    "median s", "CPU s", "worked", "largest");
        for (int32_t id = kFirstEffectId; id <= kLastEffectId; ++id) {
            const RunMedians::Median* m =
                medians_.find_function("BM_PaletteEffect/" + std::to_string(id));
            if (!m) continue;
            const auto threads = m->counters.find("threads");
            const int worked = threads == m->counters.end() ? 0 : int(threads->second.value);
            const auto share = m->counters.find("largest_share");
            const double largest = share == m->counters.end() ? 0 : share->second.value;
            std::printf("%-4d %-22s %10.3f %10.3f %8d %8.2f%s%s\n", id, FindEffectInfo(id)->name,
                        m->seconds, m->cpu_seconds, worked, largest, worked < 4 ? "  below 4" : "",
                        m->seconds > 1.0 ? "  over 1 s" : "");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    dChooseQuietThreadWait(argv);
    print_load("before");
    source();
    PaletteReporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_table();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
