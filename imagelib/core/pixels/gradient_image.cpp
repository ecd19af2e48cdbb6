/*
 * Paints two-colour gradients, or fades and darkens an image along the same shapes. Each shape is
 * a small function object that maps a pixel to a position t in 0..255. run_gradient turns the two
 * colours into a 256-entry table once, then visits the rows in parallel and lets apply() combine
 * the old pixel, t and the mode. The public functions only derive the shape's geometry from p1 and
 * p2.
 */
#include "core/pixels/gradient_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/linterp_color.h"

namespace {

// Positions are computed in 128 bits: coordinates far outside the image (any 32-bit value)
// must clamp, not wrap.
using Wide = __int128;

int clamp_t(Wide t) {
    return t < 0 ? 0 : t > 255 ? 255 : int(t);
}

Wide square(Wide v) {
    return v * v;
}

// Projects the pixel onto the line from p1 to p2. From (0, 0) to (10, 0), x = 5 gives 50 * 255 /
// 100 = 127 whatever y is; pixels before p1 clamp to 0 and those past p2 to 255.
struct Line {
    dPoint p1;
    Wide dx, dy, length2;
    int operator()(int x, int y) const {
        // Coinciding points have no direction, and this avoids dividing by 0.
        if (length2 == 0) return 0;
        return clamp_t((Wide(x - (long long)p1.x) * dx + Wide(y - (long long)p1.y) * dy) * 255 /
                       length2);
    }
};

// Uses squared distances and so needs no root, which makes t grow with the square: half the radius
// gives 63, not 127.
struct Circle {
    dPoint p1;
    Wide radius2;
    int operator()(int x, int y) const {
        const Wide d2 = square(x - (long long)p1.x) + square(y - (long long)p1.y);
        // With radius 0 only the centre pixel gets the first colour.
        if (radius2 == 0) return d2 == 0 ? 0 : 255;
        return clamp_t(d2 * 255 / radius2);
    }
};

struct Square {
    long long w, h, cx, cy;
    int operator()(int x, int y) const {
        const long long dx = x - cx, dy = y - cy;
        // The centre has to leave before u is computed, because u would be 0 and is a divisor
        // below.
        if (dx == 0 && dy == 0) return 0;
        if (w == 0 || h == 0) return 255;
        // The two signs tell on which side of each diagonal the pixel lies. They differ where the
        // horizontal distance, relative to w, is the larger one.
        const bool s1 = -dx * h - dy * w > 0, s2 = dx * h - dy * w > 0;
        double u, v;
        // Which sector the pixel lies in picks the axis whose distance leads.
        if (s1 != s2) {
            u = std::fabs(2.0 * double(dx) / double(w));
            // The exponent falls from 2.718 on the axis to 1.718 on the diagonal. In a 100 x 100
            // square, 25 pixels from the centre along one axis gives u = 0.5 and t = 38; 25 along
            // both gives t = 77.
            v = std::pow(u, 2.718281828 - std::fabs(2.0 * double(dy) / (double(h) * u)));
        } else {
            u = std::fabs(2.0 * double(dy) / double(h));
            v = std::pow(u, 2.718281828 - std::fabs(2.0 * double(dx) / (double(w) * u)));
        }
        // Values of 1 or more, outside the square, return 255 without being converted to an
        // integer.
        return v < 1.0 ? clamp_t(Wide(255.0 * v)) : 255;
    }
};

struct Frame {
    long long x0, x1, y0, y1, width, height;
    // The rise from the rectangle's edge to the image border on one axis; 0 where the
    // rectangle reaches the border, which leaves nothing to rise over.
    static long long rise(long long p, long long lo, long long hi, long long size) {
        // With hi = 60 and size = 100, p = 80 gives 20 * 255 / 40 = 127.
        if (p > hi) return size - hi > 0 ? (p - hi) * 255 / (size - hi) : 0;
        return lo > 0 ? (lo - p) * 255 / lo : 0;
    }
    // Beside the rectangle one axis alone decides; in the corner regions the larger rise wins. A
    // rise for a coordinate between the edges may be negative, which the final clamp or the max
    // removes.
    int operator()(int x, int y) const {
        const long long h = rise(x, x0, x1, width), v = rise(y, y0, y1, height);
        const bool in_x = x0 < x && x <= x1, in_y = y0 < y && y <= y1;
        long long t;
        if (in_x && in_y)
            t = 0;
        else if (in_y)
            t = h;
        else if (in_x)
            t = v;
        else
            t = std::max(h, v);
        return clamp_t(t);
    }
};

uint32_t apply(uint32_t pixel, int t, int mode, const std::array<uint32_t, 256>& table) {
    const uint32_t alpha = pixel >> 24, colour = pixel & 0x00FFFFFF;
    // Scales red, green and blue by f / 255 and keeps the alpha.
    auto scale_rgb = [&](uint32_t f) {
        uint32_t out = pixel & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= (((pixel >> shift) & 0xFF) * f / 255) << shift;
        return out;
    };
    switch (mode) {
    // Alpha 200 at t = 51 becomes 200 * 204 / 255 = 160. The Out modes keep the pixel at t = 0,
    // the In modes at t = 255.
    case dGradientFadeAlphaOut:
        return (alpha * uint32_t(255 - t) / 255) << 24 | colour;
    case dGradientFadeAlphaIn:
        return (alpha * uint32_t(t) / 255) << 24 | colour;
    case dGradientDarkenOut:
        return scale_rgb(uint32_t(255 - t));
    case dGradientDarkenIn:
        return scale_rgb(uint32_t(t));
    // Every other mode replaces the whole pixel, alpha included.
    default:
        return table[size_t(t)];
    }
}

template <class Position>
int run_gradient(dDirectImage* image, const ARGB& c1, const ARGB& c2, int mode,
                 const Position& position) {
    if (!image) return dErrNoImage;
    // This failure is only returned; the image's status is not set here.
    if (!image->buffer() || image->width() <= 0 || image->height() <= 0) return dErrNoImage;
    std::array<uint32_t, 256> table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = dLinterpARGBColor(c1, c2, i, 255).get_xxxx();
    // Rows may run on several threads: each call writes only its own row, and the table and
    // position are just read.
    return dParallelForEachRow(
        image, image->monitor_arg(), dGradientProgressId, image->height() + 1, 0, image->height(),
        [&](int y) {
            uint32_t* row = image->pixels(y);
            for (int x = 0; x < image->width(); ++x)
                row[x] = apply(row[x], position(x, y), mode, table);
        },
        image->width());
}

} // namespace

int dCreateColor2GradLine(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                          const ARGB& c2, int mode) {
    // Widened before subtracting, as the difference of two 32-bit coordinates can need 33 bits and
    // its square more than 64.
    const Wide dx = (long long)p2.x - p1.x, dy = (long long)p2.y - p1.y;
    return run_gradient(image, c1, c2, mode, Line{p1, dx, dy, dx * dx + dy * dy});
}

int dCreateColor2GradCircle(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                            const ARGB& c2, int mode) {
    // p1 is the centre, and t reaches 255 at the distance of p2.
    const Wide r2 = square((long long)p2.x - p1.x) + square((long long)p2.y - p1.y);
    return run_gradient(image, c1, c2, mode, Circle{p1, r2});
}

int dCreateColor2GradSquare(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                            const ARGB& c2, int mode) {
    // p1 and p2 are opposite corners; w and h keep their sign, and the centre is cut to whole
    // pixels.
    const Square s{(long long)p2.x - p1.x, (long long)p2.y - p1.y, ((long long)p1.x + p2.x) / 2,
                   ((long long)p1.y + p2.y) / 2};
    return run_gradient(image, c1, c2, mode, s);
}

int dCreateColor2GradFrame(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                           const ARGB& c2, int mode) {
    // Needed ahead of run_gradient's own check because the image's size is read below.
    if (!image) return dErrNoImage;
    // Sorting the coordinates lets p1 and p2 be any two opposite corners.
    const Frame f{std::min(p1.x, p2.x), std::max(p1.x, p2.x), std::min(p1.y, p2.y),
                  std::max(p1.y, p2.y), image->width(),       image->height()};
    return run_gradient(image, c1, c2, mode, f);
}

// An unknown kind draws nothing. The result is dOk in every case, so a caller that needs the error
// code has to call the shape's own function.
int dCreateColor2Image(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                       const ARGB& c2, int kind, int mode) {
    switch (kind) {
    case dGradientLine:
        dCreateColor2GradLine(image, p1, c1, p2, c2, mode);
        break;
    case dGradientCircle:
        dCreateColor2GradCircle(image, p1, c1, p2, c2, mode);
        break;
    case dGradientSquare:
        dCreateColor2GradSquare(image, p1, c1, p2, c2, mode);
        break;
    case dGradientFrame:
        dCreateColor2GradFrame(image, p1, c1, p2, c2, mode);
        break;
    default:
        break;
    }
    return dOk;
}
