#include "compose/warp_image.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "compose/colormap_carry.h"
#include "compose/matrix3.h"
#include "compose/nearest_walk.h"
#include "compose/warp_cubic.h"
#include "compose/warp_kernels.h"
#include "core/model/operation_frame.h"
#include "core/model/progress.h"
#include "core/parallel/row_bands.h"

static_assert(dTrans424RowGroup == dWalkLanes);

namespace {

// The unit square onto a quadrilateral taken relative to its first point, and the inverse
// of that map, scaled so that its last entry is 1.
struct SquareMap {
    dMatrix3 forward, inverse;
};

SquareMap square_map(const dPoint q[4]) {
    float x[4], y[4];
    for (int i = 0; i < 4; ++i)
        x[i] = float(q[i].x - q[0].x), y[i] = float(q[i].y - q[0].y);
    const auto cross = [&](int i, int j) { return x[i] * y[j] - y[i] * x[j]; };
    const float D = cross(2, 1) + cross(3, 2) + cross(1, 3) + 1e-8f;
    const float d = cross(3, 2) / D, e = cross(2, 1) / D;
    SquareMap s;
    s.forward.m[0][0] = d * x[1], s.forward.m[0][1] = e * x[3];
    s.forward.m[1][0] = d * y[1], s.forward.m[1][1] = e * y[3];
    s.forward.m[2][0] = d - 1, s.forward.m[2][1] = e - 1, s.forward.m[2][2] = 1;
    const float F = 1 / (cross(1, 3) * d * e + 1e-8f);
    s.inverse.m[0][0] = e * F * y[3], s.inverse.m[0][1] = -e * F * x[3];
    s.inverse.m[1][0] = -d * F * y[1], s.inverse.m[1][1] = d * F * x[1];
    s.inverse.m[2][0] = F * (d * y[1] * (e - 1) - e * y[3] * (d - 1));
    s.inverse.m[2][1] = F * (e * x[3] * (d - 1) - d * x[1] * (e - 1));
    s.inverse.m[2][2] = 1;
    return s;
}

// Destination point to source point: T(src q0) S(src) S(dst)^-1 T(-dst q0).
dMatrix3 warp_matrix(const dPoint dst[4], const dPoint src[4]) {
    dMatrix3 to_dst, to_src, m;
    to_dst.set_translate(-float(dst[0].x), -float(dst[0].y));
    to_src.set_translate(float(src[0].x), float(src[0].y));
    dMatrix3::product(m, square_map(dst).inverse, to_dst);
    dMatrix3::product(m, square_map(src).forward, m);
    dMatrix3::product(m, to_src, m);
    return m;
}

dRectangle frame_of(const dPoint p[4]) {
    dRectangle r;
    dGetTrans424ImageSize(&r, p);
    return r;
}

// The least and greatest x at which the quadrilateral's edges meet row y; false when none
// does.
bool span_of(const dPoint p[4], int y, long& left, long& right) {
    left = LONG_MAX, right = LONG_MIN;
    for (int k = 0; k < 4; ++k) {
        const dPoint& a = p[k];
        const dPoint& b = p[(k + 1) % 4];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
        if (a.y == b.y) {
            left = std::min<long>({left, a.x, b.x}), right = std::max<long>({right, a.x, b.x});
            continue;
        }
        const float x = float(a.x) + float(int64_t(b.x) - a.x) / float(int64_t(b.y) - a.y) *
                                         float(int64_t(y) - a.y);
        const long xi = std::lround(x);
        left = std::min(left, xi), right = std::max(right, xi);
    }
    return left <= right;
}

// A float that is a whole pixel index inside 0..size - 1 (NaN and infinities are not).
bool inside(float v, int size) {
    return v >= 0 && v < float(size);
}

// True while tests or benchmarks hold every warp to the general per-pixel path with plain
// arithmetic, the reference the fast paths are compared with.
bool general_only = false;

uint32_t sample_bilinear(const dDirectImage* src, float u, float v) {
    const int w = src->width(), h = src->height();
    const int i = int(u), j = int(v);
    const float fx = u - float(i), fy = v - float(j);
    const int i1 = std::min(i + 1, w - 1), j1 = std::min(j + 1, h - 1);
    return warp_kernels::bilinear_pixel(src->pixels(j), src->pixels(j1), i, i1, fx, fy,
                                        general_only);
}

// The pixel nearest to (u, v), halves away from zero; false outside the source.
template <class Image> bool nearest(const Image* src, float u, float v, int& i, int& j) {
    return dNearestIndex(u, src->width(), i) && dNearestIndex(v, src->height(), j);
}

bool same_bits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The source columns of rows that map x alike. When the warp's step along a row leaves y and
// z unchanged (an axis-aligned rectangle onto one), every row whose span starts at the same
// x from the same x and z walks through the same u values, and its v is one value: the
// sampling positions are worked out once for the columns and once per row, with the very
// float operations of the per-pixel loop, so the pixels are the same.
class SharedColumns {
  public:
    /// Whether the row starting at `left` from `at` can use the columns, which are worked out
    /// from the first row asked; v is then the row's source y.
    bool fits(long left, const dVector3& at, const dVector3& step, long last, float& v) {
        if (u_.empty()) {
            left_ = left, start_ = at;
            u_.resize(size_t(last - left + 1));
            dVector3 walk = at;
            for (float& u : u_) {
                u = walk.x / walk.z;
                walk.add(step, walk);
            }
            fresh_ = true;
        }
        if (left != left_ || !same_bits(at.x, start_.x) || !same_bits(at.z, start_.z)) return false;
        // Adding the zero steps may turn a -0 into +0 after the first pixel: v must be the
        // same bits on the first pixel and on the others.
        dVector3 next = at;
        next.add(step, next);
        v = at.y / at.z;
        return same_bits(v, next.y / next.z);
    }
    /// True once, right after the columns were worked out.
    bool take_fresh() { return std::exchange(fresh_, false); }
    const std::vector<float>& u() const { return u_; }

  private:
    std::vector<float> u_;
    long left_ = 0;
    dVector3 start_;
    bool fresh_ = false;
};

template <class Image> class NearestRows {
  public:
    static constexpr bool kWalks = true;
    explicit NearestRows(const Image* src) : src_(src) {}
    void columns(const std::vector<float>& u) {
        index_.resize(u.size());
        for (size_t k = 0; k < u.size(); ++k) {
            int i;
            index_[k] = dNearestIndex(u[k], src_->width(), i) ? i : -1;
        }
        // The first run of columns inside the source, copied without a test per pixel.
        run_begin_ = 0;
        while (run_begin_ < index_.size() && index_[run_begin_] < 0)
            ++run_begin_;
        run_end_ = run_begin_;
        while (run_end_ < index_.size() && index_[run_end_] >= 0)
            ++run_end_;
    }
    template <class Pixel> void row(Pixel* out, float v, long count, Pixel background) const {
        int j;
        if (!dNearestIndex(v, src_->height(), j)) return (void)std::fill_n(out, count, background);
        const Pixel* line = src_->template row<Pixel>(j);
        const size_t n = size_t(count);
        const size_t begin = std::min(run_begin_, n), end = std::min(run_end_, n);
        for (size_t k = 0; k < begin; ++k)
            out[k] = index_[k] >= 0 ? line[index_[k]] : background;
        for (size_t k = begin; k < end; ++k)
            out[k] = line[index_[k]];
        for (size_t k = end; k < n; ++k)
            out[k] = index_[k] >= 0 ? line[index_[k]] : background;
    }

    /// The per-pixel walk of a row that maps x to other source rows (a turn, a perspective):
    /// `count` pixels from `at` by `step`, each the nearest source pixel where there is one,
    /// else the background. The positions come from the very float sums and divisions of
    /// the plain loop, and dNearestIndex's rounding is taken in whole chunks so that the
    /// compiler can run it on vectors: the pixels are the plain loop's. False, with nothing
    /// written, for a source too large for 32-bit offsets.
    template <class Pixel>
    bool walk(Pixel* out, dVector3 at, const dVector3& step, long count, Pixel background) const {
        const int w = src_->width(), h = src_->height();
        const int64_t stride = src_->line_size() / int64_t(sizeof(Pixel));
        if (!offsets_fit<Pixel>()) return false;
        const Pixel* base = src_->template row<Pixel>(0);
        const float width = float(w), height = float(h);
        constexpr long kChunk = 256;
        float xs[kChunk], ys[kChunk], zs[kChunk];
        int32_t index[kChunk];
        for (long done = 0; done < count; done += kChunk) {
            const long n = std::min(kChunk, count - done);
            for (long k = 0; k < n; ++k) {
                xs[k] = at.x, ys[k] = at.y, zs[k] = at.z;
                at.add(step, at);
            }
            for (long k = 0; k < n; ++k) {
                const float u = xs[k] / zs[k], v = ys[k] / zs[k];
                // Inside the float bounds the double rounding cannot overflow; it is then
                // dNearestIndex's answer (for u >= 2^23 the whole u itself).
                const bool bounded = u > -0.5f && u < width && v > -0.5f && v < height;
                const int i = int(double(bounded ? u : 0.0f) + 0.5);
                const int j = int(double(bounded ? v : 0.0f) + 0.5);
                index[k] = bounded && i < w && j < h ? int32_t(j * stride + i) : -1;
            }
            for (long k = 0; k < n; ++k)
                out[k] = index[k] >= 0 ? base[index[k]] : background;
            out += n;
        }
        return true;
    }

    /// Whether walk_rows can take this source: 32-bit pixels, addressed by 32-bit offsets,
    /// on a processor with the vector walk.
    bool walks_rows() const {
        if constexpr (std::is_same_v<Image, dDirectImage>)
            return dHaveVectorWalk() && offsets_fit<uint32_t>();
        return false;
    }
    /// walk for up to dWalkLanes rows at once, the same pixels; only when walks_rows().
    void walk_rows(const dWalkRow* rows, int n, const dVector3& step, uint32_t background) const {
        if constexpr (std::is_same_v<Image, dDirectImage>) {
            const dWalkSource source{src_->pixels(0), int32_t(src_->line_size() / 4), src_->width(),
                                     src_->height()};
            dWalkNearestRows(rows, n, step, source, background);
        }
    }

  private:
    template <class Pixel> bool offsets_fit() const {
        return src_->line_size() / int64_t(sizeof(Pixel)) * src_->height() <= INT32_MAX;
    }

    const Image* src_;
    std::vector<int> index_;
    size_t run_begin_ = 0, run_end_ = 0;
};

class BilinearRows {
  public:
    static constexpr bool kWalks = false;
    explicit BilinearRows(const dDirectImage* src) : src_(src) {}
    void columns(const std::vector<float>& u) {
        const int w = src_->width();
        columns_.resize(u.size());
        for (size_t k = 0; k < u.size(); ++k) {
            Column& c = columns_[k];
            c.i = -1;
            if (!inside(u[k], w)) continue;
            c.i = int(u[k]);
            c.fx = u[k] - float(c.i);
            c.i1 = std::min(c.i + 1, w - 1);
        }
    }
    void row(uint32_t* out, float v, long count, uint32_t background) const {
        const int h = src_->height();
        if (!inside(v, h)) return (void)std::fill_n(out, count, background);
        const int j = int(v);
        const float fy = v - float(j);
        const uint32_t* r0 = src_->pixels(j);
        const uint32_t* r1 = src_->pixels(std::min(j + 1, h - 1));
        for (long k = 0; k < count; ++k) {
            const Column& c = columns_[size_t(k)];
            out[k] = c.i >= 0 ? warp_kernels::bilinear_pixel(r0, r1, c.i, c.i1, c.fx, fy, false)
                              : background;
        }
    }

  private:
    struct Column {
        int i, i1;
        float fx;
    };
    const dDirectImage* src_;
    std::vector<Column> columns_;
};

// Warps pixel by pixel through `sample`, or whole rows through `rows` where the rows share
// their columns; a Rows whose kWalks is true also walks the other rows
// (walk(out, at, step, count, background), false where it cannot), called directly so that
// a walk whose signature drifts fails to compile rather than fall back to the pixel loop.
// Rows run over row bands, each thread with its own shared columns and row
// sampler; every pixel of a row is written once (cleared to the background where nothing
// maps), so the bytes are those of one thread. A cancel clears the rows not yet reached.
// With a band, dst's first band.count rows take the frame's rows from band.first on;
// without, dst holds the whole frame.
struct RowBand {
    int first, count;
};
template <class Pixel, class Image, class Sample, class Rows>
int warp(Image* dst, const Image* src, const dPoint dst_points[4], const dPoint src_points[4],
         Pixel background, Sample sample, const Rows& rows,
         std::optional<RowBand> band_rows = std::nullopt) {
    // The source records the outcome and receives the progress, as for every operation; a
    // band records them in its own rows image and only reads the source, so that bands of one
    // source can be made on several threads at once.
    if (band_rows) {
        if (!dst || !src) return dErrNoImage;
        dst->reset_error();
    } else if (int rc = dBeginInPlace(dst, src, dErrNoImage)) {
        return rc;
    }
    const Image* carrier = band_rows ? dst : src;
    if (!dst_points || !src_points) return carrier->set_error(dErrInvalidArg);
    const dRectangle whole = frame_of(dst_points);
    const RowBand made = band_rows.value_or(RowBand{0, dst->height()});
    if (dst->width() != whole.w || made.first < 0 || made.count < 0 || made.count > dst->height() ||
        made.count > whole.h - made.first || (!band_rows && dst->height() != whole.h))
        return carrier->set_error(dErrBadSize);
    // The rows to make: frame.y is the first one's place on the destination plane.
    dRectangle frame = whole;
    frame.y += made.first, frame.h = made.count;
    dProgress progress(dTrans424ProgressId, int(std::min<int64_t>(frame.h + int64_t(1), INT_MAX)),
                       carrier->monitor_arg());
    progress.begin();

    const dMatrix3 m = warp_matrix(dst_points, src_points);
    dVector3 step;
    m.column(0, step);
    const bool separable = !general_only && step.y == 0 && step.z == 0;
    const long last = long(frame.x) + frame.w - 1;
    struct Scratch {
        SharedColumns shared;
        std::optional<Rows> rows;
    };
    std::vector<unsigned char> reached;
    std::atomic<bool> no_memory{false};
    // Rows whose walk waits for others, to go side by side (see nearest_walk.h).
    struct Pending {
        dWalkRow rows[dWalkLanes];
        int count = 0;
    };
    constexpr bool kWalksTogether = std::is_same_v<Pixel, uint32_t> && requires {
        rows.walks_rows();
    };
    // A vector step costs about what two pixels of the one-row walk cost: one or two rows
    // (a band's last, or the one-row bands of a short wide warp on many threads) walk alone.
    const auto flush = [&](const Rows& walker, Pending& pending) {
        if constexpr (kWalksTogether) {
            if (pending.count > 2)
                walker.walk_rows(pending.rows, pending.count, step, background);
            else
                for (int r = 0; r < pending.count; ++r)
                    walker.walk(pending.rows[r].out, pending.rows[r].at, step,
                                pending.rows[r].count, background);
        }
        pending.count = 0;
    };
    // Row j: the background outside its span; inside, the shared columns where the rows
    // share them, else the walk (left in `pending` when there is one) or the per-pixel loop.
    // `pending` is given only to warps that are not in place.
    const auto row = [&](Scratch& scratch, int j, Pending* pending) {
        const int y = frame.y + j;
        Pixel* out = dst->template row<Pixel>(j);
        long left, right;
        const bool spanned = span_of(dst_points, y, left, right);
        left = std::max<long>(left, frame.x);
        right = std::min<long>(right, last);
        dVector3 at;
        if (spanned) dTransformVector3(at, m, {float(left), float(y), 1});
        float row_v;
        if (separable && spanned && left <= right &&
            scratch.shared.fits(left, at, step, last, row_v)) {
            if (scratch.shared.take_fresh()) scratch.rows->columns(scratch.shared.u());
            std::fill(out, out + (left - frame.x), background);
            scratch.rows->row(out + (left - frame.x), row_v, right - left + 1, background);
            std::fill(out + (right + 1 - frame.x), out + frame.w, background);
        } else {
            const bool walks = !general_only && spanned && left <= right;
            if constexpr (kWalksTogether)
                if (walks && pending) {
                    std::fill(out, out + (left - frame.x), background);
                    std::fill(out + (right + 1 - frame.x), out + frame.w, background);
                    pending->rows[pending->count++] =
                        dWalkRow{out + (left - frame.x), at, right - left + 1};
                    if (pending->count == dWalkLanes) flush(*scratch.rows, *pending);
                    return;
                }
            // The whole row first: a warp in place reads its own row as the plain loop does.
            std::fill_n(out, frame.w, background);
            if constexpr (Rows::kWalks)
                if (walks && scratch.rows->walk(out + (left - frame.x), at, step, right - left + 1,
                                                background))
                    return;
            for (long x = left; spanned && x <= right; ++x, at.add(step, at)) {
                const float u = at.x / at.z, v = at.y / at.z;
                sample(out[x - frame.x], u, v);
            }
        }
    };
    // The walks go side by side unless the warp is in place, where each row must be
    // written before the next is read.
    bool together = false;
    if constexpr (kWalksTogether)
        together = !general_only && static_cast<const void*>(dst) != src && rows.walks_rows();
    const auto band = [&](Scratch& scratch, int j0, int j1) {
        if (no_memory.load(std::memory_order_relaxed)) return;
        try {
            if (!scratch.rows) scratch.rows.emplace(rows);
            Pending pending;
            for (int j = j0; j < j1; ++j)
                row(scratch, j, together ? &pending : nullptr);
            flush(*scratch.rows, pending);
            std::fill(reached.begin() + j0, reached.begin() + j1, 1);
        } catch (const std::bad_alloc&) {
            no_memory = true;
        }
    };
    bool done = false;
    try {
        reached.assign(size_t(frame.h), 0);
        // An image warped onto itself reads rows that other rows write: in order.
        // Without a monitor the plain loop takes the rows all at once, not one by one.
        done = dParallelRowsWithScratch<Scratch>(frame.h, band,
                                                 progress.active() ? &progress : nullptr, frame.w,
                                                 static_cast<const void*>(dst) == src ? 1 : 0);
    } catch (const std::bad_alloc&) {
        no_memory = true;
    }
    if (!done || no_memory) {
        for (int j = 0; j < frame.h && !reached.empty(); ++j)
            if (!reached[size_t(j)]) std::fill_n(dst->template row<Pixel>(j), frame.w, background);
        return carrier->set_error(no_memory ? dErrNoMemory : dErrCancelled);
    }
    progress.finish();
    return dOk;
}

template <class Image, class InPlace>
Image* create_warp(const Image* src, const dPoint dst_points[4], InPlace in_place) {
    if (!src) return nullptr;
    if (!dst_points) {
        src->set_error(dErrInvalidArg);
        return nullptr;
    }
    const dRectangle frame = frame_of(dst_points);
    return dCreateByInPlace<Image>(src, frame.w, frame.h, dErrNoImage, [&](Image* dst) {
        if constexpr (std::is_same_v<Image, dPseudoImage>)
            if (int rc = dCarryColormap(dst, src)) return rc;
        return in_place(dst);
    });
}

} // namespace

int dGetTrans424ImageSize(dRectangle* rect, const dPoint dst[4]) {
    if (!rect || !dst) return dErrInvalidArg;
    int64_t x0 = dst[0].x, x1 = dst[0].x, y0 = dst[0].y, y1 = dst[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min<int64_t>(x0, dst[i].x), x1 = std::max<int64_t>(x1, dst[i].x);
        y0 = std::min<int64_t>(y0, dst[i].y), y1 = std::max<int64_t>(y1, dst[i].y);
    }
    // A frame wider than an int can hold is given as the widest one, which no image has.
    rect->set_value(int32_t(x0), int32_t(y0), int32_t(std::min<int64_t>(x1 - x0 + 1, INT32_MAX)),
                    int32_t(std::min<int64_t>(y1 - y0 + 1, INT32_MAX)));
    return dOk;
}

namespace {

int warp_direct(dDirectImage* dst, const dDirectImage* src, const dPoint dst_points[4],
                const dPoint src_points[4], const ARGB& background, dInterType type,
                std::optional<RowBand> band) {
    const auto nearest_sample = [&](uint32_t& out, float u, float v) {
        int i, j;
        if (nearest(src, u, v, i, j)) out = src->pixels(j)[i];
    };
    const auto in_source = [&](float u, float v) {
        return inside(u, src->width()) && inside(v, src->height());
    };
    const uint32_t fill = background.get_xxxx();
    switch (type) {
    case dInterBilinear:
        return warp(
            dst, src, dst_points, src_points, fill,
            [&](uint32_t& out, float u, float v) {
                if (in_source(u, v)) out = sample_bilinear(src, u, v);
            },
            BilinearRows(src), band);
    case dInterCubic:
    case dInterMitchell: {
        const double bc = type == dInterMitchell ? 1.0 / 3 : 0;
        const double c = type == dInterMitchell ? 1.0 / 3 : 1;
        return warp(
            dst, src, dst_points, src_points, fill,
            [&](uint32_t& out, float u, float v) {
                if (in_source(u, v)) out = warp_cubic::sample(src, u, v, bc, c, general_only);
            },
            warp_cubic::CubicRows(src, bc, c, static_cast<const void*>(dst) != src), band);
    }
    default:
        return warp(dst, src, dst_points, src_points, fill, nearest_sample,
                    NearestRows<dDirectImage>(src), band);
    }
}

} // namespace

int dTrans424Image(dDirectImage* dst, const dDirectImage* src, const dPoint dst_points[4],
                   const dPoint src_points[4], const ARGB& background, dInterType type) {
    return warp_direct(dst, src, dst_points, src_points, background, type, std::nullopt);
}

int dTrans424Rows(dDirectImage* rows, int32_t first_row, int32_t count, const dDirectImage* src,
                  const dPoint dst_points[4], const dPoint src_points[4], const ARGB& background,
                  dInterType type) {
    return warp_direct(rows, src, dst_points, src_points, background, type,
                       RowBand{first_row, count});
}

dDirectImage* dTrans424Image(const dDirectImage* src, const dPoint dst_points[4],
                             const dPoint src_points[4], const ARGB& background, dInterType type) {
    return create_warp(src, dst_points, [&](dDirectImage* dst) {
        return dTrans424Image(dst, src, dst_points, src_points, background, type);
    });
}

int dTrans424Image(dPseudoImage* dst, const dPseudoImage* src, const dPoint dst_points[4],
                   const dPoint src_points[4], unsigned char background_index,
                   unsigned char background_alpha) {
    const auto fill = uint16_t(background_alpha << 8 | background_index);
    return warp(
        dst, src, dst_points, src_points, fill,
        [&](uint16_t& out, float u, float v) {
            int i, j;
            if (nearest(src, u, v, i, j)) out = src->pixels(j)[i];
        },
        NearestRows<dPseudoImage>(src));
}

dPseudoImage* dTrans424Image(const dPseudoImage* src, const dPoint dst_points[4],
                             const dPoint src_points[4], unsigned char background_index,
                             unsigned char background_alpha) {
    return create_warp(src, dst_points, [&](dPseudoImage* dst) {
        return dTrans424Image(dst, src, dst_points, src_points, background_index, background_alpha);
    });
}

void dForceGeneralWarp(bool general) {
    general_only = general;
}
