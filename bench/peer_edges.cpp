// dGradientMagnitudeImage beside OpenCV on the same 4000 x 3000 picture, both
// single-threaded: ours measures central differences of the luminance and writes grey
// bytes; OpenCV converts to grey, takes Sobel derivatives in x and y, their magnitude and
// converts it back to bytes. Destinations are touched before timing. After the runs the
// program prints both times and the ratio ours / OpenCV.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "edges_cases.h"
#include "peer_ratio_reporter.h"

namespace {

using namespace edges_bench;

dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) fill_picture(image, 4000, 3000);
    return image;
}

void BM_Ours_GradientMagnitude(benchmark::State& state) {
    dDirectImage dst;
    fill_picture(dst, 4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(dGradientMagnitudeImage(&dst, &source()));
}

void BM_OpenCV_GradientMagnitude(benchmark::State& state) {
    cv::setNumThreads(1);
    const dDirectImage& image = source();
    const cv::Mat src(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
    cv::Mat grey(src.size(), CV_8UC1, cv::Scalar::all(0)), dx(src.size(), CV_32F, 0.0),
        dy(src.size(), CV_32F, 0.0), magnitude(src.size(), CV_32F, 0.0),
        out(src.size(), CV_8UC1, cv::Scalar::all(0));
    for (auto _ : state) {
        cv::cvtColor(src, grey, cv::COLOR_BGRA2GRAY);
        cv::Sobel(grey, dx, CV_32F, 1, 0);
        cv::Sobel(grey, dy, CV_32F, 0, 1);
        cv::magnitude(dx, dy, magnitude);
        magnitude.convertTo(out, CV_8U, 1.0 / (4 * std::sqrt(2.0)));
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK(BM_Ours_GradientMagnitude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_GradientMagnitude)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithPeerRatios(argc, argv, "OpenCV", {"GradientMagnitude"});
}
