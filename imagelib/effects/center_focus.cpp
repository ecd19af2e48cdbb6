#include "effects/center_focus.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "core/model/crt_random.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "effects/band_progress.h"
#include "effects/radial_distance.h"

namespace {

// Box sizes beyond this cover any image many times over; capping them keeps the
// arithmetic in range without changing a result.
constexpr int64_t kLargestBox = int64_t(1) << 40;

// Boxes up to this many pixels a side are summed from a summed-area table of 32-bit cells:
// a box holds at most 4096² samples of 255, which a 32-bit difference of cells still gives
// exactly. Larger boxes are summed pixel by pixel.
constexpr int64_t kLargestTableBox = 4096;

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

// The sums of one box: alpha over every sample, colour over the samples with alpha.
template <class T> struct BoxSums {
    T alpha = 0, red = 0, green = 0, blue = 0, samples = 0, coloured = 0;
};

// The average of the sums; without a coloured sample the source pixel stays.
template <class T> uint32_t box_average(const BoxSums<T>& s, uint32_t source) {
    if (s.coloured == 0) return source;
    return uint32_t(s.alpha / s.samples) << 24 | uint32_t(s.red / s.coloured) << 16 |
           uint32_t(s.green / s.coloured) << 8 | uint32_t(s.blue / s.coloured);
}

// The box average of (x, y) over the columns x - left .. x + right and the rows y - up ..
// y + down, positions clamped to the image, pixel by pixel. Repeated edge pixels are
// weighted rather than visited again.
uint32_t dBoxSampleAverage(const dDirectImage& src, int32_t x, int32_t y, const BoxExtent& box) {
    const ClampedSpan cols(int64_t(x) - box.left, int64_t(x) + box.right, src.width());
    const ClampedSpan rows(int64_t(y) - box.up, int64_t(y) + box.down, src.height());
    BoxSums<unsigned __int128> s;
    for (int32_t sy = rows.first; sy <= rows.last; ++sy) {
        const uint32_t* row = src.pixels(sy);
        const int64_t wy = rows.weight(sy);
        for (int32_t sx = cols.first; sx <= cols.last; ++sx) {
            const uint64_t weight = uint64_t(wy) * uint64_t(cols.weight(sx));
            const uint32_t v = row[sx];
            s.alpha += uint64_t(v >> 24) * weight;
            s.samples += weight;
            if ((v >> 24) == 0) continue;
            s.red += uint64_t((v >> 16) & 0xFF) * weight;
            s.green += uint64_t((v >> 8) & 0xFF) * weight;
            s.blue += uint64_t(v & 0xFF) * weight;
            s.coloured += weight;
        }
    }
    return box_average(s, src.pixels(y)[x]);
}

// One cell of the summed-area table: the sums over every pixel above and left of it, kept
// modulo 2^32 (differences of cells are exact for boxes up to kLargestTableBox a side).
struct SumCell {
    uint32_t alpha, red, green, blue, coloured;
};

// The work of one pixel in units of the row-band loop (pixels of the cheapest kernels): a
// box from a summed-area table, a cell of that table; a box summed pixel by pixel costs
// its samples.
constexpr int64_t kTableBoxWork = 16;
constexpr int64_t kTableCellWork = 4;
// The work between two looks at the cancel: a few milliseconds of one thread.
constexpr int64_t kCancelWork = int64_t(1) << 21;

int64_t box_work(int64_t size, int32_t w, int32_t h) {
    if (size <= 1) return 1;
    if (size <= kLargestTableBox) return kTableBoxWork;
    return std::min<int64_t>(size, w) * std::min<int64_t>(size, h);
}

// The operation's row progress, which can also ask the monitor again without a step.
class PolledProgress : public dProgress {
  public:
    using dProgress::dProgress;
    /// Reports the current position again: the monitor's answer whether to go on.
    int poll() { return callback_ ? report() : 1; }
};

// The cancel of one run, looked at by work done rather than by rows: the calling thread
// asks the monitor again after every kCancelWork units of its own, the other threads see
// what it found.
class CancelWatch {
  public:
    explicit CancelWatch(PolledProgress& progress) : progress_(progress) {}

    /// Counts work done on the thread numbered slot (0: the calling thread) into its own
    /// tally; false once the run is cancelled.
    bool go_on(int slot, int64_t work, int64_t& tally) {
        tally += work;
        if (tally >= kCancelWork) {
            tally = 0;
            if (slot == 0 && !progress_.poll()) stop_.store(true, std::memory_order_relaxed);
        }
        return !stop_.load(std::memory_order_relaxed);
    }
    bool cancelled() const { return stop_.load(std::memory_order_relaxed); }

  private:
    PolledProgress& progress_;
    std::atomic<bool> stop_{false};
};

// Where a band's work is counted: its thread's slot and tally.
struct BandWatch {
    CancelWatch& watch;
    int slot;
    int64_t tally = 0;

    bool go_on(int64_t work) { return watch.go_on(slot, work, tally); }
};

// The summed-area table of the source rows first_row .. first_row + rows - 1.
class BandTable {
  public:
    bool build(const dDirectImage& src, int32_t first_row, int32_t rows, BandWatch& watch) {
        width_ = src.width();
        first_row_ = first_row;
        const size_t stride = size_t(width_) + 1;
        try {
            cells_.assign(stride * (size_t(rows) + 1), SumCell{});
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int32_t r = 0; r < rows; ++r) {
            const uint32_t* in = src.pixels(first_row + r);
            const SumCell* above = &cells_[size_t(r) * stride];
            SumCell* cell = &cells_[size_t(r + 1) * stride];
            SumCell run{};
            for (int32_t x = 0; x < width_; ++x) {
                const uint32_t v = in[x];
                const uint32_t seen = (v >> 24) != 0 ? 1u : 0u;
                run.alpha += v >> 24;
                run.red += ((v >> 16) & 0xFF) * seen;
                run.green += ((v >> 8) & 0xFF) * seen;
                run.blue += (v & 0xFF) * seen;
                run.coloured += seen;
                const SumCell& up = above[x + 1];
                cell[x + 1] = {up.alpha + run.alpha, up.red + run.red, up.green + run.green,
                               up.blue + run.blue, up.coloured + run.coloured};
            }
            if (!watch.go_on(kTableCellWork * width_)) return true;
        }
        return true;
    }

    // Adds weight times the sums over the image rows y0 .. y1 and columns x0 .. x1.
    void add(int32_t y0, int32_t y1, int32_t x0, int32_t x1, uint64_t weight,
             BoxSums<uint64_t>& s) const {
        const size_t stride = size_t(width_) + 1;
        const SumCell* top = &cells_[size_t(y0 - first_row_) * stride];
        const SumCell* bottom = &cells_[size_t(y1 - first_row_ + 1) * stride];
        const auto sum = [&](uint32_t SumCell::*field) {
            return uint64_t(uint32_t(bottom[x1 + 1].*field - bottom[x0].*field -
                                     top[x1 + 1].*field + top[x0].*field));
        };
        s.alpha += sum(&SumCell::alpha) * weight;
        s.red += sum(&SumCell::red) * weight;
        s.green += sum(&SumCell::green) * weight;
        s.blue += sum(&SumCell::blue) * weight;
        s.coloured += sum(&SumCell::coloured) * weight;
    }

  private:
    std::vector<SumCell> cells_;
    int32_t width_ = 0, first_row_ = 0;
};

// dBoxSampleAverage from the band's table: the weighted clamped box is the plain box of the
// clamped positions plus the edge rows, columns and corners times their extra samples.
uint32_t table_box_average(const dDirectImage& src, const BandTable& table, int32_t x, int32_t y,
                           const BoxExtent& box) {
    const ClampedSpan cols(int64_t(x) - box.left, int64_t(x) + box.right, src.width());
    const ClampedSpan rows(int64_t(y) - box.up, int64_t(y) + box.down, src.height());
    struct Part {
        int32_t lo, hi;
        int64_t weight;
    };
    const Part row_parts[] = {{rows.first, rows.last, 1},
                              {rows.first, rows.first, rows.extra_first},
                              {rows.last, rows.last, rows.extra_last}};
    const Part col_parts[] = {{cols.first, cols.last, 1},
                              {cols.first, cols.first, cols.extra_first},
                              {cols.last, cols.last, cols.extra_last}};
    BoxSums<uint64_t> s;
    for (const Part& r : row_parts) {
        if (r.weight == 0) continue;
        for (const Part& c : col_parts)
            if (c.weight != 0) table.add(r.lo, r.hi, c.lo, c.hi, uint64_t(r.weight * c.weight), s);
    }
    s.samples = uint64_t(box.left + box.right + 1) * uint64_t(box.up + box.down + 1);
    return box_average(s, src.pixels(y)[x]);
}

template <class Rand> int64_t jittered(int64_t size, bool jitter, Rand& rand) {
    // A negative size would divide by zero; it leaves the pixel as it is anyway.
    if (!jitter || size < 0) return size;
    return size - rand() % ((size >> 2) + 1);
}

// A generator that only counts its draws: how far a row moves the sequence.
struct DrawCount {
    uint64_t draws = 0;
    int operator()() { return ++draws, 0; }
};

// Rows whose boxes are summed from one summed-area table: the table of a band covers its
// rows and the reach of its boxes above and below.
constexpr int32_t kBandRows = 32;
// The work of planning a pixel's box size.
constexpr int64_t kPlanWork = 8;

// The rows y0 .. y1 - 1 of the centre focus from the planned box sizes of those rows.
template <class BoxOf>
void focus_band(dDirectImage* dst, const dDirectImage* src, int32_t y0, int32_t y1,
                const int64_t* sizes, BoxOf&& box_of, BandWatch& watch) {
    const int32_t w = src->width(), h = src->height();
    int64_t largest = 0;
    for (size_t i = 0; i < size_t(y1 - y0) * size_t(w); ++i)
        largest = std::max(largest, sizes[i]);
    if (largest <= 1) {
        for (int32_t y = y0; y < y1; ++y)
            std::copy(src->pixels(y), src->pixels(y) + w, dst->pixels(y));
        return;
    }
    // No box reaches further than half its size and one above or below its pixel.
    const int32_t reach = int32_t(std::min<int64_t>(largest / 2 + 1, h));
    const int32_t first = std::max(0, y0 - reach), last = std::min(h - 1, y1 - 1 + reach);
    BandTable table;
    const bool summed =
        largest <= kLargestTableBox && table.build(*src, first, last - first + 1, watch);
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t* in = src->pixels(y);
        uint32_t* out = dst->pixels(y);
        const int64_t* row_sizes = sizes + size_t(y - y0) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            if (row_sizes[x] <= 1) {
                out[x] = in[x];
                continue;
            }
            const BoxExtent box = box_of(x, y, row_sizes[x]);
            out[x] = summed ? table_box_average(*src, table, x, y, box)
                            : dBoxSampleAverage(*src, x, y, box);
            if (!watch.go_on(summed ? kTableBoxWork : box_work(row_sizes[x], w, h))) return;
        }
    }
}

// The box sizes of rows y0 .. y1 - 1, drawn from each row's own start of the sequence.
template <class SizeOf>
void plan_rows(int32_t w, int32_t y0, int32_t y1, const uint32_t* row_state, SizeOf&& size_of,
               int64_t* sizes) {
    for (int32_t y = y0; y < y1; ++y) {
        dRandSequence rand(row_state[y]);
        int64_t* row = sizes + size_t(y - y0) * size_t(w);
        for (int32_t x = 0; x < w; ++x)
            row[x] = size_of(x, y, rand);
    }
}

// Runs the centre focus: size_of(x, y, rand) gives the box size of a pixel (below 2 the
// pixel is copied), drawing from rand when jittered, and box_of(x, y, size) its extent.
// The sizes are drawn as the plain loop draws them in pixel order: each row from the state
// its draws start at, which the counts of the rows above it give (counted first on the
// row-band loop). Then every band plans its own rows and runs them on one row-band loop,
// the bands independent of each other, so that threads take them as they come free and a
// thread the machine holds back delays no other; the cancel is looked at by work done.
// The calling thread's generator ends where drawing pixel by pixel would leave it.
template <class SizeOf, class BoxOf>
int focus_rows(dDirectImage* dst, const dDirectImage* src, bool jitter, SizeOf&& size_of,
               BoxOf&& box_of) {
    const int32_t w = src->width(), h = src->height();
    const int band_count = (h + kBandRows - 1) / kBandRows;
    const int threads = std::max(1, std::min(dThreadCount(), band_count));
    std::vector<uint64_t> draws;
    std::vector<uint32_t> row_state;
    std::vector<std::vector<int64_t>> sizes; // each thread's box sizes of its band
    try {
        draws.resize(size_t(h));
        row_state.resize(size_t(h));
        sizes.resize(size_t(threads));
        for (std::vector<int64_t>& band_sizes : sizes)
            band_sizes.resize(size_t(std::min(h, kBandRows)) * size_t(w));
    } catch (const std::bad_alloc&) {
        return src->set_error(dErrNoMemory);
    }
    PolledProgress progress(dCenterFocusProgressId, h + 1, src->monitor_arg());
    progress.begin();
    CancelWatch watch(progress);
    if (jitter)
        dParallelRows(
            h,
            [&](int y0, int y1) {
                for (int32_t y = y0; y < y1; ++y) {
                    DrawCount count;
                    for (int32_t x = 0; x < w; ++x)
                        size_of(x, y, count);
                    draws[size_t(y)] = count.draws;
                }
            },
            nullptr, kPlanWork * w);
    uint32_t state = dRandState();
    for (int32_t y = 0; y < h; ++y) {
        row_state[size_t(y)] = state;
        state = dRandAdvance(state, draws[size_t(y)]);
    }
    const auto band = [&](int slot, int b0, int b1) {
        BandWatch band_watch{watch, slot};
        int64_t* band_sizes = sizes[size_t(slot)].data();
        for (int b = b0; b < b1 && band_watch.go_on(0); ++b) {
            const int32_t first = b * kBandRows, end = std::min(h, first + kBandRows);
            plan_rows(w, first, end, row_state.data(), size_of, band_sizes);
            focus_band(dst, src, first, end, band_sizes, box_of, band_watch);
        }
    };
    using Band = decltype(band);
    dBandProgress bands(progress, kBandRows, h);
    // A band's work at the least: the planning and a table box of each pixel.
    const int64_t band_work = int64_t(kBandRows) * w * (kPlanWork + kTableBoxWork);
    const bool done = dRunRowBands(
        band_count,
        [](void* context, int slot, int b0, int b1) {
            (*static_cast<const Band*>(context))(slot, b0, b1);
        },
        const_cast<void*>(static_cast<const void*>(&band)), progress.active() ? &bands : nullptr,
        band_work, threads);
    dSrand(state);
    if (!done || watch.cancelled()) return src->set_error(dErrCancelled);
    progress.finish();
    return dOk;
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
    const auto size_of = [&](int32_t x, int32_t y, auto& rand) -> int64_t {
        const int64_t beyond = dRadialDistance(x, y, centre) - innerRadius;
        if (beyond <= 1) return 0;
        return jittered(std::min(capped(__int128(beyond) * largest / reach), largest), jitter,
                        rand);
    };
    const auto box_of = [&](int32_t x, int32_t y, int64_t size) {
        const int64_t half = (size - 1) >> 1;
        BoxExtent box{half, half, half, half};
        if (size % 2 == 0) {
            ++(x < centre.x ? box.right : box.left);
            ++(y < centre.y ? box.down : box.up);
        }
        return box;
    };
    return focus_rows(dst, src, jitter != 0, size_of, box_of);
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
    const auto size_of = [&](int32_t x, int32_t y, auto& rand) -> int64_t {
        const int64_t excess = dSquaredDistance(x, y, centre) - inner;
        if (excess <= 0) return 0;
        return jittered(capped(__int128(strength) * excess * 8 / spread) + 1, jitter, rand);
    };
    const auto box_of = [](int32_t, int32_t, int64_t size) {
        BoxExtent box;
        box.left = box.up = (size - 1) >> 1;
        box.right = box.down = size - box.left - 1;
        return box;
    };
    return focus_rows(dst, src, jitter != 0, size_of, box_of);
}

dDirectImage* dCenterFocusImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                                int strength, int jitter) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dCenterFocusImage(dst, src, centre, innerRadius, strength, jitter);
    });
}
