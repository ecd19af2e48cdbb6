// The medians, the Gaussian and box blurs and the unsharp mask beside OpenCV on the same
// 4000 x 3000 pixels, both single-threaded: medianBlur 3 and 5, GaussianBlur of sigma 5 over
// 21 taps, blur over boxes of radius 2, 5 and 10, and filter2D with the unsharp mask's 5 x 5
// kernel, all with replicated edges, timed by the process's CPU as well as the clock. After
// the runs the program prints each pair's times and the ratios ours / OpenCV, and the load
// before and after.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/parallel/thread_count.h"
#include "effects_1_cases.h"
#include "peer_ratio_reporter.h"

namespace {

using namespace effects_bench;

// Pits the library's filters against OpenCV calls with matching windows and border handling. Each
// BM_Ours function hands its state to a shared case, while its BM_OpenCV partner gives a lambda to
// opencv(), which runs it on source() wrapped as a cv::Mat. That wrapper shares the image's pixels
// and row stride without copying, so the image must outlive it. The library is set to one thread
// in main before the runs, and OpenCV in opencv().
cv::Mat as_mat(const dDirectImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
}

// The destination is made and filled once, outside the loop. It already has the size and type the
// filters ask for, so they reuse it and no allocation or first page touch is timed.
template <class Filter> void opencv(benchmark::State& state, Filter filter) {
    cv::setNumThreads(1);
    const cv::Mat src = as_mat(source());
    cv::Mat dst(src.rows, src.cols, CV_8UC4, cv::Scalar::all(0));
    for (auto _ : state) {
        filter(src, dst);
        benchmark::DoNotOptimize(dst.data);
    }
}

void BM_Ours_Median3x3(benchmark::State& s) {
    median3x3(s);
}
void BM_OpenCV_Median3x3(benchmark::State& s) {
    // medianBlur has no border argument; it replicates the edge pixels by itself.
    opencv(s, [](const cv::Mat& src, cv::Mat& dst) { cv::medianBlur(src, dst, 3); });
}

void BM_Ours_Median5x5(benchmark::State& s) {
    median5x5(s);
}
void BM_OpenCV_Median5x5(benchmark::State& s) {
    opencv(s, [](const cv::Mat& src, cv::Mat& dst) { cv::medianBlur(src, dst, 5); });
}

void BM_Ours_Gaussian(benchmark::State& s) {
    gaussian(s);
}
void BM_OpenCV_Gaussian(benchmark::State& s) {
    // Sigma is half the radius: radius 10 gives 2 * 10 + 1 = 21 taps and a sigma of 5.
    const int taps = 2 * kGaussianRadius + 1;
    const double sigma = 0.5 * kGaussianRadius;
    opencv(s, [&](const cv::Mat& src, cv::Mat& dst) {
        cv::GaussianBlur(src, dst, cv::Size(taps, taps), sigma, sigma, cv::BORDER_REPLICATE);
    });
}

template <int Radius> void BM_Ours_Box(benchmark::State& s) {
    blur(s, Radius, dBlurBox);
}
template <int Radius> void BM_OpenCV_Box(benchmark::State& s) {
    opencv(s, [](const cv::Mat& src, cv::Mat& dst) {
        // Radius 2 becomes a 5 x 5 window, and the point (-1, -1) anchors it at its centre.
        cv::blur(src, dst, cv::Size(2 * Radius + 1, 2 * Radius + 1), cv::Point(-1, -1),
                 cv::BORDER_REPLICATE);
    });
}

void BM_Ours_Unsharp(benchmark::State& s) {
    unsharp(s);
}
void BM_OpenCV_Unsharp(benchmark::State& s) {
    const int n = 2 * kUnsharpRadius + 1;
    // With n = 5 the 24 outer weights total -1 / (amount - 1) and the centre is amount / (amount -
    // 1), so the kernel sums to 1 and flat areas keep their level. An amount of 1 would divide by
    // zero.
    cv::Mat kernel(n, n, CV_32F, cv::Scalar(-1 / ((kUnsharpAmount - 1) * float(n * n - 1))));
    kernel.at<float>(n / 2, n / 2) = kUnsharpAmount / (kUnsharpAmount - 1);
    opencv(s, [&](const cv::Mat& src, cv::Mat& dst) {
        // A depth of -1 keeps 8-bit output, so results beyond 0 to 255 saturate.
        cv::filter2D(src, dst, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    });
}

BENCHMARK(BM_Ours_Median3x3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Median3x3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Median5x5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Median5x5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Gaussian)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Gaussian)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// Without Name the template argument would appear as Box<2>, which does not match the Box2 listed
// in main.
BENCHMARK(BM_Ours_Box<2>)
    ->Name("BM_Ours_Box2")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Box<2>)
    ->Name("BM_OpenCV_Box2")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Box<5>)
    ->Name("BM_Ours_Box5")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Box<5>)
    ->Name("BM_OpenCV_Box5")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Box<10>)
    ->Name("BM_Ours_Box10")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Box<10>)
    ->Name("BM_OpenCV_Box10")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Unsharp)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Unsharp)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    dSetThreadCount(1);
    print_load("before");
    // The result is held so that the second load figure is printed before the program returns it.
    const int result = RunWithPeerRatios(
        argc, argv, "OpenCV",
        {"Median3x3", "Median5x5", "Gaussian", "Box2", "Box5", "Box10", "Unsharp"});
    print_load("after");
    return result;
}
