// What the library's idle threads cost a program that links the shared library alone, as
// other programs use it (nothing of the programs' start): the Effect Palette's Posterize (an
// octree of 64 colours, promoted back to true colour) and a GIF encode of its palette
// picture, at 12 megapixels on 1 and on 8 threads. The CPU seconds are the process's, every
// thread's, so idle threads that spin after each loop show in them; the table gives each
// run's median real and CPU seconds and the CPU of 8 threads over 1 thread. The wait is the
// library's default unless the environment chooses one (GOMP_SPINCOUNT=300000 is GCC's
// runtime's own default, which spins); it is the wait of other libraries' OpenMP loops, as
// the loops of the image library and of libzub have workers of their own that sleep in the
// kernel between loops whatever the environment says. The processor, the wait and the load
// average are printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_defaults.h"
#include "gradient_picture.h"
#include "quor105.h"
#include "run_medians.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const dDirectImage& picture() {
    static dDirectImage image;
    if (!image.buffer()) bench_picture::fill_gradient(image, kWidth, kHeight, 7, 40);
    return image;
}

/// The palette's Posterize: the library's default octree options, 64 colours.
dPseudoImage* posterized(const dDirectImage* source) {
    dQuantizeArg arg;
    arg.max_colors = 64;
    return dQuantizeImage(source, &arg);
}

void BM_Posterize(benchmark::State& state) {
    dSetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        dPseudoImagePtr palette(posterized(&picture()));
        dDirectImagePtr result(palette ? dPromoteImage(palette.get()) : nullptr);
        if (!result) state.SkipWithError("Posterize failed");
        benchmark::DoNotOptimize(result.get());
    }
    dSetThreadCount(0);
}

void BM_GifEncode(benchmark::State& state) {
    const dPseudoImagePtr palette(posterized(&picture()));
    std::vector<unsigned char> bytes(std::size_t(kWidth) * kHeight * 2);
    dSetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        dGifImageFile file;
        const int written = palette && file.set_image(palette.get(), false) == 0
                                ? dWriteGifImageFile(&file, bytes.data(), int(bytes.size()))
                                : -1;
        if (written <= 0) state.SkipWithError("the GIF encode failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    dSetThreadCount(0);
}

/// Each on 1 and on 8 threads, timed by the clock and by the process's CPU.
void on_one_and_eight_threads(benchmark::internal::Benchmark* run) {
    run->Arg(1)->Arg(8)->UseRealTime()->MeasureProcessCPUTime()->ReportAggregatesOnly(true);
    run->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Posterize)->Apply(on_one_and_eight_threads);
BENCHMARK(BM_GifEncode)->Apply(on_one_and_eight_threads);

/// The processor's name as /proc/cpuinfo gives it.
std::string processor() {
    std::string name = "unknown";
    if (std::FILE* file = std::fopen("/proc/cpuinfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            if (std::strncmp(line, "model name", 10) == 0) {
                const char* colon = std::strchr(line, ':');
                name = colon ? colon + 2 : line;
                name.erase(name.find_last_not_of("\n") + 1);
                break;
            }
        std::fclose(file);
    }
    return name;
}

class IdleWaitReporter : public MedianConsoleReporter {
  public:
    void print_table() const {
        std::printf("\n%-14s %8s %12s %12s %10s\n", "work", "threads", "median ms", "CPU ms",
                    "CPU / 1");
        for (const char* work : {"BM_Posterize", "BM_GifEncode"}) {
            const RunMedians::Median* one = medians_.find_function(std::string(work) + "/1");
            for (int threads : {1, 8}) {
                const RunMedians::Median* m =
                    medians_.find_function(std::string(work) + "/" + std::to_string(threads));
                if (!m) continue;
                std::printf("%-14s %8d %12.1f %12.1f %10.2f\n", work + 3, threads, m->seconds * 1e3,
                            m->cpu_seconds * 1e3,
                            one && one->cpu_seconds > 0 ? m->cpu_seconds / one->cpu_seconds : 0.0);
            }
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    const char* spin = std::getenv("GOMP_SPINCOUNT");
    std::printf("processor: %s\nwait: OMP_WAIT_POLICY=%s GOMP_SPINCOUNT=%s (the library %s)\n",
                processor().c_str(), policy ? policy : "unset", spin ? spin : "unset",
                dThreadWaitChosen() ? "kept the environment's" : "chose passive");
    print_load("before");
    picture();
    IdleWaitReporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_table();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
