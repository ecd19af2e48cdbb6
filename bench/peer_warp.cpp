// dTrans424Image with the Keys cubic beside OpenCV's cv::warpPerspective with INTER_CUBIC on
// the same picture and quads, both single-threaded: a turn by 20 degrees, a perspective and
// a stretch of a 2000 x 1500 picture (warp_cases.h), the background outside. OpenCV gets the
// map from destination to source that the four corners define. Destinations are touched
// before timing. After the runs the program prints each pair's times and the ratio
// ours / OpenCV. For one core:
//
//   taskset -c 3 build/bench/peer_warp

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "peer_ratio_reporter.h"
#include "warp_cases.h"

namespace {

using namespace warp_bench;

const ARGB kBackground(255, 0x20, 0x40, 0x60);

cv::Mat as_mat(const dDirectImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.buffer(), image.line_size());
}

void ours(benchmark::State& state, const Case& c) {
    dSetThreadCount(1);
    dDirectImage dst;
    make_destination(dst, c);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dTrans424Image(&dst, &source(), c.to, c.from, kBackground, dInterCubic));
}

void opencv(benchmark::State& state, const Case& c) {
    cv::setNumThreads(1);
    dRectangle frame;
    dGetTrans424ImageSize(&frame, c.to);
    cv::Point2f to[4], from[4];
    for (int k = 0; k < 4; ++k) {
        to[k] = cv::Point2f(float(c.to[k].x - frame.x), float(c.to[k].y - frame.y));
        from[k] = cv::Point2f(float(c.from[k].x), float(c.from[k].y));
    }
    const cv::Mat to_source = cv::getPerspectiveTransform(to, from);
    const cv::Mat src = as_mat(source());
    cv::Mat dst(frame.h, frame.w, CV_8UC4, cv::Scalar::all(0));
    const cv::Scalar fill(kBackground.b, kBackground.g, kBackground.r, kBackground.a);
    for (auto _ : state) {
        cv::warpPerspective(src, dst, to_source, dst.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, fill);
        benchmark::DoNotOptimize(dst.data);
    }
}

void BM_Ours_Rotate(benchmark::State& s) {
    ours(s, rotated());
}
void BM_OpenCV_Rotate(benchmark::State& s) {
    opencv(s, rotated());
}
void BM_Ours_Perspective(benchmark::State& s) {
    ours(s, perspective());
}
void BM_OpenCV_Perspective(benchmark::State& s) {
    opencv(s, perspective());
}
void BM_Ours_Stretch(benchmark::State& s) {
    ours(s, stretched());
}
void BM_OpenCV_Stretch(benchmark::State& s) {
    opencv(s, stretched());
}

BENCHMARK(BM_Ours_Rotate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Rotate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Perspective)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Perspective)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Stretch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithPeerRatios(argc, argv, "OpenCV", {"Rotate", "Perspective", "Stretch"});
}
