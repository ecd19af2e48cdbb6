#include "effects/motion_blur.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "core/model/crt_random.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/heap_block.h"
#include "core/model/linear_eqi.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "effects/motion_blur_interior.h"
#include "effects/radial_distance.h"

namespace {

int32_t wrap32(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

// The rounded magnitude of a 14-bit fixed-point slope.
int32_t rounded_magnitude(int32_t slope) {
    const int32_t r = (slope + 8192) >> 14;
    return slope >= 0 ? r : -r;
}

// The sample positions along the line through one pixel. The line keeps its slopes from
// pixel to pixel (motion) or is rebuilt per pixel (zoom); the intercepts always follow the
// pixel. A slope that rounds to at least the walk's reach makes the line vertical or
// horizontal.
class LineWalk {
  public:
    void set_slopes(int32_t a, int32_t c) {
        a_ = a, c_ = c;
        rounded_a_ = rounded_magnitude(a), rounded_c_ = rounded_magnitude(c);
        along_x_ = std::abs(int64_t(a)) <= std::abs(int64_t(c));
    }
    void set_pixel(int x, int y) {
        x_ = x, y_ = y;
        b_ = wrap32(int64_t(y) * 16384 - int64_t(a_) * x);
        d_ = wrap32(int64_t(x) * 16384 - int64_t(c_) * y);
    }
    void set_reach(int64_t reach) { reach_ = reach; }

    dPoint at(int64_t n) const {
        if (rounded_a_ >= reach_) return {x_, int32_t(y_ + n)};
        if (rounded_c_ >= reach_) return {int32_t(x_ + n), y_};
        if (along_x_) return {int32_t(x_ + n), wrap32(a_ * (x_ + n) + b_ + 8192) >> 14};
        return {wrap32(c_ * (y_ + n) + d_ + 8192) >> 14, int32_t(y_ + n)};
    }
    int x() const { return x_; }
    int y() const { return y_; }
    bool vertical() const { return rounded_a_ >= reach_; }
    bool horizontal() const { return rounded_c_ >= reach_; }

    // Whether the sloped samples of every pixel of a width x height image within far
    // steps lie at the same offsets from their pixel: true unless an intercept could wrap
    // around 32 bits.
    bool same_offsets(int32_t width, int32_t height, int64_t far) const {
        const int64_t span = along_x_ ? int64_t(height - 1) * 16384 + std::abs(int64_t(a_)) * far
                                      : int64_t(width - 1) * 16384 + std::abs(int64_t(c_)) * far;
        return span + 8192 <= INT32_MAX;
    }
    // The offset of sloped sample n from its pixel, under same_offsets.
    dPoint sloped_offset(int64_t n) const {
        if (along_x_) return {int32_t(n), int32_t((a_ * n + 8192) >> 14)};
        return {int32_t((c_ * n + 8192) >> 14), int32_t(n)};
    }

  private:
    int32_t a_ = 0, c_ = 0, b_ = 0, d_ = 0;
    int32_t rounded_a_ = 0, rounded_c_ = 0;
    bool along_x_ = true;
    int x_ = 0, y_ = 0;
    int64_t reach_ = 1;
};

// The offsets first .. last of one pixel's samples; those in [core_first, core_end) count
// with their colour whatever their luma, the others only from luma threshold up.
struct SampleRange {
    int64_t first, last;
    int64_t core_first, core_end;
    int threshold;
};

int luma(uint32_t p) {
    return dLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// sum / count, in 32 bits where both fit: a 64-bit division costs several times as much
// and the blurs divide four times per pixel.
uint32_t quotient(uint64_t sum, uint64_t count) {
    if (sum <= UINT32_MAX && count <= UINT32_MAX) return uint32_t(sum) / uint32_t(count);
    return uint32_t(sum / count);
}

// Averages the samples of range, sample n lying at at(n): alpha over every sample inside
// the image, colour over the counted samples with alpha; without any such sample the
// source pixel (x, y) stays.
template <class At>
uint32_t average_samples(const dDirectImage& src, int x, int y, SampleRange range, At&& at) {
    const int32_t w = src.width(), h = src.height();
    // Offsets beyond w + h lie outside the image on every line, so long streaks cost no
    // more than the image is wide.
    const int64_t far = int64_t(w) + h;
    range.first = std::max(range.first, -far);
    range.last = std::min(range.last, far);
    const unsigned char* const base = src.buffer();
    const size_t stride = size_t(src.line_size());
    uint64_t alpha = 0, red = 0, green = 0, blue = 0, samples = 0, coloured = 0;
    for (int64_t n = range.first; n <= range.last; ++n) {
        const dPoint p = at(n);
        if (uint32_t(p.x) >= uint32_t(w) || uint32_t(p.y) >= uint32_t(h)) continue;
        const uint32_t v = reinterpret_cast<const uint32_t*>(base + stride * size_t(p.y))[p.x];
        alpha += v >> 24;
        ++samples;
        if ((v >> 24) == 0) continue;
        const bool core = n >= range.core_first && n < range.core_end;
        if (!core && luma(v) < range.threshold) continue;
        red += (v >> 16) & 0xFF, green += (v >> 8) & 0xFF, blue += v & 0xFF;
        ++coloured;
    }
    if (coloured == 0) return src.pixels(y)[x];
    return quotient(alpha, samples) << 24 | quotient(red, coloured) << 16 |
           quotient(green, coloured) << 8 | quotient(blue, coloured);
}

uint32_t average_samples(const dDirectImage& src, const LineWalk& walk, SampleRange range) {
    return average_samples(src, walk.x(), walk.y(), range, [&](int64_t n) { return walk.at(n); });
}

// The plain average: every sample of -back .. front counts with its colour.
uint32_t average_line(const dDirectImage& src, LineWalk& walk, int64_t back, int64_t front) {
    walk.set_reach(std::max(back, front) + 1);
    return average_samples(src, walk, {-back, front, -back, front + 1, 0});
}

int64_t jittered(int64_t length, bool jitter) {
    // A negative size would divide by zero; it leaves the pixel as it is anyway.
    if (!jitter || length < 0) return length;
    return length - dRand() % ((length >> 2) + 1);
}

// Products of lengths saturate here: every range is clipped to width + height anyway, so a
// longer one changes nothing, and no input can overflow.
constexpr int64_t kLongest = int64_t(1) << 40;

int64_t saturated(__int128 v) {
    return v > kLongest ? kLongest : v < -kLongest ? -kLongest : int64_t(v);
}

// One pixel of a zoom blur over size samples; with a streak, over stretched samples of
// which the size core ones always count.
uint32_t zoom_pixel(const dDirectImage& src, LineWalk& walk, const dPoint& centre, int64_t size,
                    bool streak, int64_t stretched, unsigned char threshold) {
    const int x = walk.x(), y = walk.y();
    int64_t back, front;
    dSplitTowardsCentre(size, x, y, centre, back, front);
    if (!streak) return average_line(src, walk, back, front);
    int64_t ext_back, ext_front;
    dSplitTowardsCentre(stretched, x, y, centre, ext_back, ext_front);
    walk.set_reach(std::max(back, front) + 1);
    return average_samples(src, walk, {-ext_back, ext_front, -back, front, threshold});
}

// A planned length that leaves the pixel as it is.
constexpr int64_t kKeepPixel = INT64_MIN;

// Runs the zoom blur with its progress (one step per row, total height): plan(x, y) gives a
// pixel's length, or kKeepPixel, on the calling thread in pixel order, so that a jittered
// run draws the generator in that order; pixel(walk, x, y, length) then averages, for each
// block of planned rows, on the row-band loop with a line walk of each band's own. Blocks
// are large so that the threads rarely wait for each other at a block's end.
template <class Plan, class Pixel>
int zoom_rows(dDirectImage* dst, const dDirectImage* src, Plan&& plan, Pixel&& pixel) {
    constexpr int32_t kPlanRows = 256;
    const int32_t w = src->width(), h = src->height();
    std::vector<int64_t> lengths;
    try {
        lengths.resize(size_t(std::min(h, kPlanRows)) * size_t(w));
    } catch (const std::bad_alloc&) {
        return src->set_error(dErrNoMemory);
    }
    dProgress progress(dZoomBlurProgressId, h, src->monitor_arg());
    progress.begin();
    for (int32_t y0 = 0; y0 < h; y0 += kPlanRows) {
        const int32_t rows = std::min(kPlanRows, h - y0);
        for (int32_t y = y0; y < y0 + rows; ++y)
            for (int32_t x = 0; x < w; ++x)
                lengths[size_t(y - y0) * size_t(w) + size_t(x)] = plan(x, y);
        const bool done = dParallelRows(
            rows,
            [&](int r0, int r1) {
                LineWalk walk;
                for (int32_t y = y0 + r0; y < y0 + r1; ++y) {
                    const uint32_t* in = src->pixels(y);
                    uint32_t* out = dst->pixels(y);
                    const int64_t* row = &lengths[size_t(y - y0) * size_t(w)];
                    for (int32_t x = 0; x < w; ++x)
                        out[x] = row[x] == kKeepPixel ? in[x] : pixel(walk, x, y, row[x]);
                }
            },
            progress.active() ? &progress : nullptr);
        if (!done) return src->set_error(dErrCancelled);
    }
    progress.finish();
    return dOk;
}

// The offsets from its pixel of the length samples of a plain motion blur, as
// average_samples walks them; empty when they are not the same for every pixel.
std::vector<dPoint> plain_offsets(LineWalk walk, int64_t length, const dPoint* sloped) {
    walk.set_reach(length);
    std::vector<dPoint> offsets;
    if (walk.vertical() || walk.horizontal()) {
        walk.set_pixel(0, 0);
        for (int64_t n = 0; n < length; ++n)
            offsets.push_back(walk.at(-n));
    } else if (sloped) {
        offsets.assign(sloped, sloped + length);
    }
    return offsets;
}

} // namespace

int dMotionBlurImage(dDirectImage* dst, const dDirectImage* src, const dPoint& from,
                     const dPoint& to, int length, int jitter, int streak, int streakFactor,
                     unsigned char threshold) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (length < 1) return src->set_error(dErrInvalidArg);
    const dLinearEqi line(from, to);
    LineWalk walk;
    walk.set_slopes(line.raw_a(), line.raw_c());
    if (jitter) dSrandTime();
    const int64_t extension = int64_t(length) * streakFactor - 1;
    const int32_t w = src->width(), h = src->height();

    // The line keeps its slopes over the whole image, so the sloped samples sit at the same
    // offsets from every pixel: they are worked out once when no intercept can wrap.
    const int64_t far = std::min(std::max<int64_t>({extension, length - 1, 0}), int64_t(w) + h);
    dHeapBlock table;
    if (walk.same_offsets(w, h, far) && table.allocate(sizeof(dPoint) * size_t(far + 1))) {
        for (int64_t n = 0; n <= far; ++n)
            table.as<dPoint>()[n] = walk.sloped_offset(-n);
    }
    const dPoint* offsets = table.as<dPoint>();

    const auto pixel = [&](LineWalk& own_walk, int x, int y) {
        const int64_t p = jittered(length, jitter);
        own_walk.set_reach(std::max<int64_t>(p - 1, 0) + 1);
        const SampleRange range = streak ? SampleRange{-extension, 0, -(p - 1), 0, threshold}
                                         : SampleRange{-(p - 1), 0, -(p - 1), 1, 0};
        if (!offsets || own_walk.vertical() || own_walk.horizontal()) {
            own_walk.set_pixel(x, y);
            return average_samples(*src, own_walk, range);
        }
        return average_samples(*src, x, y, range, [&](int64_t n) {
            return dPoint(x + offsets[-n].x, y + offsets[-n].y);
        });
    };
    // Jitter draws the calling thread's generator in pixel order: those rows run there.
    if (jitter)
        return dForEachRow(src, src->monitor_arg(), dMotionBlurProgressId, h + 1, 0, h, [&](int y) {
            uint32_t* out = dst->pixels(y);
            for (int x = 0; x < w; ++x)
                out[x] = pixel(walk, x, y);
        });

    motion_blur::PlainInterior interior;
    const bool fast = !streak && length <= motion_blur::PlainInterior::kLongestLine &&
                      length <= int64_t(w) + h &&
                      interior.init(*src, plain_offsets(walk, length, offsets));
    return dParallelForEachRow(src, src->monitor_arg(), dMotionBlurProgressId, h + 1, 0, h,
                               [&](int y) {
                                   LineWalk own_walk = walk;
                                   uint32_t* out = dst->pixels(y);
                                   const bool inside = fast && interior.holds_row(y);
                                   const int x0 = inside ? interior.first_x() : w;
                                   const int x1 = inside ? interior.end_x() : w;
                                   for (int x = 0; x < x0; ++x)
                                       out[x] = pixel(own_walk, x, y);
                                   if (inside) interior.run(*src, y, out);
                                   for (int x = x1; x < w; ++x)
                                       out[x] = pixel(own_walk, x, y);
                               });
}

dDirectImage* dMotionBlurImage(const dDirectImage* src, const dPoint& from, const dPoint& to,
                               int length, int jitter, int streak, int streakFactor,
                               unsigned char threshold) {
    return dCreateByInPlace<dDirectImage>(src, dErrBadSize, [&](dDirectImage* dst) {
        return dMotionBlurImage(dst, src, from, to, length, jitter, streak, streakFactor,
                                threshold);
    });
}

int dZoomBlurImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                   int innerRadius, int ramp, int maxLength, int jitter, int streak,
                   int streakFactor, unsigned char threshold) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (innerRadius < 0 || maxLength < 1) return src->set_error(dErrInvalidArg);
    const bool streaks = streak && streakFactor > 1;
    const int64_t longest = int64_t(maxLength) + 4;
    const int64_t reach =
        ramp >= 1 ? ramp
                  : std::max<int64_t>((int64_t(src->width()) + src->height()) / 4 - innerRadius, 1);
    if (jitter) dSrandTime();
    const auto scaled_of = [&](int x, int y) -> int64_t {
        const int64_t beyond = dRadialDistance(x, y, centre) - innerRadius;
        return beyond <= 1 ? kKeepPixel : saturated(__int128(beyond) * longest / reach);
    };
    const auto plan = [&](int x, int y) {
        const int64_t scaled = scaled_of(x, y);
        return scaled == kKeepPixel ? kKeepPixel : jittered(std::min(scaled, longest), jitter);
    };
    const auto pixel = [&](LineWalk& walk, int x, int y, int64_t size) {
        const dLinearEqi line({x, y}, centre);
        walk.set_slopes(line.raw_a(), line.raw_c());
        walk.set_pixel(x, y);
        return zoom_pixel(*src, walk, centre, size, streaks,
                          saturated(__int128(streakFactor) * scaled_of(x, y)), threshold);
    };
    return zoom_rows(dst, src, plan, pixel);
}

dDirectImage* dZoomBlurImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                             int ramp, int maxLength, int jitter, int streak, int streakFactor,
                             unsigned char threshold) {
    return dCreateByInPlace<dDirectImage>(src, dErrBadSize, [&](dDirectImage* dst) {
        return dZoomBlurImage(dst, src, centre, innerRadius, ramp, maxLength, jitter, streak,
                              streakFactor, threshold);
    });
}

int dZoomBlurImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                   int innerRadius, int strength, int jitter, int streak, int streakFactor,
                   unsigned char threshold) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (innerRadius < 0 || strength < 1) return src->set_error(dErrInvalidArg);
    const bool streaks = streak && streakFactor > 1;
    const int64_t inner = int64_t(innerRadius) * innerRadius;
    const int64_t spread = dFarthestCornerSquared(centre, src->width(), src->height()) - inner;
    if (jitter) dSrandTime();
    const auto size_of = [&](int x, int y) -> int64_t {
        const int64_t excess = dSquaredDistance(x, y, centre) - inner;
        return excess <= 1 ? kKeepPixel : saturated(__int128(strength) * excess * 8 / spread) + 1;
    };
    const auto plan = [&](int x, int y) {
        const int64_t size = size_of(x, y);
        return size == kKeepPixel ? kKeepPixel : jittered(size, jitter);
    };
    const auto pixel = [&](LineWalk& walk, int x, int y, int64_t length) {
        const dLinearEqi line({x, y}, centre);
        walk.set_slopes(line.raw_a(), line.raw_c());
        walk.set_pixel(x, y);
        return zoom_pixel(*src, walk, centre, length, streaks,
                          saturated(__int128(streakFactor) * size_of(x, y)), threshold);
    };
    return zoom_rows(dst, src, plan, pixel);
}

dDirectImage* dZoomBlurImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                             int strength, int jitter, int streak, int streakFactor,
                             unsigned char threshold) {
    return dCreateByInPlace<dDirectImage>(src, dErrBadSize, [&](dDirectImage* dst) {
        return dZoomBlurImage(dst, src, centre, innerRadius, strength, jitter, streak, streakFactor,
                              threshold);
    });
}
