#include "effects/motion_blur.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "core/model/crt_random.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/heap_block.h"
#include "core/model/linear_eqi.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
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

// The functions that add eight pixels at once are built for AVX2 as well, where the
// processor has it.
#define QUOR_MOTION_HOT __attribute__((target_clones("avx2", "default")))

// The plain motion blur's interior: for pixels whose samples all lie inside the image the
// samples sit at fixed byte offsets from the pixel, and eight pixels at a time are summed
// sample by sample and divided in vector lanes, which the compiler builds from the vector
// types below.
class PlainInterior {
  public:
    // Lines of up to this many samples keep every sum below 2^20, where the single-precision
    // quotients are exact (see quotient_of).
    static constexpr int64_t kLongestLine = 4096;

    // The interior for the sample offsets (dx, dy) of every pixel; false when no pixel has
    // all its samples inside the image.
    bool init(const dDirectImage& src, const std::vector<dPoint>& offsets) {
        const int32_t w = src.width(), h = src.height();
        int32_t min_dx = 0, max_dx = 0, min_dy = 0, max_dy = 0;
        for (const dPoint& o : offsets) {
            min_dx = std::min(min_dx, o.x), max_dx = std::max(max_dx, o.x);
            min_dy = std::min(min_dy, o.y), max_dy = std::max(max_dy, o.y);
        }
        x0_ = -min_dx, x1_ = w - max_dx, y0_ = -min_dy, y1_ = h - max_dy;
        if (x0_ >= x1_ || y0_ >= y1_) return false;
        const ptrdiff_t stride = ptrdiff_t(src.line_size());
        for (const dPoint& o : offsets)
            bytes_.push_back(ptrdiff_t(o.y) * stride + ptrdiff_t(o.x) * 4);
        return true;
    }
    int32_t first_x() const { return x0_; }
    int32_t end_x() const { return x1_; }
    bool holds_row(int32_t y) const { return y >= y0_ && y < y1_; }

    // The pixels x0_ .. x1_ - 1 of row y.
    void run(const dDirectImage& src, int32_t y, uint32_t* out) const {
        const auto* first = reinterpret_cast<const unsigned char*>(src.pixels(y) + x0_);
        const int32_t n = x1_ - x0_, blocks = n / kBlock;
        average_blocks(first, bytes_.data(), bytes_.size(), blocks, out + x0_);
        for (int32_t i = blocks * kBlock; i < n; ++i)
            out[x0_ + i] = average_one(first, i);
    }

  private:
    // Eight 32-bit lanes: one pixel's sums each.
    using Lanes = uint32_t __attribute__((vector_size(32)));
    using IntLanes = int32_t __attribute__((vector_size(32)));
    using FloatLanes = float __attribute__((vector_size(32)));
    static constexpr int32_t kBlock = 8;

    // sum / count for sums below 2^20 and counts up to kLongestLine: with q the whole
    // quotient, (q + 1) count < 2^24, so the single-precision quotient's rounding error stays
    // below its distance 1 / count to q + 1 and truncating it gives q. The vector lanes
    // divide so as well.
    static uint32_t quotient_of(uint32_t sum, uint32_t count) {
        return uint32_t(float(sum) / float(count));
    }

    // One pixel: alpha over every sample, colour over the samples with alpha; the pixel
    // itself without any such sample.
    uint32_t average_one(const unsigned char* first, int32_t i) const {
        uint32_t alpha = 0, red = 0, green = 0, blue = 0, coloured = 0;
        for (const ptrdiff_t offset : bytes_) {
            const uint32_t v = reinterpret_cast<const uint32_t*>(first + offset)[i];
            const uint32_t mask = (v >> 24) != 0 ? 0xFFu : 0u;
            alpha += v >> 24;
            red += (v >> 16) & mask;
            green += (v >> 8) & mask;
            blue += v & mask;
            coloured += mask & 1u;
        }
        if (coloured == 0) return reinterpret_cast<const uint32_t*>(first)[i];
        const auto taps = uint32_t(bytes_.size());
        return quotient_of(alpha, taps) << 24 | quotient_of(red, coloured) << 16 |
               quotient_of(green, coloured) << 8 | quotient_of(blue, coloured);
    }

    // average_one for blocks of eight pixels, every sample offset added to eight lanes at
    // once and the quotients taken in the lanes.
    QUOR_MOTION_HOT static void average_blocks(const unsigned char* first, const ptrdiff_t* offsets,
                                               size_t taps, int32_t blocks, uint32_t* out) {
        const FloatLanes all = FloatLanes{} + float(taps);
        for (int32_t block = 0; block < blocks; ++block) {
            const size_t at = size_t(block) * kBlock * 4;
            Lanes alpha = {}, red = {}, green = {}, blue = {}, coloured = {};
            for (size_t t = 0; t < taps; ++t) {
                Lanes v;
                std::memcpy(&v, first + offsets[t] + at, sizeof v);
                const Lanes a = v >> 24;
                const Lanes seen = a != 0; // all ones where the sample has alpha
                const Lanes mask = seen & 0xFF;
                alpha += a;
                red += (v >> 16) & mask;
                green += (v >> 8) & mask;
                blue += v & mask;
                coloured -= seen;
            }
            // Lanes without a coloured sample keep their pixel; they divide by 1 meanwhile.
            const Lanes none = coloured == 0;
            const FloatLanes count =
                __builtin_convertvector(IntLanes(coloured | (none & 1)), FloatLanes);
            const Lanes a = Lanes(__builtin_convertvector(
                __builtin_convertvector(IntLanes(alpha), FloatLanes) / all, IntLanes));
            const Lanes r = Lanes(__builtin_convertvector(
                __builtin_convertvector(IntLanes(red), FloatLanes) / count, IntLanes));
            const Lanes g = Lanes(__builtin_convertvector(
                __builtin_convertvector(IntLanes(green), FloatLanes) / count, IntLanes));
            const Lanes b = Lanes(__builtin_convertvector(
                __builtin_convertvector(IntLanes(blue), FloatLanes) / count, IntLanes));
            Lanes own;
            std::memcpy(&own, first + at, sizeof own);
            const Lanes pixel = (own & none) | ((a << 24 | r << 16 | g << 8 | b) & ~none);
            std::memcpy(out + size_t(block) * kBlock, &pixel, sizeof pixel);
        }
    }

    std::vector<ptrdiff_t> bytes_;
    int32_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
};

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

    PlainInterior interior;
    const bool fast = !streak && length <= PlainInterior::kLongestLine &&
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
