#pragma once
// OpenCV's nearest operations to palette effects: the kernel of the Motion Blur's line for
// filter2D, and the Gaussian of the Blur's deviation.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace palette_peers {

/// The kernel of the centred line of `length` pixels at a direction of the palette's dial (the
/// command's angle is 360 - direction): the blur's samples, one a step along the axis the line
/// covers more of, each split between the two pixels across it around the line as the blur
/// interpolates them.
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

/// cv::GaussianBlur of the deviation of three box passes of radius r, edges repeated.
inline void three_box_gaussian(const cv::Mat& src, cv::Mat& dst, int r) {
    // Three boxes of 2r + 1 have the variance 3 x ((2r + 1)^2 - 1) / 12.
    const double sigma = std::sqrt(3.0 * ((2 * r + 1) * (2 * r + 1) - 1) / 12.0);
    const int taps = 2 * int(std::ceil(3 * sigma)) + 1;
    cv::GaussianBlur(src, dst, cv::Size(taps, taps), sigma, sigma, cv::BORDER_REPLICATE);
}

} // namespace palette_peers
