// dMotionBlurImage beside OpenCV's closest operation, cv::filter2D with a normalised line
// kernel of as many taps, on the same 4000 x 3000 pixels, both single-threaded; then the
// oil paint, which OpenCV lacks, alone. Destinations are touched before timing. After the
// runs the program prints each pair's times, the ratio ours / OpenCV, and the oil paint's
// milliseconds per megapixel.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

#include "effects/motion_blur.h"
#include "effects/motion_blur_kernel.h"
#include "effects/oil_paint.h"
#include "effects_2_cases.h"
#include "peer_ratio_reporter.h"

namespace {

using namespace effects_2_bench;

constexpr int kTaps = 9;
const dPoint kFrom{0, 0};
const dPoint kTo{10, 7};

cv::Mat as_mat(const dDirectImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
}

// The line of kTaps samples along the blur's direction as a filter2D kernel.
cv::Mat line_kernel() {
    dMotionBlurKernel k;
    k.init(kTaps / 2, kFrom, kTo, dMotionBoth);
    int reach = 0;
    for (int i = 0; i < k.size(); ++i)
        reach = std::max({reach, std::abs(k[i].x), std::abs(k[i].y)});
    cv::Mat kernel(2 * reach + 1, 2 * reach + 1, CV_32F, cv::Scalar(0));
    for (int i = 0; i < k.size(); ++i)
        kernel.at<float>(reach + k[i].y, reach + k[i].x) = float(k[i].weight) / float(k.norm());
    return kernel;
}

void BM_Ours_MotionBlur(benchmark::State& state) {
    dDirectImage dst;
    fill(dst, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(dMotionBlurImage(&dst, &source(), kFrom, kTo, kTaps, 0, 0, 1, 0));
}

void BM_OpenCV_MotionBlur(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat src = as_mat(source());
    cv::Mat dst(kHeight, kWidth, CV_8UC4, cv::Scalar::all(0));
    const cv::Mat kernel = line_kernel();
    for (auto _ : state) {
        cv::filter2D(src, dst, -1, kernel);
        benchmark::DoNotOptimize(dst.data);
    }
}

void BM_Ours_OilPaint(benchmark::State& state) {
    dDirectImage dst;
    fill(dst, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(dOilPaintImage(&dst, &source(), 3));
    state.counters["per_MP"] =
        benchmark::Counter(double(state.iterations()) * kMegapixels,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Ours_MotionBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_MotionBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_OilPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithPeerRatios(argc, argv, "OpenCV", {"MotionBlur"});
}
