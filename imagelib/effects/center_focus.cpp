#include "effects/center_focus.h"

#include <algorithm>
#include <cstdint>

#include "core/model/crt_random.h"
#include "core/model/operation_frame.h"
#include "effects/radial_distance.h"

namespace {

// Box sizes beyond this cover any image many times over; capping them keeps the
// arithmetic in range without changing a result.
constexpr int64_t kLargestBox = int64_t(1) << 40;

int64_t capped(__int128 v) {
    return v > kLargestBox ? kLargestBox : v < -kLargestBox ? -kLargestBox : int64_t(v);
}

struct BoxExtent {
    int64_t left, right, up, down;
};

// How often each of first .. last is sampled when the positions lo .. hi are clamped to
// 0 .. size - 1: once each, plus the positions beyond either end on the edge ones.
struct ClampedSpan {
    int32_t first, last;
    int64_t extra_first, extra_last;

    ClampedSpan(int64_t lo, int64_t hi, int32_t size) {
        first = int32_t(std::clamp<int64_t>(lo, 0, size - 1));
        last = int32_t(std::clamp<int64_t>(hi, 0, size - 1));
        extra_first = lo < 0 ? -lo : 0;
        extra_last = hi > size - 1 ? hi - (size - 1) : 0;
    }
    int64_t weight(int32_t i) const {
        return 1 + (i == first ? extra_first : 0) + (i == last ? extra_last : 0);
    }
};

// The box average of (x, y) over the columns x - left .. x + right and the rows y - up ..
// y + down, positions clamped to the image: alpha over every sample, colour over the
// samples with alpha; without any such sample the source pixel stays. Repeated edge pixels
// are weighted rather than visited again.
uint32_t dBoxSampleAverage(const dDirectImage& src, int32_t x, int32_t y, const BoxExtent& box) {
    const ClampedSpan cols(int64_t(x) - box.left, int64_t(x) + box.right, src.width());
    const ClampedSpan rows(int64_t(y) - box.up, int64_t(y) + box.down, src.height());
    unsigned __int128 alpha = 0, red = 0, green = 0, blue = 0, samples = 0, coloured = 0;
    for (int32_t sy = rows.first; sy <= rows.last; ++sy) {
        const uint32_t* row = src.pixels(sy);
        const int64_t wy = rows.weight(sy);
        for (int32_t sx = cols.first; sx <= cols.last; ++sx) {
            const uint64_t weight = uint64_t(wy) * uint64_t(cols.weight(sx));
            const uint32_t v = row[sx];
            alpha += uint64_t(v >> 24) * weight;
            samples += weight;
            if ((v >> 24) == 0) continue;
            red += uint64_t((v >> 16) & 0xFF) * weight;
            green += uint64_t((v >> 8) & 0xFF) * weight;
            blue += uint64_t(v & 0xFF) * weight;
            coloured += weight;
        }
    }
    if (coloured == 0) return src.pixels(y)[x];
    return uint32_t(alpha / samples) << 24 | uint32_t(red / coloured) << 16 |
           uint32_t(green / coloured) << 8 | uint32_t(blue / coloured);
}

int64_t jittered(int64_t size, bool jitter) {
    // A negative size would divide by zero; it leaves the pixel as it is anyway.
    if (!jitter || size < 0) return size;
    return size - dRand() % ((size >> 2) + 1);
}

// Runs box_of(x, y, box) over every pixel with the centre focus's progress; a pixel whose
// box_of answers false is copied.
template <class BoxOf> int focus_rows(dDirectImage* dst, const dDirectImage* src, BoxOf&& box_of) {
    const int32_t w = src->width(), h = src->height();
    return dForEachRow(src, src->monitor_arg(), dCenterFocusProgressId, h + 1, 0, h, [&](int y) {
        const uint32_t* in = src->pixels(y);
        uint32_t* out = dst->pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            BoxExtent box;
            out[x] = box_of(x, y, box) ? dBoxSampleAverage(*src, x, y, box) : in[x];
        }
    });
}

} // namespace

int dCenterFocusImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                      int innerRadius, int ramp, int maxBlur, int jitter) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (innerRadius < 0) return src->set_error(dErrInvalidArg);
    if (jitter) dSrandTime();
    const int64_t largest = int64_t(maxBlur) + 4;
    const int64_t reach =
        ramp >= 1 ? ramp
                  : std::max<int64_t>((int64_t(src->width()) + src->height()) / 4 - innerRadius, 1);
    return focus_rows(dst, src, [&](int32_t x, int32_t y, BoxExtent& box) {
        const int64_t beyond = dRadialDistance(x, y, centre) - innerRadius;
        if (beyond <= 1) return false;
        const int64_t size =
            jittered(std::min(capped(__int128(beyond) * largest / reach), largest), jitter);
        if (size <= 1) return false;
        const int64_t half = (size - 1) >> 1;
        box = {half, half, half, half};
        if (size % 2 == 0) {
            ++(x < centre.x ? box.right : box.left);
            ++(y < centre.y ? box.down : box.up);
        }
        return true;
    });
}

dDirectImage* dCenterFocusImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                                int ramp, int maxBlur, int jitter) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dCenterFocusImage(dst, src, centre, innerRadius, ramp, maxBlur, jitter);
    });
}

int dCenterFocusImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                      int innerRadius, int strength, int jitter) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (innerRadius < 0) return src->set_error(dErrInvalidArg);
    const int64_t inner = int64_t(innerRadius) * innerRadius;
    const int64_t spread = dFarthestCornerSquared(centre, src->width(), src->height()) - inner;
    return focus_rows(dst, src, [&](int32_t x, int32_t y, BoxExtent& box) {
        const int64_t excess = dSquaredDistance(x, y, centre) - inner;
        if (excess <= 0) return false;
        const int64_t size = jittered(capped(__int128(strength) * excess * 8 / spread) + 1, jitter);
        if (size <= 1) return false;
        box.left = box.up = (size - 1) >> 1;
        box.right = box.down = size - box.left - 1;
        return true;
    });
}

dDirectImage* dCenterFocusImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                                int strength, int jitter) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dCenterFocusImage(dst, src, centre, innerRadius, strength, jitter);
    });
}
