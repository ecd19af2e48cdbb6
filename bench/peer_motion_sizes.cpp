// Motion Blur at direction 45 (length 50, the line centred, the palette's default) on
// pictures of 3, 12, 27 and 48 megapixels (4 : 3), beside OpenCV's filter2D with the same
// line's kernel, one thread each, timed by the process's CPU. After the runs the program
// prints the processor, the load before and after, and for each size the CPU nanoseconds a
// pixel of both, the ratio ours / OpenCV, and ours a pixel over ours a pixel at 3 MP: a
// cost that grows with the picture shows there.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench_defaults.h"
#include "core/parallel/thread_count.h"
#include "gradient_picture.h"
#include "palette_opencv_peers.h"
#include "quor105.h"
#include "run_medians.h"

namespace {

constexpr int kMotionLength = 50;
constexpr int kDirection = 45;
const int kMegapixels[] = {3, 12, 27, 48};

/// The width of the 4 : 3 picture of `megapixels` (its height three quarters of it).
int width_of(int megapixels) {
    return megapixels == 3 ? 2000 : megapixels == 12 ? 4000 : megapixels == 27 ? 6000 : 8000;
}

/// The photo-like picture of each size, made once.
const dDirectImage& picture(int megapixels) {
    static std::map<int, dDirectImage> pictures;
    dDirectImage& image = pictures[megapixels];
    if (!image.buffer()) {
        const int w = width_of(megapixels);
        bench_picture::fill_gradient(image, w, w / 4 * 3, 1, 28);
    }
    return image;
}

void BM_Ours_MotionBlurDiagonal(benchmark::State& state) {
    dSetThreadCount(1);
    const dDirectImage& src = picture(int(state.range(0)));
    dDirectImage dst;
    dst.set_dimension(src.width(), src.height(), nullptr);
    const auto run = [&] {
        return dZUBBlurMotionFilterImage(&dst, &src, float(kMotionLength) / src.width(),
                                         360.0f - kDirection, 0, 1);
    };
    run();
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
    dSetThreadCount(0);
}

void BM_OpenCV_MotionBlurDiagonal(benchmark::State& state) {
    cv::setNumThreads(1);
    const dDirectImage& image = picture(int(state.range(0)));
    const cv::Mat src(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
    cv::Mat dst(src.rows, src.cols, CV_8UC4, cv::Scalar::all(0));
    const cv::Mat kernel = palette_peers::line_kernel(kMotionLength, kDirection);
    const auto filter = [&] {
        cv::filter2D(src, dst, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    };
    filter();
    for (auto _ : state) {
        filter();
        benchmark::DoNotOptimize(dst.data);
    }
    cv::setNumThreads(-1);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int megapixels : kMegapixels)
        b->Arg(megapixels);
    b->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Ours_MotionBlurDiagonal)->Apply(sizes);
BENCHMARK(BM_OpenCV_MotionBlurDiagonal)->Apply(sizes);

class Reporter : public MedianConsoleReporter {
  public:
    void print_table() const {
        std::printf("\none thread, CPU ns a pixel\n%4s %9s %9s %7s %9s\n", "MP", "ours", "OpenCV",
                    "ratio", "ours/3MP");
        double first = 0;
        for (int megapixels : kMegapixels) {
            const std::string arg = "/" + std::to_string(megapixels) + "/process_time";
            const RunMedians::Median* a = medians_.find("BM_Ours_MotionBlurDiagonal" + arg);
            const RunMedians::Median* b = medians_.find("BM_OpenCV_MotionBlurDiagonal" + arg);
            if (!a || !b) continue;
            const int w = width_of(megapixels);
            const double pixels = double(w) * (w / 4 * 3);
            const double ours = a->cpu_seconds * 1e9 / pixels;
            if (first == 0) first = ours;
            std::printf("%4d %9.2f %9.2f %7.2f %9.2f\n", megapixels, ours,
                        b->cpu_seconds * 1e9 / pixels, a->cpu_seconds / b->cpu_seconds,
                        ours / first);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    print_processor();
    print_load("before");
    for (int megapixels : kMegapixels)
        picture(megapixels);
    Reporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_table();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
