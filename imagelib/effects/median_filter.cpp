#include "effects/median_filter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/model/avx2_clones.h"
#include "core/model/heap_block.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/color_space.h"
#include "effects/luminance_median3x3.h"

namespace {

uint8_t luminance(uint32_t p) {
    return uint8_t(
        (dColTabYR[(p >> 16) & 0xFF] + dColTabYG[(p >> 8) & 0xFF] + dColTabYB[p & 0xFF] + 8192) >>
        14);
}

uint32_t with_alpha_of(uint32_t color, uint32_t alpha_source) {
    return (color & 0x00FFFFFFu) | (alpha_source & 0xFF000000u);
}

// Keeps the median when its colour lies within the band, else the source pixel.
struct DefreckleBand {
    dStainBand band;

    uint32_t operator()(uint32_t median, uint32_t source) const {
        return dInStainBand(median, band) ? median : source;
    }
};

struct KeepMedian {
    uint32_t operator()(uint32_t median, uint32_t) const { return median; }
};

int check_images(const dDirectImage* dst, const dDirectImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    return dOk;
}

// Counts of one channel's values in a sliding window, with the last median found and the
// number of values below it. Neighbouring windows have close medians, so finding the next
// one walks a few levels from the last instead of searching all 256.
class ChannelHistogram {
  public:
    void clear() {
        std::memset(counts_, 0, sizeof counts_);
        median_ = 0, below_ = 0;
    }
    void add(unsigned v) {
        ++counts_[v];
        below_ += v < median_;
    }
    void remove(unsigned v) {
        --counts_[v];
        below_ -= v < median_;
    }
    /// The value at index k of the window's values sorted ascending.
    unsigned select(unsigned k) {
        while (below_ > k)
            below_ -= counts_[--median_];
        while (below_ + counts_[median_] <= k)
            below_ += counts_[median_++];
        return median_;
    }

  private:
    unsigned counts_[256];
    unsigned median_ = 0;
    unsigned below_ = 0;
};

// Thirty-two byte lanes: the per-channel medians of eight pixels at once. The functions that
// work on them are built for AVX2 as well, where the processor has it.
using Lanes = uint8_t __attribute__((vector_size(32)));
#define QUOR_LANES_HOT QUOR_AVX2_CLONES

// Exchanges a and b when b is the smaller, in every lane.
template <class T> inline void order(T& a, T& b) {
    const T lo = a < b ? a : b, hi = a < b ? b : a;
    a = lo, b = hi;
}

// A comparator of which only one output is read later takes only the minimum (Use 1) or the
// maximum (Use 2) and leaves the other place as it was.
template <int Use, class T> inline void exchange(T& a, T& b) {
    if constexpr (Use == 3) {
        order(a, b);
    } else if constexpr (Use == 1) {
        a = a < b ? a : b;
    } else {
        static_assert(Use == 2);
        b = a < b ? b : a;
    }
}

// The comparators of a sorting network for n inputs, pruned to those that decide outputs
// first .. last: Batcher's odd-even merge sort over the next power of two, whose padding
// places never move (they would hold the largest values) and so are left out. Inputs that
// come in sorted runs of sorted_runs places (a power of two) skip the merges that make them. use[c]
// tells which of a comparator's outputs are read later (1 the minimum, 2 the maximum, 3 both).
struct Comparators {
    static constexpr int kMaxInputs = 49;
    // Batcher's network of 64 inputs has 543 comparators.
    static constexpr int kMaxComparators = 543;

    uint8_t a[kMaxComparators] = {};
    uint8_t b[kMaxComparators] = {};
    uint8_t use[kMaxComparators] = {};
    int count = 0;

    constexpr void add(int i, int j) { a[count] = uint8_t(i), b[count] = uint8_t(j), ++count; }
};

constexpr Comparators selection_network(int n, int first, int last, int sorted_runs = 1) {
    Comparators net;
    int size = 1;
    while (size < n)
        size <<= 1;
    for (int p = sorted_runs; p < size; p <<= 1)
        for (int q = p; q >= 1; q >>= 1)
            for (int j = q % p; j + q < size; j += 2 * q)
                for (int i = 0; i < std::min(q, size - j - q); ++i)
                    if ((i + j) / (2 * p) == (i + j + q) / (2 * p) && i + j + q < n)
                        net.add(i + j, i + j + q);
    // Walking back from the outputs keeps only the comparators that can reach them.
    // The kept ones gather at the end, behind the place being read.
    uint64_t needed = 0;
    for (int k = first; k <= last; ++k)
        needed |= uint64_t(1) << k;
    int kept = net.count;
    for (int c = net.count - 1; c >= 0; --c) {
        const uint64_t a = uint64_t(1) << net.a[c], b = uint64_t(1) << net.b[c];
        if (!(needed & (a | b))) continue;
        --kept;
        net.use[kept] = uint8_t((needed & a ? 1 : 0) | (needed & b ? 2 : 0));
        needed |= a | b;
        net.a[kept] = net.a[c], net.b[kept] = net.b[c];
    }
    for (int c = kept; c < net.count; ++c)
        net.a[c - kept] = net.a[c], net.b[c - kept] = net.b[c], net.use[c - kept] = net.use[c];
    net.count -= kept;
    return net;
}

constexpr Comparators selection_network(int n, int k) {
    return selection_network(n, k, k);
}

// The networks written out at compile time, so that the inputs stay in registers instead of
// being indexed in memory: the medians of 9 and of 25 (3 x 3 and 5 x 5 windows); for two
// 5 x 5 windows one above the other, a sort of the four values each column shares and
// ranks 7 to 12 of the 20 shared values, given as five sorted columns; and a sort of 5. Each
// window has 5 values of its own; at least 7 of the 12 values below its median and 7 of the
// 12 above are shared ones, so the 7 smallest and the 7 largest shared values lie on either
// side of it, and its median is the 6th smallest of the shared ranks 7 .. 12 and its own 5.
template <int N> constexpr Comparators kMedianNetwork = selection_network(N, N / 2);
constexpr Comparators kSort4 = selection_network(4, 0, 3);
constexpr Comparators kShared20 = selection_network(20, 7, 12, 4);
constexpr Comparators kSort5 = selection_network(5, 0, 4);
// The same for two 3 x 3 windows: they share 6 values, 2 in each column; the median of each
// is the 4th smallest of the shared ranks 1 .. 4 and its own 3.
constexpr Comparators kShared6 = selection_network(6, 1, 4, 2);
constexpr Comparators kSort3 = selection_network(3, 0, 2);

// Inlined always: a network called from a function built for AVX2 is otherwise built once,
// for the baseline, and runs every comparator as two halves through memory.
template <const Comparators& Net, size_t... C>
__attribute__((always_inline)) inline void run_network(Lanes* v, std::index_sequence<C...>) {
    (exchange<Net.use[C]>(v[Net.a[C]], v[Net.b[C]]), ...);
}
template <const Comparators& Net> __attribute__((always_inline)) inline void run_network(Lanes* v) {
    run_network<Net>(v, std::make_index_sequence<Net.count>());
}

QUOR_LANES_HOT void median_network_9(Lanes* v) {
    run_network<kMedianNetwork<9>>(v);
}
QUOR_LANES_HOT void median_network_25(Lanes* v) {
    run_network<kMedianNetwork<25>>(v);
}

// ranks[r][x] = the r-th smallest of the four rows' pixels x, per channel, for x in 0 .. W - 1
// (W >= 8).
QUOR_LANES_HOT void sort_columns4(const uint32_t* const rows[4], uint32_t* const ranks[4], int W) {
    for (int x = 0;; x += 8) {
        x = std::min(x, W - 8); // the last block overlaps the one before
        Lanes v[4];
        for (int r = 0; r < 4; ++r)
            std::memcpy(&v[r], rows[r] + x, sizeof(Lanes));
        run_network<kSort4>(v);
        for (int r = 0; r < 4; ++r)
            std::memcpy(ranks[r] + x, &v[r], sizeof(Lanes));
        if (x == W - 8) return;
    }
}

// The medians of two 5 x 5 windows, one above the other: shared holds the 20 values of
// their four common rows as five sorted columns of four, top and bottom the 5 of each one's
// own row.
__attribute__((always_inline)) inline void median_pair_25(Lanes* shared, const Lanes* top,
                                                          const Lanes* bottom, Lanes& top_median,
                                                          Lanes& bottom_median) {
    run_network<kShared20>(shared);
    // With a[1..6] the shared ranks 7 .. 12 and b[0..4] the own values sorted, the 6th
    // smallest of the eleven is the least of a[6] and of max(a[i], b[5 - i]) for i = 1 .. 5.
    const Lanes* a = shared + 6;
    const auto own_median = [a](const Lanes* own, Lanes& m) {
        Lanes b[5];
        std::memcpy(b, own, sizeof b);
        run_network<kSort5>(b);
        m = a[6];
        for (int i = 1; i <= 5; ++i) {
            const Lanes pair = a[i] > b[5 - i] ? a[i] : b[5 - i];
            m = pair < m ? pair : m;
        }
    };
    own_median(top, top_median);
    own_median(bottom, bottom_median);
}

// The medians of rows y and y + 1 at pixels 2, 3, ... eight at a time while a block's 5 x 5
// windows lie inside the rows (W >= 12): ranks holds the sorted columns of the four rows
// the windows share, top and bottom the rows y - 2 and y + 3. Returns the first pixel not
// written. The values are read straight into the lanes: halves stored by a caller built
// for the baseline and read back whole would stall every load.
QUOR_LANES_HOT int median_pairs_25(const uint32_t* const ranks[4], const uint32_t* top_row,
                                   const uint32_t* bottom_row, int W, uint32_t* out,
                                   uint32_t* below) {
    int x = 2;
    for (; x + 9 < W; x += 8) {
        Lanes shared[20], top[5], bottom[5];
#pragma GCC unroll 5
        for (int dx = 0; dx < 5; ++dx) {
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r)
                std::memcpy(&shared[4 * dx + r], ranks[r] + (x - 2 + dx), sizeof(Lanes));
            std::memcpy(&top[dx], top_row + (x - 2 + dx), sizeof(Lanes));
            std::memcpy(&bottom[dx], bottom_row + (x - 2 + dx), sizeof(Lanes));
        }
        Lanes a, b;
        median_pair_25(shared, top, bottom, a, b);
        std::memcpy(out + x, &a, sizeof(Lanes));
        std::memcpy(below + x, &b, sizeof(Lanes));
    }
    return x;
}

// The selection network of a window: written out for the medians of 9 and 25, else run from
// its comparator lists.
class SelectionNetwork {
  public:
    static constexpr int kMaxInputs = Comparators::kMaxInputs;

    void build(int n, int k) {
        if (n != n_ || k != k_) net_ = selection_network(n, k);
        n_ = n, k_ = k;
    }

    /// Leaves the selected output of v in v[k].
    void select(Lanes* v) const {
        if (k_ == n_ / 2 && n_ == 9) return median_network_9(v);
        if (k_ == n_ / 2 && n_ == 25) return median_network_25(v);
        run(net_.a, net_.b, net_.count, v);
    }
    int output() const { return k_; }

  private:
    QUOR_LANES_HOT static void run(const uint8_t* a, const uint8_t* b, int count, Lanes* v) {
        for (int c = 0; c < count; ++c)
            order(v[a[c]], v[b[c]]);
    }

    Comparators net_;
    int n_ = 0, k_ = 0;
};

// The median of a w x h window, clipped to the image, by sliding histograms along each row:
// every step adds one column and removes one, so the cost per pixel grows with the window's
// height, not its area.
class SlidingMedian {
  public:
    /// luma: the luminance plane of the source when ranking by luminance (else unused).
    SlidingMedian(const dDirectImage* src, const uint8_t* luma, int w, int h, dMedianType type)
        : src_(src), luma_(luma), by_luminance_(type == dMedianByLuminance), left_((w - 1) / 2),
          right_(w - 1 - (w - 1) / 2), up_((h - 1) / 2), down_(h - 1 - (h - 1) / 2) {}

    /// The medians of row y, each with the alpha of the pixel at its own position. Per
    /// channel, small windows that lie wholly inside the image take a sorting network over
    /// eight pixels at once; the rest slide the histograms.
    template <class Decide> void row(int y, uint32_t* out, Decide decide) {
        const int W = src_->width(), H = src_->height();
        const int n = (left_ + right_ + 1) * (up_ + down_ + 1);
        int x = left_;
        if (!by_luminance_ && n <= SelectionNetwork::kMaxInputs && y - up_ >= 0 && y + down_ < H) {
            network_.build(n, n / 2);
            for (; x + 7 + right_ < W; x += 8)
                network_block(y, x, out);
        }
        finish_row(y, x, out, decide);
    }

    /// row(y) and row(y + 1) at once where both are 5 x 5 per-channel windows inside the
    /// image, which share four rows; false (nothing done) elsewhere.
    template <class Decide> bool row_pair(int y, uint32_t* out, uint32_t* below, Decide decide) {
        const int W = src_->width(), H = src_->height();
        if (by_luminance_ || left_ != 2 || right_ != 2 || up_ != 2 || down_ != 2 || y < 2 ||
            y + 3 >= H)
            return false;
        int x = 2;
        if (W >= 12 && (ranks_ || ranks_.allocate(4 * sizeof(uint32_t) * size_t(W)))) {
            const uint32_t* rows[4];
            uint32_t* ranks[4];
            for (int r = 0; r < 4; ++r) {
                rows[r] = src_->pixels(y - 1 + r);
                ranks[r] = ranks_.as<uint32_t>() + size_t(r) * size_t(W);
            }
            sort_columns4(rows, ranks, W);
            x = median_pairs_25(ranks, src_->pixels(y - 2), src_->pixels(y + 3), W, out, below);
        }
        finish_row(y, x, out, decide);
        finish_row(y + 1, x, below, decide);
        return true;
    }

  private:
    // Row y after the networks wrote pixels left .. x - 1 (none when x is left): those get
    // their alpha and the decision, the rest slide the histograms.
    template <class Decide> void finish_row(int y, int x, uint32_t* out, Decide decide) {
        const uint32_t* in = src_->pixels(y);
        for (int i = left_; i < x; ++i)
            out[i] = decide(with_alpha_of(out[i], in[i]), in[i]);
        int from = 0;
        if (x > left_) {
            slide(y, 0, left_ - 1, out, decide);
            from = x;
        }
        slide(y, from, src_->width() - 1, out, decide);
    }

    // The medians of pixels first .. last of row y by sliding histograms.
    template <class Decide> void slide(int y, int first, int last, uint32_t* out, Decide decide) {
        if (first > last) return;
        const int W = src_->width(), H = src_->height();
        y0_ = std::max(0, y - up_);
        y1_ = std::min(H - 1, y + down_);
        for (auto& h : hist_)
            h.clear();
        for (int x = std::max(0, first - left_); x <= std::min(first + right_, W - 1); ++x)
            column(x, +1);
        const uint32_t* in = src_->pixels(y);
        for (int x = first; x <= last; ++x) {
            if (x > first) {
                if (x - 1 - left_ >= 0) column(x - 1 - left_, -1);
                if (x + right_ < W) column(x + right_, +1);
            }
            const int x0 = std::max(0, x - left_), x1 = std::min(W - 1, x + right_);
            const unsigned k = unsigned((y1_ - y0_ + 1) * (x1 - x0 + 1)) / 2;
            out[x] = decide(with_alpha_of(median(k, x0, x1), in[x]), in[x]);
        }
    }

    // The per-channel medians of pixels x .. x + 7, whose windows lie inside the image.
    void network_block(int y, int x, uint32_t* out) {
        Lanes v[SelectionNetwork::kMaxInputs];
        int i = 0;
        for (int row = y - up_; row <= y + down_; ++row) {
            const uint32_t* p = src_->pixels(row) + (x - left_);
            for (int dx = 0; dx <= left_ + right_; ++dx)
                std::memcpy(&v[i++], p + dx, sizeof(Lanes));
        }
        network_.select(v);
        std::memcpy(out + x, &v[network_.output()], sizeof(Lanes));
    }

    void column(int x, int sign) {
        for (int y = y0_; y <= y1_; ++y) {
            if (by_luminance_) {
                unsigned v = luma_[size_t(y) * size_t(src_->width()) + size_t(x)];
                sign > 0 ? hist_[0].add(v) : hist_[0].remove(v);
                continue;
            }
            uint32_t p = src_->pixels(y)[x];
            for (int c = 0; c < 3; ++c) {
                unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                sign > 0 ? hist_[c].add(v) : hist_[c].remove(v);
            }
        }
    }

    // By luminance the median pixel is the first one, in reading order, that has the median
    // luminance.
    uint32_t median(unsigned k, int x0, int x1) {
        if (!by_luminance_)
            return hist_[0].select(k) << 16 | hist_[1].select(k) << 8 | hist_[2].select(k);
        const auto level = uint8_t(hist_[0].select(k));
        const size_t W = size_t(src_->width());
        for (int y = y0_; y <= y1_; ++y) {
            const uint8_t* run = luma_ + size_t(y) * W + size_t(x0);
            if (const void* hit = std::memchr(run, level, size_t(x1 - x0 + 1)))
                return src_->pixels(y)[x0 + (static_cast<const uint8_t*>(hit) - run)];
        }
        return 0; // unreachable: the histogram counted a pixel of this level
    }

    const dDirectImage* src_;
    const uint8_t* luma_;
    bool by_luminance_;
    int left_, right_, up_, down_;
    int y0_ = 0, y1_ = 0;
    ChannelHistogram hist_[3];
    SelectionNetwork network_;
    dHeapBlock ranks_; // the sorted columns of a pair of rows
};

// The luminance plane of the source, needed only when ranking by luminance.
bool luminance_plane(const dDirectImage* src, dHeapBlock& block) {
    const int W = src->width(), H = src->height();
    if (!block.allocate(size_t(W) * size_t(H))) return false;
    auto* out = block.as<uint8_t>();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            *out++ = luminance(src->pixels(y)[x]);
    return true;
}

// Every band of the row-band loop slides its own histograms over the shared planes.
template <class Decide>
int run_window(dDirectImage* dst, const dDirectImage* src, int w, int h, dMedianType type, int id,
               Decide decide) {
    dHeapBlock luma;
    if (type == dMedianByLuminance && !luminance_plane(src, luma))
        return src->set_error(dErrNoMemory);
    std::atomic<bool> out_of_memory{false};
    dProgress progress(id, src->height() + 1, src->monitor_arg());
    progress.begin();
    const bool done = dParallelRows(
        src->height(),
        [&](int y0, int y1) {
            std::unique_ptr<SlidingMedian> median(
                new (std::nothrow) SlidingMedian(src, luma.as<uint8_t>(), w, h, type));
            if (!median) {
                out_of_memory = true;
                return;
            }
            for (int y = y0; y < y1; ++y) {
                if (y + 1 < y1 && median->row_pair(y, dst->pixels(y), dst->pixels(y + 1), decide))
                    ++y;
                else
                    median->row(y, dst->pixels(y), decide);
            }
        },
        progress.active() ? &progress : nullptr);
    if (!done) return src->set_error(dErrCancelled);
    if (out_of_memory) return src->set_error(dErrNoMemory);
    progress.finish();
    return dOk;
}

// Moves the median of p[0..8] into p[4] by a fixed network of 19 compare-exchange steps.
template <class T> inline void median9(T* p) {
    order(p[1], p[2]), order(p[4], p[5]), order(p[7], p[8]);
    order(p[0], p[1]), order(p[3], p[4]), order(p[6], p[7]);
    order(p[1], p[2]), order(p[4], p[5]), order(p[7], p[8]);
    order(p[0], p[3]), order(p[5], p[8]), order(p[4], p[7]);
    order(p[3], p[6]), order(p[1], p[4]), order(p[2], p[5]);
    order(p[4], p[7]), order(p[4], p[2]), order(p[6], p[4]);
    order(p[4], p[2]);
}

// out[i] = the median of the nine bytes v[0..8][i], a run of lanes at a time.
QUOR_LANES_HOT void median9_bytes(const uint8_t* const v[9], uint8_t* out, int count) {
    int i = 0;
    for (; i + int(sizeof(Lanes)) <= count; i += int(sizeof(Lanes))) {
        // Unrolled so that the nine inputs go straight into registers, not through the stack.
        Lanes p[9];
#pragma GCC unroll 9
        for (int k = 0; k < 9; ++k)
            std::memcpy(&p[k], v[k] + i, sizeof(Lanes));
        median9(p);
        std::memcpy(out + i, &p[4], sizeof(Lanes));
    }
    for (; i < count; ++i) {
        uint8_t p[9];
        for (int k = 0; k < 9; ++k)
            p[k] = v[k][i];
        median9(p);
        out[i] = p[4];
    }
}

// out_a[i] and out_b[i] = the medians of the 3 x 3 windows of rows 0 .. 2 and 1 .. 3 whose
// columns are bytes i, i + 4 and i + 8 of each row, for count bytes (a multiple of 4); the
// alpha bytes (every fourth) are those of the window's centre instead. The two windows share
// rows 1 and 2, put in order per column as they are read: three sorted columns of two, whose
// ranks 1 .. 4 a network finds once for both windows.
QUOR_LANES_HOT void median9_pair_rows(const uint8_t* const rows[4], uint8_t* out_a, uint8_t* out_b,
                                      int count) {
    constexpr int kStep = int(sizeof(Lanes));
    Lanes alpha;
    for (int j = 0; j < kStep; ++j)
        alpha[j] = j % 4 == 3 ? 0xFF : 0;
    // The last block overlaps the one before; the values it writes again are the same.
    for (int i = 0; count >= kStep; i += kStep) {
        i = std::min(i, count - kStep);
        Lanes v[6];
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            std::memcpy(&v[2 * c], rows[1] + i + 4 * c, sizeof(Lanes));
            std::memcpy(&v[2 * c + 1], rows[2] + i + 4 * c, sizeof(Lanes));
            order(v[2 * c], v[2 * c + 1]);
        }
        run_network<kShared6>(v);
        for (int half = 0; half < 2; ++half) {
            const uint8_t* own = rows[half ? 3 : 0] + i;
            Lanes b[3], centre;
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k)
                std::memcpy(&b[k], own + 4 * k, sizeof(Lanes));
            std::memcpy(&centre, rows[1 + half] + i + 4, sizeof(Lanes));
            run_network<kSort3>(b);
            // With v[1..4] the shared ranks 1 .. 4 and b[0..2] the own values sorted, the
            // 4th smallest of the seven is the least of v[4] and max(v[j], b[3 - j]), j = 1 .. 3.
            Lanes m = v[4];
            for (int j = 1; j <= 3; ++j) {
                const Lanes pair = v[j] > b[3 - j] ? v[j] : b[3 - j];
                m = pair < m ? pair : m;
            }
            m = (m & ~alpha) | (centre & alpha);
            std::memcpy((half ? out_b : out_a) + i, &m, sizeof(Lanes));
        }
        if (i + kStep >= count) return;
    }
    // Rows too short for a block.
    for (int i = 0; i < count; ++i)
        for (int half = 0; half < 2; ++half) {
            uint8_t* out = half ? out_b : out_a;
            if (i % 4 == 3) {
                out[i] = rows[1 + half][i + 4];
                continue;
            }
            uint8_t p[9];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    p[3 * r + c] = rows[half + r][i + 4 * c];
            median9(p);
            out[i] = p[4];
        }
}

// Pixel x of the three rows with the column clamped into the image.
void gather9(const uint32_t* const rows[3], int x, int W, uint32_t (&p)[9]) {
    const int xs[3] = {std::max(0, x - 1), x, std::min(W - 1, x + 1)};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p[3 * r + c] = rows[r][xs[c]];
}

const uint8_t* bytes(const uint32_t* p) {
    return reinterpret_cast<const uint8_t*>(p);
}

// The per-channel medians of the first and last pixels of a row, whose windows clamp their
// columns; rows are the window's three rows.
void edge_medians3x3(const uint32_t* const rows[3], int W, uint32_t* out) {
    for (int x : {0, W - 1}) {
        uint32_t p[9];
        gather9(rows, x, W, p);
        const uint8_t* v[9];
        for (int i = 0; i < 9; ++i)
            v[i] = bytes(&p[i]);
        median9_bytes(v, reinterpret_cast<uint8_t*>(&out[x]), 4);
    }
}

template <class Decide>
void median3x3_row(const dDirectImage* src, int y, uint32_t* out, Decide decide) {
    const int W = src->width(), H = src->height();
    const uint32_t* rows[3] = {src->pixels(std::max(0, y - 1)), src->pixels(y),
                               src->pixels(std::min(H - 1, y + 1))};
    const uint32_t* in = rows[1];
    // The first and last columns clamp their neighbours; the columns between read them
    // directly as nine shifted runs of bytes.
    edge_medians3x3(rows, W, out);
    if (W > 2) {
        const uint8_t* v[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                v[3 * r + c] = bytes(rows[r] + c);
        median9_bytes(v, reinterpret_cast<uint8_t*>(out + 1), 4 * (W - 2));
    }
    for (int x = 0; x < W; ++x)
        out[x] = decide(with_alpha_of(out[x], in[x]), in[x]);
}

// The per-channel medians of rows y and y + 1 at once: their windows share those two rows.
// False (nothing done) for images narrower than 3 pixels.
template <class Decide>
bool median3x3_pair(const dDirectImage* src, int y, uint32_t* out, uint32_t* below, Decide decide) {
    const int W = src->width(), H = src->height();
    if (W < 3) return false;
    const uint32_t* rows[4] = {src->pixels(std::max(0, y - 1)), src->pixels(y), src->pixels(y + 1),
                               src->pixels(std::min(H - 1, y + 2))};
    const uint8_t* row_bytes[4];
    for (int r = 0; r < 4; ++r)
        row_bytes[r] = bytes(rows[r]);
    median9_pair_rows(row_bytes, reinterpret_cast<uint8_t*>(out + 1),
                      reinterpret_cast<uint8_t*>(below + 1), 4 * (W - 2));
    for (int r = 0; r < 2; ++r) {
        uint32_t* o = r ? below : out;
        const uint32_t* in = rows[1 + r];
        edge_medians3x3(rows + r, W, o);
        for (int x : {0, W - 1})
            o[x] = with_alpha_of(o[x], in[x]);
        if constexpr (!std::is_same_v<Decide, KeepMedian>)
            for (int x = 0; x < W; ++x)
                o[x] = decide(o[x], in[x]);
    }
    return true;
}

// Per channel, rows go in pairs within a band.
template <class Decide>
int run_3x3(dDirectImage* dst, const dDirectImage* src, dMedianType type, int id, Decide decide) {
    dProgress progress(id, src->height() + 1, src->monitor_arg());
    progress.begin();
    // Keeping every median is the band that holds every colour.
    dStainBand stain{0, 0, 0, 256};
    if constexpr (!std::is_same_v<Decide, KeepMedian>) stain = decide.band;
    auto band = [&](int y0, int y1) {
        if (type == dMedianByLuminance) return dLuminanceMedian3x3Rows(src, y0, y1, dst, stain);
        for (int y = y0; y < y1; ++y) {
            if (y + 1 < y1 && median3x3_pair(src, y, dst->pixels(y), dst->pixels(y + 1), decide))
                ++y;
            else
                median3x3_row(src, y, dst->pixels(y), decide);
        }
    };
    if (!dParallelRows(src->height(), band, progress.active() ? &progress : nullptr))
        return src->set_error(dErrCancelled);

    progress.finish();
    return dOk;
}

} // namespace

int dMedianImage(dDirectImage* dst, const dDirectImage* src, int w, int h, dMedianType type) {
    if (int rc = check_images(dst, src)) return rc;
    if (w < 1 || h < 1) return src->set_error(dErrInvalidArg);
    return run_window(dst, src, w, h, type, dMedianProgressId, KeepMedian{});
}

dDirectImage* dMedianImage(const dDirectImage* src, int w, int h, dMedianType type) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dMedianImage(dst, src, w, h, type); });
}

int dMedian3x3Image(dDirectImage* dst, const dDirectImage* src, dMedianType type) {
    if (int rc = check_images(dst, src)) return rc;
    return run_3x3(dst, src, type, dMedian3x3ProgressId, KeepMedian{});
}

dDirectImage* dMedian3x3Image(const dDirectImage* src, dMedianType type) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dMedian3x3Image(dst, src, type); });
}

int dDefreckleImage(dDirectImage* dst, const dDirectImage* src, int w, int h, const ARGB* color,
                    int tolerance, dMedianType type) {
    if (int rc = check_images(dst, src)) return rc;
    if (w < 1 || h < 1 || !color) return src->set_error(dErrInvalidArg);
    return run_window(dst, src, w, h, type, dDefreckleProgressId,
                      DefreckleBand{{color->r, color->g, color->b, tolerance}});
}

dDirectImage* dDefreckleImage(const dDirectImage* src, int w, int h, const ARGB* color,
                              int tolerance, dMedianType type) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dDefreckleImage(dst, src, w, h, color, tolerance, type);
    });
}

int dDefreckle3x3Image(dDirectImage* dst, const dDirectImage* src, const ARGB* color, int tolerance,
                       dMedianType type) {
    if (int rc = check_images(dst, src)) return rc;
    if (!color) return src->set_error(dErrInvalidArg);
    return run_3x3(dst, src, type, dDefreckle3x3ProgressId,
                   DefreckleBand{{color->r, color->g, color->b, tolerance}});
}

dDirectImage* dDefreckle3x3Image(const dDirectImage* src, const ARGB* color, int tolerance,
                                 dMedianType type) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dDefreckle3x3Image(dst, src, color, tolerance, type);
    });
}
