#pragma once
// The cubic warp cases that bench_warp and peer_warp time: a 2000 x 1500 photo-like picture
// placed as a canvas drag leaves it, turned by 20 degrees, pulled into a perspective, or
// stretched along both axes, each into a destination of its frame's size.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "gradient_picture.h"
#include "quor105.h"

namespace warp_bench {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

/// The photo-like picture every case warps.
inline const dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) bench_picture::fill_gradient(image, kWidth, kHeight, 777, 14);
    return image;
}

/// The source's corners and where one case puts them.
struct Case {
    dPoint from[4];
    dPoint to[4];
};

inline void whole_source(Case& c) {
    c.from[0] = dPoint(0, 0), c.from[1] = dPoint(kWidth - 1, 0);
    c.from[2] = dPoint(kWidth - 1, kHeight - 1), c.from[3] = dPoint(0, kHeight - 1);
}

/// Turned by 20 degrees about the picture's centre (corners rounded to whole pixels).
inline Case rotated() {
    Case c;
    whole_source(c);
    const double turn = 20 * 3.14159265358979 / 180, cs = std::cos(turn), sn = std::sin(turn);
    for (int k = 0; k < 4; ++k) {
        const double x = c.from[k].x - kWidth / 2.0, y = c.from[k].y - kHeight / 2.0;
        c.to[k] = dPoint(int32_t(std::lround(x * cs - y * sn + 1500)),
                         int32_t(std::lround(x * sn + y * cs + 1500)));
    }
    return c;
}

/// The top edge pulled in and the right edge lowered: a true perspective.
inline Case perspective() {
    Case c;
    whole_source(c);
    c.to[0] = dPoint(300, 100), c.to[1] = dPoint(1800, 0);
    c.to[2] = dPoint(2100, 1650), c.to[3] = dPoint(0, 1400);
    return c;
}

/// Both axes stretched by a quarter: rows of the destination share their source columns.
inline Case stretched() {
    Case c;
    whole_source(c);
    c.to[0] = dPoint(10, 20), c.to[1] = dPoint(10 + kWidth * 5 / 4 - 1, 20);
    c.to[2] = dPoint(10 + kWidth * 5 / 4 - 1, 20 + kHeight * 5 / 4 - 1);
    c.to[3] = dPoint(10, 20 + kHeight * 5 / 4 - 1);
    return c;
}

/// A destination of the case's frame whose pages are already touched.
inline void make_destination(dDirectImage& image, const Case& c) {
    dRectangle frame;
    dGetTrans424ImageSize(&frame, c.to);
    image.set_dimension(frame.w, frame.h, nullptr);
    std::memset(image.buffer(), 0, image.size());
}

} // namespace warp_bench
