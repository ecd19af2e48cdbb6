// The zoomed block copies of quor_bitblt: nearest neighbour, bilinear, bicubic and the
// area-averaging path of both interpolating copies for shrinking.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/pixels/block_copy.h"
#include "core/pixels/block_copy_frame.h"

using namespace block_copy_detail;

namespace {

// Truncation toward zero of a value that a wild zoom factor may have pushed past any
// integer range (or to NaN), held to a range where the clip arithmetic cannot overflow.
long long trunc_bounded(float v) {
    if (!(v == v)) return 0;
    constexpr float kLimit = 1e15f;
    return (long long)std::clamp(v, -kLimit, kLimit);
}

void clip_zoomed_source(long long& origin, long long& start, long long& length, long long size,
                        float zoom) {
    if (origin < 0) length += origin, start -= origin, origin = 0;
    const float inv = 1.0f / zoom;
    const long long first = trunc_bounded((float(origin) + 0.5f) * inv);
    const long long span = trunc_bounded(float(length) * inv + 0.5f);
    if (first + span > size) length -= trunc_bounded(float(first + span - size) * zoom);
}

bool valid_zoom(float zoom) {
    return zoom > 0 && std::isfinite(zoom);
}

int clamp_index(long long p, int size) {
    return int(std::clamp<long long>(p, 0, size - 1));
}

// Taps of one output column or row on its axis: first .. last, the two ends with their own
// weights and every tap between them with weight 1, normalised by area. A single tap
// (first == last) weighs the sum of both end weights.
struct AxisTaps {
    int first, last;
    float w_first, w_last, area;
};

// The two bilinear taps around the sample centre.
AxisTaps linear_taps(long long origin, int i, float inv, int size) {
    const float s = (float(origin + i) + 0.5f) * inv - 0.5f;
    const float p = std::floor(s), f = s - p;
    return {clamp_index((long long)p, size), clamp_index((long long)p + 1, size), 1.0f - f, f,
            1.0f};
}

// The footprint [s0, s0 + inv) of a shrinking axis, its last tap held inside the source.
AxisTaps area_taps(long long origin, int i, float inv, int size) {
    const float s0 = float(origin + i) * inv, end = s0 + inv;
    const long long p0 = (long long)std::floor(s0), p1 = (long long)std::floor(end);
    const float w0 = 1.0f - (s0 - float(p0));
    if (p0 >= size - 1) {
        // Footprint starting on (or, by rounding, past) the last pixel: that pixel alone.
        if (p0 > size - 1) return {size - 1, size - 1, 1.0f, 0.0f, 1.0f};
        return {int(p0), int(p0), w0, s0 - float(p0), 1.0f};
    }
    if (p1 >= size) return {int(p0), size - 1, w0, 1.0f, float(size - 1 - p0 - 1) + 1.0f + w0};
    return {int(p0), int(p1), w0, end - float(p1), inv};
}

AxisTaps axis_taps(long long origin, int i, float inv, int size) {
    return inv > 1.0f ? area_taps(origin, i, inv, size) : linear_taps(origin, i, inv, size);
}

template <class Fn> void for_each_tap(const AxisTaps& t, Fn&& fn) {
    if (t.first == t.last) {
        fn(t.first, t.w_first + t.w_last);
        return;
    }
    fn(t.first, t.w_first);
    for (int p = t.first + 1; p < t.last; ++p)
        fn(p, 1.0f);
    fn(t.last, t.w_last);
}

uint32_t finish_channel(float v) {
    const float r = std::trunc(v + 0.5f);
    return r <= 0.0f ? 0u : r >= 255.0f ? 255u : uint32_t(r);
}

uint32_t finish_pixel(const float sum[4], float area) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= finish_channel(sum[c] / area) << (8 * c);
    return out;
}

void accumulate(float sum[4], uint32_t pixel, float weight) {
    for (int c = 0; c < 4; ++c)
        sum[c] += weight * float((pixel >> (8 * c)) & 0xFF);
}

uint32_t sample_taps(const dDirectImage* src, const AxisTaps& row, const AxisTaps& column) {
    float sum[4] = {};
    for_each_tap(row, [&](int y, float wy) {
        const uint32_t* line = src->pixels(y);
        for_each_tap(column, [&](int x, float wx) { accumulate(sum, line[x], wy * wx); });
    });
    return finish_pixel(sum, row.area * column.area);
}

// The Mitchell-Netravali cubic.
float cubic(float x, float b, float c) {
    x = std::fabs(x);
    if (x < 1.0f)
        return (2.0f - 1.5f * b - c) * x * x * x + (2.0f * b + c - 3.0f) * x * x +
               (1.0f - b / 3.0f);
    if (x < 2.0f)
        return -(b / 6.0f + c) * x * x * x + (b + 5.0f * c) * x * x - (8.0f * c + 2.0f * b) * x +
               (4.0f * c + 4.0f * b / 3.0f);
    return 0.0f;
}

struct CubicTaps {
    int p[4];
    float w[4];
};

CubicTaps cubic_taps(long long origin, int i, float inv, int size, float b, float c) {
    const float s = (float(origin + i) + 0.5f) * inv - 0.5f;
    const float p = std::floor(s), f = s - p;
    CubicTaps t;
    for (int k = 0; k < 4; ++k)
        t.p[k] = clamp_index((long long)p - 1 + k, size);
    t.w[0] = cubic(f + 1.0f, b, c);
    t.w[1] = cubic(f, b, c);
    t.w[2] = cubic(1.0f - f, b, c);
    t.w[3] = 1.0f - (t.w[0] + t.w[1] + t.w[2]);
    return t;
}

uint32_t sample_cubic(const dDirectImage* src, const CubicTaps& row, const CubicTaps& column) {
    float sum[4] = {};
    for (int ty = 0; ty < 4; ++ty) {
        const uint32_t* line = src->pixels(row.p[ty]);
        for (int tx = 0; tx < 4; ++tx)
            accumulate(sum, line[column.p[tx]], row.w[ty] * column.w[tx]);
    }
    return finish_pixel(sum, 1.0f);
}

// A work buffer of count entries, freed with the call.
template <class T> struct WorkBuffer {
    T* data;
    explicit WorkBuffer(int count)
        : data(static_cast<T*>(std::malloc(sizeof(T) * size_t(count)))) {}
    ~WorkBuffer() { std::free(data); }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
};

struct ZoomJob {
    dRectangle rect;
    dPoint origin;
    float inv_x, inv_y;
    bool identity() const { return inv_x == 1.0f && inv_y == 1.0f; }
    bool magnifying() const { return inv_x < 1.0f && inv_y < 1.0f; }
};

// The checks and the clip shared by the zoomed copies. Returns a code, or 0 with job filled
// in and *nothing set when the clip leaves nothing.
int begin_zoom(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
               const dPoint& origin, float zoom_x, float zoom_y, ZoomJob& job, bool& nothing) {
    if (int rc = check_images(dst, src)) return rc;
    if (!valid_zoom(zoom_x) || !valid_zoom(zoom_y)) return dErrInvalidArg;
    if (empty(dst) || empty(src)) return dErrNoImage;
    job.rect = rect;
    job.origin = origin;
    job.inv_x = 1.0f / zoom_x;
    job.inv_y = 1.0f / zoom_y;
    nothing =
        !quor_bitblt::clip_rect(dSize(dst->width(), dst->height()), job.rect,
                                dSize(src->width(), src->height()), job.origin, zoom_x, zoom_y);
    return dOk;
}

// Runs an interpolating copy: column taps once per call, row taps once per row.
template <class Taps, class MakeTaps, class Sample>
int run_interpolating(dDirectImage* dst, const dDirectImage* src, const ZoomJob& job,
                      MakeTaps&& make, Sample&& sample) {
    const dRectangle& r = job.rect;
    WorkBuffer<Taps> columns(r.w);
    if (!columns.data) return dErrNoMemory;
    for (int i = 0; i < r.w; ++i)
        columns.data[i] = make(job.origin.x, i, job.inv_x, src->width());
    return run_rows(src, r.h, [&](int j) {
        const Taps row = make(job.origin.y, j, job.inv_y, src->height());
        uint32_t* out = dst->pixels(r.y + j) + r.x;
        for (int i = 0; i < r.w; ++i)
            out[i] = sample(src, row, columns.data[i]);
    });
}

// A zoom of 1 x 1 is the plain copy, clipped in integers: the zoomed clip's single-precision
// arithmetic could leave a row one pixel too long on sources wider than 2^24.
int unit_zoom(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
              const dPoint& origin) {
    return quor_bitblt::copy(dst, rect, src, origin);
}

int run_area(dDirectImage* dst, const dDirectImage* src, const ZoomJob& job) {
    return run_interpolating<AxisTaps>(dst, src, job, axis_taps, sample_taps);
}

} // namespace

int quor_bitblt::clip_rect(const dSize& dst_size, dRectangle& rect, const dSize& src_size,
                           dPoint& origin, float zoom_x, float zoom_y) {
    if (!valid_zoom(zoom_x) || !valid_zoom(zoom_y)) return 0;
    long long x = rect.x, y = rect.y, w = rect.w, h = rect.h, ox = origin.x, oy = origin.y;
    clip_zoomed_source(ox, x, w, src_size.w, zoom_x);
    clip_zoomed_source(oy, y, h, src_size.h, zoom_y);
    clip_destination(x, ox, w, dst_size.w);
    clip_destination(y, oy, h, dst_size.h);
    rect.set_value(saturate(x), saturate(y), saturate(w), saturate(h));
    origin.set_value(saturate(ox), saturate(oy));
    return w > 0 && h > 0 ? 1 : 0;
}

int quor_bitblt::zoom_copy_nearest(dDirectImage* dst, const dRectangle& rect,
                                   const dDirectImage* src, const dPoint& origin, float zoom_x,
                                   float zoom_y) {
    ZoomJob job;
    bool nothing = false;
    if (int rc = begin_zoom(dst, rect, src, origin, zoom_x, zoom_y, job, nothing)) return rc;
    if (nothing) return dOk;
    if (job.identity()) return unit_zoom(dst, rect, src, origin);
    const dRectangle& r = job.rect;
    WorkBuffer<int> columns(r.w);
    if (!columns.data) return dErrNoMemory;
    auto source_index = [](long long o, int i, float inv, int size) {
        return clamp_index(trunc_bounded(inv * (float(o + i) + 0.5f)), size);
    };
    for (int i = 0; i < r.w; ++i)
        columns.data[i] = source_index(job.origin.x, i, job.inv_x, src->width());
    return run_rows(src, r.h, [&](int j) {
        const uint32_t* in = src->pixels(source_index(job.origin.y, j, job.inv_y, src->height()));
        uint32_t* out = dst->pixels(r.y + j) + r.x;
        for (int i = 0; i < r.w; ++i)
            out[i] = in[columns.data[i]];
    });
}

int quor_bitblt::zoom_copy_bilinear(dDirectImage* dst, const dRectangle& rect,
                                    const dDirectImage* src, const dPoint& origin, float zoom_x,
                                    float zoom_y) {
    ZoomJob job;
    bool nothing = false;
    if (int rc = begin_zoom(dst, rect, src, origin, zoom_x, zoom_y, job, nothing)) return rc;
    if (nothing) return dOk;
    if (job.identity()) return unit_zoom(dst, rect, src, origin);
    if (job.magnifying())
        return run_interpolating<AxisTaps>(dst, src, job, linear_taps, sample_taps);
    return run_area(dst, src, job);
}

int quor_bitblt::zoom_copy_bicubic(dDirectImage* dst, const dRectangle& rect,
                                   const dDirectImage* src, const dPoint& origin, float zoom_x,
                                   float zoom_y, float b, float c) {
    ZoomJob job;
    bool nothing = false;
    if (int rc = begin_zoom(dst, rect, src, origin, zoom_x, zoom_y, job, nothing)) return rc;
    if (nothing) return dOk;
    if (job.identity()) return unit_zoom(dst, rect, src, origin);
    if (!job.magnifying()) return run_area(dst, src, job);
    return run_interpolating<CubicTaps>(
        dst, src, job,
        [&](long long o, int i, float inv, int size) { return cubic_taps(o, i, inv, size, b, c); },
        sample_cubic);
}
