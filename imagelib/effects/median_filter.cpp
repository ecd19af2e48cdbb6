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

namespace {

uint8_t luminance(uint32_t p) {
    return uint8_t(
        (dColTabYR[(p >> 16) & 0xFF] + dColTabYG[(p >> 8) & 0xFF] + dColTabYB[p & 0xFF] + 8192) >>
        14);
}

uint32_t with_alpha_of(uint32_t color, uint32_t alpha_source) {
    return (color & 0x00FFFFFFu) | (alpha_source & 0xFF000000u);
}

// Eight pixels in 32-bit lanes.
using Records = uint32_t __attribute__((vector_size(32)));
using RecordMask = int32_t __attribute__((vector_size(32)));

// Keeps the median when its colour lies within the tolerance band of the colour, else the
// source pixel.
struct DefreckleBand {
    int r, g, b, tolerance;

    /// The same decision for eight pixels, into median, with the band's ends of
    /// lane_limits.
    __attribute__((always_inline)) void lanes(Records& median, const Records& source,
                                              const int32_t (&limits)[6]) const {
        RecordMask inside = RecordMask{} - 1;
        for (int c = 0; c < 3; ++c) {
            const RecordMask value = RecordMask((median >> (16 - 8 * c)) & 0xFFu);
            inside &= (limits[2 * c] <= value) & (value <= limits[2 * c + 1]);
        }
        median = inside ? median : source;
    }

    /// The band's ends of red, green and blue, limited to -1 .. 256: against bytes they
    /// compare as the ints do.
    void lane_limits(int32_t (&limits)[6]) const {
        const int centre[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            limits[2 * c] = int32_t(std::clamp<int64_t>(int64_t(centre[c]) - tolerance, -1, 256));
            limits[2 * c + 1] =
                int32_t(std::clamp<int64_t>(int64_t(centre[c]) + tolerance, -1, 256));
        }
    }

    uint32_t operator()(uint32_t median, uint32_t source) const {
        auto near = [&](int v, int c) { return c - tolerance <= v && v <= c + tolerance; };
        bool inside = near(int(median >> 16) & 0xFF, r) && near(int(median >> 8) & 0xFF, g) &&
                      near(int(median) & 0xFF, b);
        return inside ? median : source;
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

template <const Comparators& Net, size_t... C>
inline void run_network(Lanes* v, std::index_sequence<C...>) {
    (exchange<Net.use[C]>(v[Net.a[C]], v[Net.b[C]]), ...);
}
template <const Comparators& Net> inline void run_network(Lanes* v) {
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
QUOR_LANES_HOT void median_pair_25(Lanes* shared, const Lanes* top, const Lanes* bottom,
                                   Lanes& top_median, Lanes& bottom_median) {
    run_network<kShared20>(shared);
    // With a[1..6] the shared ranks 7 .. 12 and b[0..4] the own values sorted, the 6th
    // smallest of the eleven is the least of a[6] and of max(a[i], b[5 - i]) for i = 1 .. 5.
    const Lanes* a = shared + 6;
    for (const Lanes* own : {top, bottom}) {
        Lanes b[5];
        std::memcpy(b, own, sizeof b);
        run_network<kSort5>(b);
        Lanes m = a[6];
        for (int i = 1; i <= 5; ++i) {
            const Lanes pair = a[i] > b[5 - i] ? a[i] : b[5 - i];
            m = pair < m ? pair : m;
        }
        (own == top ? top_median : bottom_median) = m;
    }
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
            for (; x + 9 < W; x += 8)
                network_pair(y, x, out, below);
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

    // The medians of pixels x .. x + 7 of rows y and y + 1 (5 x 5 windows inside the image).
    void network_pair(int y, int x, uint32_t* out, uint32_t* below) {
        Lanes shared[20], top[5], bottom[5];
        const size_t W = size_t(src_->width());
        for (int dx = 0; dx < 5; ++dx)
            for (int r = 0; r < 4; ++r)
                std::memcpy(&shared[4 * dx + r], ranks_.as<uint32_t>() + r * W + (x - 2 + dx),
                            sizeof(Lanes));
        auto load = [&](int row, Lanes* v) {
            const uint32_t* p = src_->pixels(row) + (x - 2);
            for (int dx = 0; dx < 5; ++dx)
                std::memcpy(&v[dx], p + dx, sizeof(Lanes));
        };
        load(y - 2, top);
        load(y + 3, bottom);
        Lanes a, b;
        median_pair_25(shared, top, bottom, a, b);
        std::memcpy(out + x, &a, sizeof(Lanes));
        std::memcpy(below + x, &b, sizeof(Lanes));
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

struct Record {
    int luma;
    uint32_t pixel;
};

// The fixed selection of the luminance median of nine: equal luminances are never
// exchanged, which fixes the pixel taken when several share the median luminance.
uint32_t luminance_median9(const Record (&r)[9]) {
    auto order = [](Record& a, Record& b) {
        if (b.luma < a.luma) std::swap(a, b);
    };
    Record A = r[0], B = r[1], C = r[2], D = r[3], E = r[4], F = r[5];
    order(A, D), order(B, E), order(C, F), order(A, B), order(A, C), order(E, F), order(D, F);
    A = r[6];
    order(A, B), order(C, D), order(A, C), order(A, E), order(D, E), order(B, E);
    A = r[7];
    order(A, B), order(C, D), order(A, C), order(B, D);
    const Record& lo = C.luma < B.luma ? C : B;
    const Record& hi = C.luma < B.luma ? B : C;
    if (lo.luma >= std::min(hi.luma, r[8].luma)) return lo.pixel;
    return hi.luma < r[8].luma ? hi.pixel : r[8].pixel;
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

// Keys of the luminance median, sixteen windows at once: each 16-bit lane holds a pixel's
// luminance in its high byte above the pixel's place in its window (0 .. 8, reading order),
// so that the place travels with the luminance through the selection and names the pixel
// taken. Only the high byte is compared, so equal luminances never exchange, as in the
// scalar selection.
using Keys = uint16_t __attribute__((vector_size(32)));

// Exchanges where b's luminance is smaller than a's: b < a's luminance byte with a place
// of 0 exactly when it is.
__attribute__((always_inline)) inline void order_by_luma(Keys& a, Keys& b) {
    const Keys top = a & 0xFF00;
    const auto keep = (b > top ? b : top) == b;
    const Keys lo = keep ? a : b, hi = keep ? b : a;
    a = lo, b = hi;
}

// luminance_median9 over sixteen windows at once, r[0..8] in reading order: the key taken.
// Inlined, so that it is built for AVX2 within the row's clone.
__attribute__((always_inline)) inline void luminance_median9_lanes(const Keys (&r)[9],
                                                                   Keys& median) {
    Keys A = r[0], B = r[1], C = r[2], D = r[3], E = r[4], F = r[5];
    order_by_luma(A, D), order_by_luma(B, E), order_by_luma(C, F), order_by_luma(A, B);
    order_by_luma(A, C), order_by_luma(E, F), order_by_luma(D, F);
    A = r[6];
    order_by_luma(A, B), order_by_luma(C, D), order_by_luma(A, C), order_by_luma(A, E);
    order_by_luma(D, E), order_by_luma(B, E);
    A = r[7];
    order_by_luma(A, B), order_by_luma(C, D), order_by_luma(A, C), order_by_luma(B, D);
    const Keys b_l = B >> 8, c_l = C >> 8, last_l = r[8] >> 8;
    const auto c_lower = c_l < b_l;
    const Keys lo = c_lower ? C : B, hi = c_lower ? B : C;
    const Keys lo_l = c_lower ? c_l : b_l, hi_l = c_lower ? b_l : c_l;
    const Keys least = hi_l < last_l ? hi_l : last_l;
    median = lo_l >= least ? lo : (hi_l < last_l ? hi : r[8]);
}

// The luminance of every pixel of a row, shifted into the high byte of a key, with the
// weights of dColTabYR, dColTabYG and dColTabYB (i x weight); bit 7 of the key is set
// where the pixel's colour lies within the band of limits (DefreckleBand::lane_limits).
template <class T, class Mask>
__attribute__((always_inline)) inline void make_luma_key(T& p, const int32_t (&limits)[6]) {
    Mask inside = Mask{} - 1;
    for (int c = 0; c < 3; ++c) {
        const Mask value = Mask((p >> (16 - 8 * c)) & 0xFF);
        inside &= Mask(limits[2 * c] <= value) & Mask(value <= limits[2 * c + 1]);
    }
    p = ((4899 * ((p >> 16) & 0xFF) + 9617 * ((p >> 8) & 0xFF) + 1868 * (p & 0xFF) + 8192) >> 14)
            << 8 |
        (T(inside) & 0x80);
}

QUOR_LANES_HOT void luma_keys(const uint32_t* in, uint16_t* out, int W,
                              const int32_t (&limits)[6]) {
    constexpr int kStep = int(sizeof(Records) / sizeof(uint32_t));
    int x = 0;
    for (; x + kStep <= W; x += kStep) {
        Records p;
        std::memcpy(&p, in + x, sizeof p);
        make_luma_key<Records, RecordMask>(p, limits);
        using Halves = uint16_t __attribute__((vector_size(16)));
        const Halves keys = __builtin_convertvector(p, Halves);
        std::memcpy(out + x, &keys, sizeof keys);
    }
    for (; x < W; ++x) {
        uint32_t p = in[x];
        make_luma_key<uint32_t, int32_t>(p, limits);
        out[x] = uint16_t(p);
    }
}

// Pixels x0 .. x1 - 1 of a row by the scalar selection, their columns clamped.
template <class Decide>
void luminance_pixels(const uint32_t* const rows[3], int W, int x0, int x1, uint32_t* out,
                      Decide decide) {
    const uint32_t* in = rows[1];
    for (int x = x0; x < x1; ++x) {
        const int xs[3] = {std::max(0, x - 1), x, std::min(W - 1, x + 1)};
        Record window[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                window[3 * r + c] = {luminance(rows[r][xs[c]]), rows[r][xs[c]]};
        out[x] = decide(with_alpha_of(luminance_median9(window), in[x]), in[x]);
    }
}

// One row of the luminance median from the keys and pixels of its three rows: the columns
// between the first and the last sixteen at a time (the last block overlaps the one before
// and writes the same values again), the edge columns and narrow rows one at a time.
QUOR_LANES_HOT void luminance_row(const uint16_t* const keys[3], const uint32_t* const rows[3],
                                  int W, uint32_t* out, const DefreckleBand& decide) {
    constexpr int kStep = int(sizeof(Keys) / sizeof(uint16_t));
    constexpr int kHalf = int(sizeof(Records) / sizeof(uint32_t));
    if (W < kStep + 2) return luminance_pixels(rows, W, 0, W, out, decide);
    luminance_pixels(rows, W, 0, 1, out, decide);
    int32_t limits[6];
    decide.lane_limits(limits);
    for (int x = 1;; x += kStep) {
        x = std::min(x, W - 1 - kStep);
        // Loaded into registers whole: halves stored to memory and read back as one stall.
        Keys r[9], anywhere = {};
#pragma GCC unroll 9
        for (int i = 0; i < 9; ++i) {
            Keys k;
            std::memcpy(&k, keys[i / 3] + x - 1 + i % 3, sizeof k);
            anywhere |= k;
            r[i] = k | uint16_t(i);
        }
        // A median is one of its window's pixels: where no pixel of these windows lies in
        // the band, no median does, and every pixel stays as it is.
        uint64_t flags[4];
        std::memcpy(flags, &anywhere, sizeof flags);
        if (!((flags[0] | flags[1] | flags[2] | flags[3]) & 0x0080008000800080ull)) {
            std::memcpy(out + x, rows[1] + x, sizeof(uint32_t) * kStep);
            if (x == W - 1 - kStep) break;
            continue;
        }
        Keys median;
        luminance_median9_lanes(r, median);
        // Each half's pixels: the window's pixel at the place taken, the centre's alpha.
        for (int half = 0; half < 2; ++half) {
            const int at = x + half * kHalf;
            using Places = uint16_t __attribute__((vector_size(16)));
            Places places;
            std::memcpy(&places, reinterpret_cast<const uint16_t*>(&median) + half * kHalf,
                        sizeof places);
            const Records place = __builtin_convertvector(places & 0xF, Records);
            Records colour = {}, source;
#pragma GCC unroll 9
            for (int i = 0; i < 9; ++i) {
                Records pixels;
                std::memcpy(&pixels, rows[i / 3] + at - 1 + i % 3, sizeof pixels);
                colour = place == uint32_t(i) ? pixels : colour;
            }
            std::memcpy(&source, rows[1] + at, sizeof source);
            colour = (colour & 0x00FFFFFFu) | (source & 0xFF000000u);
            decide.lanes(colour, source, limits);
            std::memcpy(out + at, &colour, sizeof colour);
        }
        if (x == W - 1 - kStep) break;
    }
    luminance_pixels(rows, W, W - 1, W, out, decide);
}

// Rows [y0, y1) of the luminance median: each source row's keys are made once, in a ring
// of the three rows a window reads; without memory for the ring, the pixels are taken one
// at a time.
template <class Decide>
void luminance_rows(const dDirectImage* src, int y0, int y1, dDirectImage* dst, Decide decide) {
    const int W = src->width(), H = src->height();
    const auto rows_of = [&](int y, const uint32_t*(&rows)[3]) {
        rows[0] = src->pixels(std::max(0, y - 1));
        rows[1] = src->pixels(y);
        rows[2] = src->pixels(std::min(H - 1, y + 1));
    };
    dHeapBlock ring;
    if (!ring.allocate(3 * sizeof(uint16_t) * size_t(W))) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* rows[3];
            rows_of(y, rows);
            luminance_pixels(rows, W, 0, W, dst->pixels(y), decide);
        }
        return;
    }
    // Keeping every median is the band that holds every byte.
    DefreckleBand band;
    if constexpr (std::is_same_v<Decide, KeepMedian>)
        band = {0, 0, 0, 256};
    else
        band = decide;
    // Slot y % 3 holds the keys of source row y (clamped rows are read from their own).
    const auto slot = [&](int y) { return ring.as<uint16_t>() + size_t(y % 3) * size_t(W); };
    int32_t limits[6];
    band.lane_limits(limits);
    const auto make = [&](int y) { luma_keys(src->pixels(y), slot(y), W, limits); };
    make(std::max(0, y0 - 1));
    make(y0);
    for (int y = y0; y < y1; ++y) {
        if (y + 1 < H) make(y + 1);
        const uint16_t* keys[3] = {slot(std::max(0, y - 1)), slot(y), slot(std::min(H - 1, y + 1))};
        const uint32_t* rows[3];
        rows_of(y, rows);
        luminance_row(keys, rows, W, dst->pixels(y), band);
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
    auto band = [&](int y0, int y1) {
        if (type == dMedianByLuminance) return luminance_rows(src, y0, y1, dst, decide);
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
                      DefreckleBand{color->r, color->g, color->b, tolerance});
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
                   DefreckleBand{color->r, color->g, color->b, tolerance});
}

dDirectImage* dDefreckle3x3Image(const dDirectImage* src, const ARGB* color, int tolerance,
                                 dMedianType type) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dDefreckle3x3Image(dst, src, color, tolerance, type);
    });
}
