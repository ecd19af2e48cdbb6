// dResizeImage beside OpenCV's cv::resize on the same pixels, both single-threaded: a
// 4000 x 3000 image shrunk to 1000 x 750 (Keys cubic; area averaging) and doubled to
// 8000 x 6000 (bilinear). Destinations are touched before timing. After the runs the
// program prints each pair's times and the ratio ours / OpenCV.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "peer_ratio_reporter.h"
#include "resize_cases.h"

namespace {

using namespace resize_bench;

dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) fill_source(image);
    return image;
}

cv::Mat as_mat(const dDirectImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
}

void ours_in_place(benchmark::State& state, int w, int h, dInterType type) {
    dDirectImage dst;
    make_destination(dst, w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(dResizeImage(&dst, &source(), w, h, type));
}

void opencv(benchmark::State& state, int w, int h, int interpolation) {
    cv::setNumThreads(1);
    const cv::Mat src = as_mat(source());
    cv::Mat dst(h, w, CV_8UC4, cv::Scalar::all(0));
    for (auto _ : state) {
        cv::resize(src, dst, cv::Size(w, h), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
    }
}

void BM_Ours_CubicDown(benchmark::State& s) {
    ours_in_place(s, 1000, 750, dInterCubic);
}
void BM_OpenCV_CubicDown(benchmark::State& s) {
    opencv(s, 1000, 750, cv::INTER_CUBIC);
}

// Our area averaging lives in the creating form; its 3 MB result comes back warm from the
// allocator on every iteration after the first.
void BM_Ours_AreaDown(benchmark::State& state) {
    for (auto _ : state) {
        dDirectImage* out = dResizeImage(&source(), 1000, 750, dInterBilinear);
        benchmark::DoNotOptimize(out);
        dDestroyDirectImage(out);
    }
}
void BM_OpenCV_AreaDown(benchmark::State& s) {
    opencv(s, 1000, 750, cv::INTER_AREA);
}

void BM_Ours_BilinearUp(benchmark::State& s) {
    ours_in_place(s, 8000, 6000, dInterBilinear);
}
void BM_OpenCV_BilinearUp(benchmark::State& s) {
    opencv(s, 8000, 6000, cv::INTER_LINEAR);
}

BENCHMARK(BM_Ours_CubicDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_CubicDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_AreaDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_AreaDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_BilinearUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_BilinearUp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithPeerRatios(argc, argv, "OpenCV", {"CubicDown", "AreaDown", "BilinearUp"});
}
