#include "compose/resize_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compose/bilinear_sixteenths.h"
#include "compose/interpolation.h"
#include "core/model/avx2_clones.h"
#include "core/parallel/row_bands.h"

namespace {

using v4f = float __attribute__((vector_size(16)));
using v4i = int32_t __attribute__((vector_size(16)));
using v4u8 = uint8_t __attribute__((vector_size(4)));

// Source indices and weights of every destination index along one axis, `taps` per index.
// Indices whose kernel needs fewer taps are padded with weight 0 on an index already used.
struct Axis {
    int taps = 0;
    std::vector<int32_t> index;
    std::vector<float> weight;

    void reserve(int out, int n) {
        taps = n;
        index.assign(size_t(out) * n, 0);
        weight.assign(size_t(out) * n, 0.0f);
    }
    int32_t* index_of(int i) { return index.data() + size_t(i) * taps; }
    float* weight_of(int i) { return weight.data() + size_t(i) * taps; }
};

int32_t clamp_index(long v, int size) {
    return int32_t(std::clamp<long>(v, 0, size - 1));
}

// The source position of destination index i for the interpolating kernels.
float centre(int i, float s) {
    return float((i + 0.5) * s - 0.5);
}

int32_t nearest_index(int i, float s, int size) {
    return clamp_index(long(std::trunc(s * (i + 0.5))), size);
}

Axis bilinear_axis(int size, int out, float s) {
    Axis a;
    a.reserve(out, 2);
    for (int i = 0; i < out; ++i) {
        const float u = centre(i, s), x0 = std::floor(u), f = u - x0;
        a.index_of(i)[0] = clamp_index(long(x0), size);
        a.index_of(i)[1] = clamp_index(long(x0) + 1, size);
        a.weight_of(i)[0] = 1 - f;
        a.weight_of(i)[1] = f;
    }
    return a;
}

Axis cubic_axis(int size, int out, float s, double B, double C, bool fourth_from_kernel) {
    Axis a;
    a.reserve(out, 4);
    for (int i = 0; i < out; ++i) {
        const float u = centre(i, s), x0 = std::floor(u);
        const double d = u - x0;
        const double w0 = dCubicKernel(d + 1, B, C), w1 = dCubicKernel(d, B, C),
                     w2 = dCubicKernel(1 - d, B, C);
        const double w3 = fourth_from_kernel ? dCubicKernel(2 - d, B, C) : 1 - (w0 + w1 + w2);
        const double w[4] = {w0, w1, w2, w3};
        for (int k = 0; k < 4; ++k) {
            a.index_of(i)[k] = clamp_index(long(x0) - 1 + k, size);
            a.weight_of(i)[k] = float(w[k]);
        }
    }
    return a;
}

// Box weights of a shrinking axis: destination index i covers [s i, s i + s), so its first
// and last source pixels count in part and those between them whole.
std::vector<std::pair<int32_t, float>> box_taps(int i, int size, float s) {
    const float a = s * float(i), b = a + s;
    const int32_t first = clamp_index(long(std::floor(a)), size);
    int32_t last = int32_t(std::floor(b));
    float last_weight = (b - float(last)) / s;
    if (last >= size) last = size - 1, last_weight = 1 / s;
    std::vector<std::pair<int32_t, float>> taps{{first, (1 - (a - float(first))) / s}};
    for (int32_t k = first + 1; k < last; ++k)
        taps.push_back({k, 1 / s});
    // A right edge that rounds onto the first pixel must not count it twice; a last pixel
    // without weight adds nothing and is left out.
    if (last > first && last_weight != 0) taps.push_back({last, last_weight});
    return taps;
}

Axis box_axis(int size, int out, float s) {
    size_t taps = 1;
    for (int i = 0; i < out; ++i)
        taps = std::max(taps, box_taps(i, size, s).size());
    Axis a;
    a.reserve(out, int(taps));
    for (int i = 0; i < out; ++i) {
        const auto box = box_taps(i, size, s);
        std::fill_n(a.index_of(i), taps, box[0].first);
        for (size_t k = 0; k < box.size(); ++k)
            a.index_of(i)[k] = box[k].first, a.weight_of(i)[k] = box[k].second;
    }
    return a;
}

Axis area_axis(int size, int out, float s) {
    return s > 1 ? box_axis(size, out, s) : bilinear_axis(size, out, s);
}

Axis axis_for(dResampleMode mode, int size, int out, float s) {
    switch (mode) {
    case dResampleMode::bilinear:
        return bilinear_axis(size, out, s);
    case dResampleMode::keys:
        return cubic_axis(size, out, s, 0, 1, false);
    case dResampleMode::keys_plain:
        return cubic_axis(size, out, s, 0, 1, true);
    case dResampleMode::mitchell:
        return cubic_axis(size, out, s, 1.0 / 3, 1.0 / 3, false);
    default:
        return area_axis(size, out, s);
    }
}

v4f to_floats(uint32_t pixel) {
    v4u8 bytes;
    std::memcpy(&bytes, &pixel, 4);
    return __builtin_convertvector(bytes, v4f);
}

// A row of pixels as four floats each. The SSE2 path widens four pixels at a time, which
// compilers do not find on their own.
void to_floats(v4f* out, const uint32_t* in, int width) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i low = _mm_unpacklo_epi8(p, zero), high = _mm_unpackhi_epi8(p, zero);
        out[x] = v4f(_mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
        out[x + 1] = v4f(_mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
        out[x + 2] = v4f(_mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
        out[x + 3] = v4f(_mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
    }
#endif
    for (; x < width; ++x)
        out[x] = to_floats(in[x]);
}

// The hot loops below are built twice, for AVX2 and for the baseline, and chosen when the
// library is loaded; both do the same single-precision operations in the same order, so
// their results are identical.
#define QUOR_HOT QUOR_AVX2_CLONES

// One source row through the column taps: four floats per destination pixel, channels in
// the pixel's memory order.
QUOR_HOT void filter_row2(v4f* out, const v4f* in, const int32_t* index, const float* weight,
                          int width) {
    for (int x = 0; x < width; ++x, index += 2, weight += 2)
        out[x] = weight[0] * in[index[0]] + weight[1] * in[index[1]];
}

QUOR_HOT void filter_row4(v4f* out, const v4f* in, const int32_t* index, const float* weight,
                          int width) {
    for (int x = 0; x < width; ++x, index += 4, weight += 4)
        out[x] = weight[0] * in[index[0]] + weight[1] * in[index[1]] + weight[2] * in[index[2]] +
                 weight[3] * in[index[3]];
}

QUOR_HOT void filter_row_n(v4f* out, const v4f* in, const int32_t* index, const float* weight,
                           int taps, int width) {
    for (int x = 0; x < width; ++x, index += taps, weight += taps) {
        v4f sum = weight[0] * in[index[0]];
        for (int k = 1; k < taps; ++k)
            sum += weight[k] * in[index[k]];
        out[x] = sum;
    }
}

void filter_row(v4f* out, const v4f* in, const Axis& x_axis, int width) {
    const int32_t* index = x_axis.index.data();
    const float* weight = x_axis.weight.data();
    switch (x_axis.taps) {
    case 2:
        return filter_row2(out, in, index, weight, width);
    case 4:
        return filter_row4(out, in, index, weight, width);
    default:
        return filter_row_n(out, in, index, weight, x_axis.taps, width);
    }
}

// Four channel sums of trunc(sum + 0.5) each, clamped to 0..255, packed into pixels:
// the saturating packs clamp. Works on four pixels at a time.
void pack4(uint32_t* out, v4i p0, v4i p1, v4i p2, v4i p3) {
#if defined(__SSE2__)
    const __m128i low = _mm_packs_epi32(__m128i(p0), __m128i(p1));
    const __m128i high = _mm_packs_epi32(__m128i(p2), __m128i(p3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
#else
    const v4i parts[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        v4i v = parts[i] < 0 ? 0 : parts[i];
        v = v > 255 ? 255 : v;
        const v4u8 bytes = __builtin_convertvector(v, v4u8);
        std::memcpy(out + i, &bytes, 4);
    }
#endif
}

// The weighted sum of the filtered rows, finished as bytes. Sums two pixels (eight floats)
// at a time and packs four.
QUOR_HOT void combine_rows(uint32_t* out, const v4f* const* rows, const float* weight, int taps,
                           int width) {
    using v8f = float __attribute__((vector_size(32)));
    using v8i = int32_t __attribute__((vector_size(32)));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        v8f a, b, row;
        std::memcpy(&a, rows[0] + x, sizeof a);
        std::memcpy(&b, rows[0] + x + 2, sizeof b);
        a *= weight[0];
        b *= weight[0];
        for (int k = 1; k < taps; ++k) {
            std::memcpy(&row, rows[k] + x, sizeof row);
            a += weight[k] * row;
            std::memcpy(&row, rows[k] + x + 2, sizeof row);
            b += weight[k] * row;
        }
        const v8i i = __builtin_convertvector(a + 0.5f, v8i);
        const v8i j = __builtin_convertvector(b + 0.5f, v8i);
        pack4(out + x, __builtin_shufflevector(i, i, 0, 1, 2, 3),
              __builtin_shufflevector(i, i, 4, 5, 6, 7), __builtin_shufflevector(j, j, 0, 1, 2, 3),
              __builtin_shufflevector(j, j, 4, 5, 6, 7));
    }
    for (; x < width; ++x) {
        v4f sum = weight[0] * rows[0][x];
        for (int k = 1; k < taps; ++k)
            sum += weight[k] * rows[k][x];
        uint32_t four[4];
        const v4i v = __builtin_convertvector(sum + 0.5f, v4i);
        pack4(four, v, v, v, v);
        out[x] = four[0];
    }
}

// A shrink by a large factor needs many source rows per destination row; past this many,
// rows are summed as they come instead of being held in the ring.
constexpr int kMaxRingRows = 16;

// sum = w0 row0, then sum += wk rowk: the order and operations of combine_rows.
QUOR_HOT void accumulate(v4f* sum, const v4f* row, float weight, bool first, int width) {
    if (first)
        for (int x = 0; x < width; ++x)
            sum[x] = weight * row[x];
    else
        for (int x = 0; x < width; ++x)
            sum[x] += weight * row[x];
}

// Runs band(scratch, y0, y1) over the destination's rows on the library's threads (in order
// on the calling thread when the image is resampled onto itself), each thread with its own
// Scratch. Returns dOk, dErrCancelled, or dErrNoMemory when a band could not get its memory.
template <class Scratch, class Band>
int for_each_band(const void* dst, const void* src, int rows, int64_t row_work, dProgress& progress,
                  Band&& band) {
    std::atomic<bool> no_memory{false};
    const auto guarded = [&](Scratch& scratch, int y0, int y1) {
        if (no_memory.load(std::memory_order_relaxed)) return;
        try {
            band(scratch, y0, y1);
        } catch (const std::bad_alloc&) {
            no_memory = true;
        }
    };
    const bool done =
        dParallelRowsWithScratch<Scratch>(rows, guarded, &progress, row_work, dst == src ? 1 : 0);
    if (no_memory) return dErrNoMemory;
    return done ? dOk : dErrCancelled;
}

// A thread's filtered source rows: a ring that holds every row one destination row needs,
// each tagged with the source row it holds, so it serves any band.
struct Ring {
    std::vector<v4f> source, rows;
    std::vector<int32_t> held;
    std::vector<const v4f*> slots;
};

// Each source row is filtered across once into the ring (once per thread); the destination
// row is the weighted sum of the ring's rows.
int resample_with_ring(dDirectImage* dst, const dDirectImage* src, const Axis& x_axis,
                       const Axis& y_axis, dProgress& progress) {
    const int in_w = src->width(), out_w = dst->width(), out_h = dst->height();
    const int slots = y_axis.taps;
    return for_each_band<Ring>(
        dst, src, out_h, int64_t(out_w) * slots, progress, [&](Ring& ring, int y0, int y1) {
            if (ring.held.empty()) {
                ring.source.resize(size_t(in_w));
                ring.rows.resize(size_t(slots) * out_w);
                ring.held.assign(size_t(slots), -1);
                ring.slots.resize(size_t(slots));
            }
            for (int y = y0; y < y1; ++y) {
                const int32_t* index = y_axis.index.data() + size_t(y) * slots;
                for (int k = 0; k < slots; ++k) {
                    const int32_t r = index[k];
                    // The rows of one destination row lie within `slots` consecutive source rows,
                    // so r mod slots never collides with another row in use.
                    v4f* slot = ring.rows.data() + size_t(r % slots) * out_w;
                    if (ring.held[size_t(r % slots)] != r) {
                        to_floats(ring.source.data(), src->pixels(r), in_w);
                        filter_row(slot, ring.source.data(), x_axis, out_w);
                        ring.held[size_t(r % slots)] = r;
                    }
                    ring.slots[size_t(k)] = slot;
                }
                combine_rows(dst->pixels(y), ring.slots.data(),
                             y_axis.weight.data() + size_t(y) * slots, slots, out_w);
            }
        });
}

// A thread's rows of the streaming sums.
struct Running {
    std::vector<v4f> source, filtered, sum;
};

// The same sums with one running row: a source row on the border of two destination rows is
// filtered twice, but memory stays at three rows per thread however far the image shrinks.
int resample_streaming(dDirectImage* dst, const dDirectImage* src, const Axis& x_axis,
                       const Axis& y_axis, dProgress& progress) {
    const int in_w = src->width(), out_w = dst->width(), out_h = dst->height();
    const float one = 1;
    return for_each_band<Running>(
        dst, src, out_h, int64_t(out_w) * y_axis.taps, progress, [&](Running& run, int y0, int y1) {
            if (run.sum.empty()) {
                run.source.resize(size_t(in_w));
                run.filtered.resize(size_t(out_w));
                run.sum.resize(size_t(out_w));
            }
            const v4f* sum_row = run.sum.data();
            for (int y = y0; y < y1; ++y) {
                const int32_t* index = y_axis.index.data() + size_t(y) * y_axis.taps;
                const float* weight = y_axis.weight.data() + size_t(y) * y_axis.taps;
                for (int k = 0; k < y_axis.taps; ++k) {
                    if (k > 0 && weight[k] == 0) continue; // padding adds nothing
                    to_floats(run.source.data(), src->pixels(index[k]), in_w);
                    filter_row(run.filtered.data(), run.source.data(), x_axis, out_w);
                    accumulate(run.sum.data(), run.filtered.data(), weight[k], k == 0, out_w);
                }
                combine_rows(dst->pixels(y), &sum_row, &one, 1, out_w);
            }
        });
}

// A two-tap axis in sixteenths: per destination index the first of its two adjacent source
// indices and their two weights.
struct SixteenthsAxis {
    std::vector<int32_t> first;
    std::vector<uint8_t> weight;
};

// False unless every weight of a two-tap axis is a multiple of 1/16 and each index's two sum
// to at most one. Where both taps read the same pixel (an edge), their weights go to it and
// the pair is moved to start or end there, a tap of weight 0 beside it.
bool in_sixteenths(const Axis& a, int size, int out, SixteenthsAxis& axis) {
    if (a.taps != 2 || size < 2) return false;
    axis.first.resize(size_t(out));
    axis.weight.resize(2 * size_t(out));
    for (int i = 0; i < out; ++i) {
        const int32_t* index = a.index.data() + 2 * size_t(i);
        const float* weight = a.weight.data() + 2 * size_t(i);
        uint8_t* w = axis.weight.data() + 2 * size_t(i);
        for (int k = 0; k < 2; ++k) {
            const float sixteenths = weight[k] * 16;
            if (!(sixteenths >= 0 && sixteenths <= 16) || sixteenths != std::floor(sixteenths))
                return false;
            w[k] = uint8_t(sixteenths);
        }
        if (w[0] + w[1] > 16) return false;
        axis.first[size_t(i)] = index[0];
        if (index[1] == index[0] + 1) continue;
        if (index[1] != index[0]) return false;
        const uint8_t both = uint8_t(w[0] + w[1]);
        const bool at_end = index[0] + 1 == size;
        axis.first[size_t(i)] = at_end ? index[0] - 1 : index[0];
        w[0] = at_end ? 0 : both;
        w[1] = at_end ? both : 0;
    }
    return true;
}

// A thread's two rows across in sixteenths, each tagged with the source row it holds.
struct SixteenthsRing {
    std::vector<uint16_t> rows;
    int32_t held[2] = {-1, -1};
};

// The ring's resampling in 16-bit integers, for axes whose weights are sixteenths: the same
// bytes (see bilinear_sixteenths.h).
int resample_sixteenths(dDirectImage* dst, const dDirectImage* src, const SixteenthsAxis& x_axis,
                        const SixteenthsAxis& y_axis, dProgress& progress) {
    const int out_w = dst->width(), out_h = dst->height();
    return for_each_band<SixteenthsRing>(
        dst, src, out_h, int64_t(out_w) * 2, progress, [&](SixteenthsRing& ring, int y0, int y1) {
            if (ring.rows.empty()) ring.rows.resize(2 * 4 * size_t(out_w));
            for (int y = y0; y < y1; ++y) {
                const uint16_t* slots[2];
                for (int k = 0; k < 2; ++k) {
                    const int32_t r = y_axis.first[size_t(y)] + k;
                    // A destination row's two source rows are adjacent, so r mod 2 never
                    // collides with the other one in use.
                    uint16_t* slot = ring.rows.data() + size_t(r % 2) * 4 * size_t(out_w);
                    if (ring.held[r % 2] != r) {
                        dSixteenthsFilterRow(slot, src->pixels(r), x_axis.first.data(),
                                             x_axis.weight.data(), out_w);
                        ring.held[r % 2] = r;
                    }
                    slots[k] = slot;
                }
                const uint8_t* w = y_axis.weight.data() + 2 * size_t(y);
                dSixteenthsCombineRows(dst->pixels(y), slots[0], slots[1], w[0], w[1], out_w);
            }
        });
}

int resample_separable(dDirectImage* dst, const dDirectImage* src, dResampleMode mode,
                       dProgress& progress) {
    const int in_w = src->width(), in_h = src->height();
    const int out_w = dst->width(), out_h = dst->height();
    const Axis x_axis = axis_for(mode, in_w, out_w, float(in_w) / float(out_w));
    const Axis y_axis = axis_for(mode, in_h, out_h, float(in_h) / float(out_h));
    SixteenthsAxis x_sixteenths, y_sixteenths;
    if (dSixteenthsAvailable() && in_sixteenths(x_axis, in_w, out_w, x_sixteenths) &&
        in_sixteenths(y_axis, in_h, out_h, y_sixteenths))
        return resample_sixteenths(dst, src, x_sixteenths, y_sixteenths, progress);
    if (y_axis.taps > kMaxRingRows) return resample_streaming(dst, src, x_axis, y_axis, progress);
    return resample_with_ring(dst, src, x_axis, y_axis, progress);
}

template <class Pixel, class Image>
int resample_nearest(Image* dst, const Image* src, dProgress& progress) {
    const int in_w = src->width(), in_h = src->height();
    const int out_w = dst->width(), out_h = dst->height();
    const float sx = float(in_w) / float(out_w), sy = float(in_h) / float(out_h);
    std::vector<int32_t> column(out_w);
    for (int x = 0; x < out_w; ++x)
        column[x] = nearest_index(x, sx, in_w);
    struct None {};
    return for_each_band<None>(dst, src, out_h, out_w, progress, [&](None&, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const Pixel* in = src->template row<Pixel>(nearest_index(y, sy, in_h));
            Pixel* out = dst->template row<Pixel>(y);
            for (int x = 0; x < out_w; ++x)
                out[x] = in[column[x]];
        }
    });
}

} // namespace

int dResampleDirect(dDirectImage* dst, const dDirectImage* src, dResampleMode mode,
                    dProgress& progress) {
    // An empty source has no pixel to read: the destination is left as it is.
    if (src->width() < 1 || src->height() < 1) return dOk;
    try {
        if (mode == dResampleMode::nearest) return resample_nearest<uint32_t>(dst, src, progress);
        return resample_separable(dst, src, mode, progress);
    } catch (const std::bad_alloc&) {
        return dErrNoMemory;
    }
}

int dResampleNearest(dPseudoImage* dst, const dPseudoImage* src, dProgress& progress) {
    if (src->width() < 1 || src->height() < 1) return dOk;
    try {
        return resample_nearest<uint16_t>(dst, src, progress);
    } catch (const std::bad_alloc&) {
        return dErrNoMemory;
    }
}
