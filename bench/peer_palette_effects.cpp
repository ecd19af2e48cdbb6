// Three effects of the Effect Palette at its defaults beside OpenCV's nearest operation on
// the same 4000 x 3000 photo-like picture, one thread each, timed by the process's CPU:
// Motion Blur (length 50, the line centred) at direction 0 beside cv::blur over a 51 x 1
// box (a running sum, the same cost at any length), at direction 90 beside the 1 x 51 box,
// and at direction 45 beside cv::filter2D with the same line's kernel; Remove Stain (the 3 x 3
// median by luminance with the stain colour's band) beside cv::medianBlur 3, on that picture
// (few pixels near the stain colour) and on a stained one (every pixel in the band); Blur (radius
// 10, three box passes) beside cv::GaussianBlur of the same deviation. Then the Blur and the
// Gaussian on 1, 2, 4 and 8 threads, by the clock. After the runs the program prints the
// processor, the load before and after, each pair's CPU times with the ratio ours / OpenCV,
// and each thread count's speed-up over one thread.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_defaults.h"
#include "core/parallel/thread_count.h"
#include "effects_2_cases.h"
#include "palette_effect_runs.h"
#include "palette_opencv_peers.h"
#include "quor105.h"
#include "run_medians.h"

namespace {

using effects_2_bench::kHeight;
using effects_2_bench::kWidth;
using effects_2_bench::source;
using palette_runs::blur;
using palette_runs::kBlurRadius;
using palette_runs::kMotionLength;
using palette_runs::kStain;
using palette_runs::kStainRange;
using palette_runs::motion_blur;
using palette_runs::remove_stain;

cv::Mat as_mat(const dDirectImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
}

/// Runs ours into a destination touched beforehand, on `threads` threads.
template <class Run> void ours(benchmark::State& state, int threads, Run run) {
    dSetThreadCount(threads);
    dDirectImage dst;
    dst.set_dimension(kWidth, kHeight, nullptr);
    run(&dst);
    for (auto _ : state)
        benchmark::DoNotOptimize(run(&dst));
    dSetThreadCount(0);
}

template <class Filter> void opencv(benchmark::State& state, int threads, Filter filter) {
    cv::setNumThreads(threads);
    const cv::Mat src = as_mat(source());
    cv::Mat dst(src.rows, src.cols, CV_8UC4, cv::Scalar::all(0));
    filter(src, dst);
    for (auto _ : state) {
        filter(src, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    cv::setNumThreads(-1);
}

/// A stained area, the case Remove Stain exists for: the picture's gradients and noise with
/// every channel kept within the range of the stain colour's, so every pixel lies in the band.
const dDirectImage& stained() {
    static dDirectImage image;
    if (image.buffer()) return image;
    image.set_dimension(kWidth, kHeight, nullptr);
    const int centre[3] = {kStain.b, kStain.g, kStain.r};
    for (int y = 0; y < kHeight; ++y) {
        const uint32_t* from = source().pixels(y);
        uint32_t* row = image.pixels(y);
        for (int x = 0; x < kWidth; ++x) {
            uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const int v = int(from[x] >> (8 * c)) & 0xFF;
                pixel |= uint32_t(centre[c] - kStainRange + v % (2 * kStainRange + 1)) << (8 * c);
            }
            row[x] = pixel;
        }
    }
    return image;
}
int remove_stain_everywhere(dDirectImage* d) {
    return dDefreckle3x3Image(d, &stained(), &kStain, kStainRange, dMedianByLuminance);
}

void gaussian(const cv::Mat& src, cv::Mat& dst) {
    palette_peers::three_box_gaussian(src, dst, kBlurRadius);
}

void BM_Ours_MotionBlur(benchmark::State& s) {
    ours(s, 1, motion_blur<0>);
}
void BM_OpenCV_MotionBlur(benchmark::State& s) {
    opencv(s, 1, [](const cv::Mat& src, cv::Mat& dst) {
        cv::blur(src, dst, cv::Size(kMotionLength + 1, 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    });
}
void BM_Ours_MotionBlurColumns(benchmark::State& s) {
    ours(s, 1, motion_blur<90>);
}
void BM_OpenCV_MotionBlurColumns(benchmark::State& s) {
    opencv(s, 1, [](const cv::Mat& src, cv::Mat& dst) {
        cv::blur(src, dst, cv::Size(1, kMotionLength + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    });
}
void BM_Ours_MotionBlurDiagonal(benchmark::State& s) {
    ours(s, 1, motion_blur<45>);
}
void BM_OpenCV_MotionBlurDiagonal(benchmark::State& s) {
    const cv::Mat kernel = palette_peers::line_kernel(kMotionLength, 45);
    opencv(s, 1, [&](const cv::Mat& src, cv::Mat& dst) {
        cv::filter2D(src, dst, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    });
}
void BM_Ours_RemoveStain(benchmark::State& s) {
    ours(s, 1, remove_stain);
}
void BM_OpenCV_RemoveStain(benchmark::State& s) {
    opencv(s, 1, [](const cv::Mat& src, cv::Mat& dst) { cv::medianBlur(src, dst, 3); });
}
void BM_Ours_RemoveStainEverywhere(benchmark::State& s) {
    ours(s, 1, remove_stain_everywhere);
}
void BM_OpenCV_RemoveStainEverywhere(benchmark::State& s) {
    const cv::Mat src = as_mat(stained());
    opencv(s, 1, [&](const cv::Mat&, cv::Mat& dst) { cv::medianBlur(src, dst, 3); });
}
void BM_Ours_Blur(benchmark::State& s) {
    ours(s, int(s.range(0)), blur);
}
void BM_OpenCV_Blur(benchmark::State& s) {
    opencv(s, int(s.range(0)), gaussian);
}

// One core: CPU time of the process. Threads: the clock, with the process's CPU beside it.
BENCHMARK(BM_Ours_MotionBlur)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_MotionBlur)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_MotionBlurColumns)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_MotionBlurColumns)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_MotionBlurDiagonal)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_MotionBlurDiagonal)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_RemoveStain)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_RemoveStain)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_RemoveStainEverywhere)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_RemoveStainEverywhere)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
void on_1_to_8_threads(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->MeasureProcessCPUTime()->UseRealTime()->Unit(
        benchmark::kMillisecond);
}
BENCHMARK(BM_Ours_Blur)->Apply(on_1_to_8_threads);
BENCHMARK(BM_OpenCV_Blur)->Apply(on_1_to_8_threads);

class Reporter : public MedianConsoleReporter {
  public:
    void print_tables() const {
        std::printf("\none thread, CPU ms per run\n%-22s %10s %10s %8s\n", "case", "ours", "OpenCV",
                    "ratio");
        for (const char* name : {"MotionBlur", "MotionBlurColumns", "MotionBlurDiagonal",
                                 "RemoveStain", "RemoveStainEverywhere", "Blur"}) {
            const std::string suffix = std::string(name) == "Blur" ? "/1" : "";
            const RunMedians::Median* a = medians_.find_function("BM_Ours_" + (name + suffix));
            const RunMedians::Median* b = medians_.find_function("BM_OpenCV_" + (name + suffix));
            if (!a || !b) continue;
            std::printf("%-22s %10.1f %10.1f %8.2f\n", name, a->cpu_seconds * 1e3,
                        b->cpu_seconds * 1e3, a->cpu_seconds / b->cpu_seconds);
        }
        std::printf("\nBlur by threads: clock ms, CPU ms, speed-up over one thread\n");
        for (const char* who : {"Ours", "OpenCV"}) {
            const RunMedians::Median* one =
                medians_.find_function("BM_" + std::string(who) + "_Blur/1");
            for (int threads : {1, 2, 4, 8}) {
                const RunMedians::Median* m = medians_.find_function(
                    "BM_" + std::string(who) + "_Blur/" + std::to_string(threads));
                if (!m || !one) continue;
                std::printf("%-7s %2d threads %9.1f %9.1f %7.2f\n", who, threads, m->seconds * 1e3,
                            m->cpu_seconds * 1e3, one->seconds / m->seconds);
            }
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    print_processor();
    print_load("before");
    source();
    Reporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_tables();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
