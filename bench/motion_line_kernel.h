#pragma once
// The kernel of the Motion Blur's centred line for OpenCV's filter2D: the blur's samples,
// one a step along the axis the line covers more of, each split between the two pixels
// across it around the line as the blur interpolates them.

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace motion_bench {

/// The line of `length` pixels at a direction of the palette's dial (the command's angle is
/// 360 - direction).
inline cv::Mat line_kernel(int length, double direction) {
    const double angle = (360.0 - direction) * 3.14159265358979323846 / 180.0;
    const double ux = std::cos(angle), uy = -std::sin(angle);
    const bool along_x = std::fabs(ux) >= std::fabs(uy);
    const double slope = along_x ? uy / ux : ux / uy;
    const int n = int(std::lround(length * std::fabs(along_x ? ux : uy))) + 1;
    const int first = -((n - 1) / 2);
    const int reach = std::max(-first, first + n - 1) + 1;
    cv::Mat kernel(2 * reach + 1, 2 * reach + 1, CV_32F, cv::Scalar::all(0));
    for (int k = first; k < first + n; ++k) {
        const double at = slope * k;
        const int q = int(std::floor(at));
        const double f = at - q;
        for (const auto& [minor, weight] : {std::pair{q, 1.0 - f}, std::pair{q + 1, f}}) {
            const int x = reach + (along_x ? k : minor), y = reach + (along_x ? minor : k);
            kernel.at<float>(y, x) += float(weight / n);
        }
    }
    return kernel;
}

} // namespace motion_bench
