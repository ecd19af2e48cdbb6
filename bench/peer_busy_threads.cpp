// The threaded effects of the Effect Palette at its defaults on one thread and on every
// processor, beside OpenCV's GaussianBlur on as many, on the 4000 x 3000 photo-like
// picture: Blur (radius 10, three box passes), Motion Blur (length 50, the line centred)
// at directions 0, 90 and 45, Remove Stain (the 3 x 3 median by luminance in the stain
// colour's band) and Center Focus (strength 5, radius 0.4, jittered). Timed by the clock.
// With --busy the program first starts one busy loop on every processor, as a shared
// desktop's other programs would keep the cores, and stops them at the end. After the runs
// it prints the processor, the load before and after, and each effect's speed-up on every
// processor over one thread, OpenCV's beside it.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_defaults.h"
#include "core/parallel/thread_count.h"
#include "effects/center_focus.h"
#include "effects_2_cases.h"
#include "palette_effect_runs.h"
#include "palette_opencv_peers.h"
#include "quor105.h"
#include "run_medians.h"
#include "thread_wait.h"

namespace {

using effects_2_bench::kHeight;
using effects_2_bench::kWidth;
using effects_2_bench::source;
using palette_runs::blur;
using palette_runs::kBlurRadius;
using palette_runs::motion_blur;
using palette_runs::remove_stain;

// Center Focus's strength 5 is an amount of 15, its radius 0.4 half widths.
constexpr int kFocusAmount = 15;
constexpr int kFocusRadius = kWidth / 5;

/// The processors the process may use: the thread count of "all".
int processors() {
    return int(std::thread::hardware_concurrency());
}

/// One busy loop on every processor for the program's lifetime once started.
class BusyLoops {
  public:
    void start(int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                volatile unsigned spin = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyLoops() {
        stop_.store(true);
        for (std::thread& t : threads_)
            t.join();
    }
    bool running() const { return !threads_.empty(); }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

/// Runs ours into a destination touched beforehand, on `threads` threads (0: every one).
template <class Run> void ours(benchmark::State& state, Run run) {
    dSetThreadCount(int(state.range(0)) == 1 ? 1 : processors());
    dDirectImage dst;
    dst.set_dimension(kWidth, kHeight, nullptr);
    run(&dst);
    for (auto _ : state)
        benchmark::DoNotOptimize(run(&dst));
    dSetThreadCount(0);
}

int center_focus(dDirectImage* d) {
    return dCenterFocusImage(d, &source(), dPoint(kWidth / 2, kHeight / 2), kFocusRadius, 0,
                             kFocusAmount, 1);
}

void BM_Blur(benchmark::State& s) {
    ours(s, blur);
}
void BM_MotionBlur(benchmark::State& s) {
    ours(s, motion_blur<0>);
}
void BM_MotionBlurColumns(benchmark::State& s) {
    ours(s, motion_blur<90>);
}
void BM_MotionBlurDiagonal(benchmark::State& s) {
    ours(s, motion_blur<45>);
}
void BM_RemoveStain(benchmark::State& s) {
    ours(s, remove_stain);
}
void BM_CenterFocus(benchmark::State& s) {
    ours(s, center_focus);
}
void BM_OpenCV_Gaussian(benchmark::State& state) {
    cv::setNumThreads(int(state.range(0)) == 1 ? 1 : processors());
    const dDirectImage& image = source();
    const cv::Mat src(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
    cv::Mat dst(src.rows, src.cols, CV_8UC4, cv::Scalar::all(0));
    const auto filter = [&] { palette_peers::three_box_gaussian(src, dst, kBlurRadius); };
    filter();
    for (auto _ : state) {
        filter();
        benchmark::DoNotOptimize(dst.data);
    }
    cv::setNumThreads(-1);
}

const char* const kCases[] = {
    "Blur",        "MotionBlur",  "MotionBlurColumns", "MotionBlurDiagonal",
    "RemoveStain", "CenterFocus", "OpenCV_Gaussian"};

// Argument 1 is one thread, 0 every processor.
void one_and_all(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Blur)->Apply(one_and_all);
BENCHMARK(BM_MotionBlur)->Apply(one_and_all);
BENCHMARK(BM_MotionBlurColumns)->Apply(one_and_all);
BENCHMARK(BM_MotionBlurDiagonal)->Apply(one_and_all);
BENCHMARK(BM_RemoveStain)->Apply(one_and_all);
BENCHMARK(BM_CenterFocus)->Apply(one_and_all);
BENCHMARK(BM_OpenCV_Gaussian)->Apply(one_and_all);

class Reporter : public MedianConsoleReporter {
  public:
    void print_table(bool busy) const {
        std::printf("\n%s; idle threads wait with %s; clock ms on 1 and %d threads, speed-up\n",
                    busy ? "a busy loop on every processor" : "no busy loops",
                    runtime_thread_wait().c_str(), processors());
        for (const char* name : kCases) {
            const std::string base = std::string("BM_") + name;
            const RunMedians::Median* one = medians_.find(base + "/1/real_time");
            const RunMedians::Median* all = medians_.find(base + "/0/real_time");
            if (!one || !all) continue;
            std::printf("%-19s %9.1f %9.1f %7.2f\n", name, one->seconds * 1e3, all->seconds * 1e3,
                        one->seconds / all->seconds);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // --busy is the program's own: taken out before the benchmark library reads the rest.
    bool busy = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--busy") == 0)
            busy = true;
        else
            args.push_back(argv[i]);
    }
    print_processor();
    print_load("before");
    source();
    BusyLoops loops;
    if (busy) loops.start(processors());
    Reporter reporter;
    if (!run_benchmarks(int(args.size()), args.data(), reporter)) return 1;
    reporter.print_table(busy);
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
