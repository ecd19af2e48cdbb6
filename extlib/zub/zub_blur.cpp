// Blurs: box passes, motion along a line, and the unsharp-mask sharpen that subtracts a
// Gaussian blur.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zub/zub_box_row.h"
#include "zub/zub_command.h"
#include "zub/zub_effects.h"
#include "zub/zub_hot.h"
#include "zub/zub_planes.h"

namespace zub {
namespace {

// A pixel's four floats or doubles (A, R, G, B).
using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Ints4 = int32_t __attribute__((vector_size(16)));

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxRepeat = 16;
// The sharpen blurs each band's rows itself up to this half width (the band's rows and
// this many more each side); wider, it blurs a float copy of the whole picture.
constexpr int kMaxStreamedHalf = 32;

/// Averages the four-float pixels of Rows rows over a window of 2 x radius + 1 with the
/// ends repeated. line receives each row padded by radius + 1 repeated pixels each side.
/// The four channels of a pixel go together; the rows' running sums are their own, taken
/// in turn a pixel at a time, so that each waits less on its own additions.
template <int Rows>
__attribute__((always_inline)) inline void box_rows(float* const* rows, int n, int radius,
                                                    std::vector<float>& line) {
    const int pad = radius + 1;
    const std::size_t padded = (std::size_t(n) + 2 * std::size_t(pad)) * 4;
    line.resize(padded * Rows);
    const float* p[Rows]; // p[r][k * 4 + ch] is pixel k of row r
    for (int r = 0; r < Rows; ++r) {
        float* to = line.data() + std::size_t(r) * padded;
        for (int k = -pad; k < 0; ++k)
            std::memcpy(to + std::size_t(k + pad) * 4, rows[r], 4 * sizeof(float));
        std::memcpy(to + std::size_t(pad) * 4, rows[r], std::size_t(n) * 4 * sizeof(float));
        for (int k = n; k < n + pad; ++k)
            std::memcpy(to + std::size_t(k + pad) * 4, rows[r] + std::size_t(n - 1) * 4,
                        4 * sizeof(float));
        p[r] = to + std::size_t(pad) * 4;
    }
    // The sums take each pixel's floats in double precision.
    const double scale = 1.0 / (2.0 * radius + 1.0);
    Doubles4 sum[Rows] = {};
    Floats4 in, out;
    for (int r = 0; r < Rows; ++r)
        for (int k = -radius; k <= radius; ++k) {
            std::memcpy(&in, p[r] + std::ptrdiff_t(k) * 4, sizeof in);
            sum[r] += __builtin_convertvector(in, Doubles4);
        }
    for (int k = 0; k < n; ++k)
        for (int r = 0; r < Rows; ++r) {
            const Floats4 mean = __builtin_convertvector(sum[r] * scale, Floats4);
            std::memcpy(rows[r] + std::size_t(k) * 4, &mean, sizeof mean);
            std::memcpy(&in, p[r] + std::ptrdiff_t(k + radius + 1) * 4, sizeof in);
            std::memcpy(&out, p[r] + std::ptrdiff_t(k - radius) * 4, sizeof out);
            sum[r] +=
                __builtin_convertvector(in, Doubles4) - __builtin_convertvector(out, Doubles4);
        }
}

/// box_rows of one row.
ZUB_HOT void box_row(float* row, int n, int radius, std::vector<float>& line) {
    box_rows<1>(&row, n, radius, line);
}

/// box_rows of two rows together.
ZUB_HOT void box_row_pair(float* first, float* second, int n, int radius,
                          std::vector<float>& line) {
    float* const rows[2] = {first, second};
    box_rows<2>(rows, n, radius, line);
}

/// One row of a column pass: dst = the running column sums times scale, then the sums
/// take the row entering and drop the row leaving, count floats (a multiple of 4), four
/// at once.
ZUB_HOT void column_step(float* dst, const float* enter, const float* leave, double* line,
                         int count, double scale) {
    for (int k = 0; k < count; k += 4) {
        Doubles4 sums;
        std::memcpy(&sums, line + k, sizeof sums);
        const Floats4 mean = __builtin_convertvector(sums * scale, Floats4);
        std::memcpy(dst + k, &mean, sizeof mean);
        Floats4 in, out;
        std::memcpy(&in, enter + k, sizeof in);
        std::memcpy(&out, leave + k, sizeof out);
        sums += __builtin_convertvector(in - out, Doubles4);
        std::memcpy(line + k, &sums, sizeof sums);
    }
}

// Columns of floats one thread runs down the image at a time in the column pass.
constexpr int kColumnGroup = 64;

/// One box pass: every row across, then down the columns with running column sums, both
/// over row bands (the column pass in groups of columns, each column's sums its own, so
/// every split gives the same bytes). out is scratch of the image's size. One progress
/// step per row of each half. False when the caller stopped it.
bool box_pass(FloatImage& image, FloatImage& out, int rx, int ry, Progress& progress) {
    const int w = image.width, h = image.height;
    const auto across = [&](int y0, int y1) {
        std::vector<float> line;
        for (int y = y0; y < y1; ++y)
            if (rx > 0) box_row(image.at(0, y), w, rx, line);
    };
    if (!for_row_bands(h, across, &progress, w)) return false;
    const int floats = w * 4;
    const auto row = [&](int y) { return image.at(0, std::clamp(y, 0, h - 1)); };
    const double scale = 1.0 / (2.0 * ry + 1.0);
    const auto down = [&](int g0, int g1) {
        const int k0 = g0 * kColumnGroup, k1 = std::min(floats, g1 * kColumnGroup);
        std::vector<double> line(std::size_t(k1 - k0), 0.0);
        for (int y = -ry; y <= ry; ++y)
            for (int k = k0; k < k1; ++k)
                line[k - k0] += row(y)[k];
        for (int y = 0; y < h; ++y) {
            float* dst = out.at(0, y);
            const float *enter = row(y + ry + 1), *leave = row(y - ry);
            for (int k = k0; k < k1; ++k) {
                dst[k] = float(line[k - k0] * scale);
                line[k - k0] += enter[k] - leave[k];
            }
        }
    };
    const int groups = (floats + kColumnGroup - 1) / kColumnGroup;
    if (!for_row_bands(groups, down, &progress, (long long)h * kColumnGroup / 4, h)) return false;
    std::swap(image.data, out.data);
    return true;
}

/// alpha / 255.0f for every alpha byte: the premultiplying scale of load_float.
struct AlphaScales {
    float of[256];
    AlphaScales() {
        for (int a = 0; a < 256; ++a)
            of[a] = a / 255.0f;
    }
};
const AlphaScales alpha_scales;

/// The blurs' samples: a pixel's four floats at a float offset, read either from a float
/// image or straight from the source bytes, premultiplied as load_float would (the same
/// arithmetic, so the same floats) without a float copy of the picture.
struct MotionSource {
    const Job* job;      // four bytes a pixel, so a pixel's float offset is its byte offset
    const float* floats; // when not null, read in place of the source bytes

    Floats4 read(std::size_t at) const {
        Floats4 v;
        if (floats) {
            std::memcpy(&v, floats + at, sizeof v);
            return v;
        }
        uint8_t p[4];
        job->src_argb(0, at, p);
        const float scale = alpha_scales.of[p[kA]];
        // The bytes spread to lanes by shifts: converted one by one they cost more.
        uint32_t word;
        std::memcpy(&word, p, 4);
        const Ints4 in = ((Ints4{} + int32_t(word)) >> Ints4{0, 8, 16, 24}) & 0xFF;
        v = __builtin_convertvector(in, Floats4);
        Floats4 factor = {scale, scale, scale, scale};
        factor[kA] = 1.0f;
        return v * factor;
    }
};

// A streamed blur's blocks: rows of about this many bytes of floats go down each pass at a
// time, what a core's own cache holds: the column sums then read rows the pass across has
// just left there. Larger blocks kept each thread waiting on memory, so that more threads
// gained little.
constexpr long long kBlockBytes = 2LL << 20;
constexpr int kMinBlockRows = 4;
constexpr int kMaxBlockRows = 256;
// Column groups of an item down a block: about four items a thread, each at least 2 KiB
// along each row, which the memory reads ahead (a single group's 256 bytes a row down the
// block ran slower). Items no shorter than the threads need: with items of 2 KiB on two
// threads, each core read the rows the other had made in short pieces, and the pair took
// twice one thread's CPU.
constexpr int kMinItemGroups = 8;
constexpr int kItemsPerThread = 4;
// The last pass turns the floats of this many groups of a row into bytes at a time.
constexpr int kStoreGroups = 8;

// Blocks more than the streamed blur's rings need, so that the passes before a block held
// up can run ahead of it. Beside a busy loop on every core, eight threads ran 1.3-1.8 times
// as fast as one with two spare blocks, 1.9-2.3 with three, hardly more with four; three
// cost about 0.4 of a 4000 x 3000 picture's bytes, and less of a wider one, whose blocks
// are shorter.
constexpr int kSpareBlocks = 3;

/// The box passes of a blur streamed down the picture a block of rows at a time, so that
/// no float copy of the picture is held: each pass keeps its rows after the pass across in
/// a ring of the rows its next blocks down read, and its running column sums; a pass's
/// block of results goes straight into the next pass's ring, the last pass's into the
/// destination bytes. The arithmetic and its order are box_pass's (each row across its own
/// sum, each column's sums run from the top), so the bytes are the same. The blocks of
/// every pass are the steps of one thread loop (run_steps): starting and ending a loop
/// for each cost more than the work on a busy machine. A block across waits only for the
/// block that made its rows and the blocks down that last read the ring slots it writes;
/// an item down (a strip of columns) waits only for the rows it reads to go across, for
/// the same strip of the block above (its column sums) and for the same strip of the
/// blocks that last read the slots it writes. A thread the machine holds back in an item
/// then stalls its own strip, and the other strips and passes run on into the rings'
/// spare blocks meanwhile.
class StreamedBlur {
  public:
    StreamedBlur(const Job& job, int rx, int ry, int passes)
        : job_(job), w_(job.width), h_(job.height), rx_(rx), ry_(ry),
          floats_(std::size_t(job.width) * 4),
          block_(int(std::clamp(kBlockBytes / (16LL * job.width), (long long)kMinBlockRows,
                                (long long)kMaxBlockRows))),
          capacity_(
              int(std::min<long long>(2LL * ry + (2LL + kSpareBlocks) * block_ + 2, job.height))),
          passes_(std::size_t(passes)), item_groups_(item_groups(groups())) {}

    /// The rows of the ring of every pass together.
    long long ring_rows() const { return (long long)capacity_ * (long long)passes_.size(); }

    /// Runs every pass into the destination; false when the caller stopped it. Throws
    /// std::bad_alloc without memory for the rings.
    bool run() {
        const std::size_t ring_floats = std::size_t(capacity_) * floats_;
        KeptPlane rings(ring_floats * passes_.size());
        for (std::size_t p = 0; p < passes_.size(); ++p) {
            passes_[p].ring = rings.data() + p * ring_floats;
            passes_[p].columns.assign(floats_, 0.0);
        }
        const int last = int(passes_.size()) - 1;
        while (passes_[std::size_t(last)].produced < h_)
            produce(last);
        const auto item = [&](int step, int i) {
            const Block& block = blocks_[std::size_t(step)];
            if (block.down)
                down(block, i * item_groups_, std::min(groups(), (i + 1) * item_groups_));
            else
                across(block, block.y0 + 2 * i);
        };
        // An item is two rows across, or groups of columns down a block: a row's work or more.
        return for_steps(steps_.data(), int(steps_.size()), item, job_.progress, w_);
    }

  private:
    struct Pass {
        float* ring = nullptr;       // capacity_ rows, in the rings' plane
        std::vector<double> columns; // the running sum of every float of a row
        int entered = 0;             // rows [0, entered) go across into the ring
        int produced = 0;            // rows [0, produced) of the result come out
        std::vector<int> across;     // the step of each block across, in order
        std::vector<int> down;       // the step of each block down
    };
    /// A step: rows [y0, y1) of pass p across into its ring, or its results down.
    struct Block {
        int pass;
        bool down;
        int y0, y1;
    };

    int groups() const { return (int(floats_) + kColumnGroup - 1) / kColumnGroup; }

    /// The items down a block: runs of item_groups_ column groups.
    int strips() const { return (groups() + item_groups_ - 1) / item_groups_; }

    /// The column groups of an item down a block, of `groups` a row: kItemsPerThread items
    /// a thread, at least kMinItemGroups groups each.
    static int item_groups(int groups) {
        const int items = kItemsPerThread * thread_count();
        return std::max(kMinItemGroups, (groups + items - 1) / items);
    }

    /// Pass p's row j after the pass across, j clamped to the picture as box_pass's reads.
    float* ring_row(int p, int j) {
        j = std::clamp(j, 0, h_ - 1);
        return passes_[std::size_t(p)].ring + std::size_t(j % capacity_) * floats_;
    }

    Pass& pass_of(int p) { return passes_[std::size_t(p)]; }

    /// The last block down of pass p to read its row j, which the ring slot of row
    /// j + capacity_ held before (-1: none, j < 0): the block of the row that takes j out of
    /// its column sums. It is planned before any block writes that slot, since a ring holds
    /// two blocks and the rows both column kernels reach besides.
    int last_reader(int p, int j) const {
        if (j < 0) return -1;
        return passes_[std::size_t(p)].down[std::size_t(std::min(j + ry_, h_ - 1) / block_)];
    }

    /// Plans the next block of pass p's rows across: the source's (premultiplied) for the
    /// first pass, else the block the pass before makes.
    void enter(int p) {
        const int y0 = pass_of(p).entered;
        if (p > 0) produce(p - 1);
        const int y1 = p > 0 ? pass_of(p - 1).produced : std::min(h_, y0 + block_);
        const std::size_t k = std::size_t(y0 / block_);
        LoopStep step;
        step.items = (y1 - y0 + 1) / 2;
        // In place on the rows the pass before made (whose strips waited for the slots to
        // be read); the first pass, over slots once the blocks down that read them have.
        step.after[0] = p > 0 ? pass_of(p - 1).down[k] : last_reader(p, y1 - 1 - capacity_);
        // One block after another, so that a block's end means all those above it are done.
        step.after[1] = k > 0 ? pass_of(p).across[k - 1] : -1;
        pass_of(p).across.push_back(push({p, false, y0, y1}, step));
        pass_of(p).entered = y1;
    }

    /// Plans the next block of pass p's results from the running column sums, after the
    /// rows they read went across.
    void produce(int p) {
        const int y0 = pass_of(p).produced, y1 = std::min(h_, y0 + block_);
        const int reads = std::min(y1 + ry_, h_ - 1);
        while (pass_of(p).entered <= reads)
            enter(p);
        const Pass& pass = pass_of(p);
        const std::size_t k = std::size_t(y0 / block_);
        LoopStep step;
        step.items = strips();
        step.after[0] = pass.across[std::size_t(reads / block_)];
        // Each strip carries on its own column sums, and for all but the last pass writes
        // the next pass's ring slots once that pass's same strip read them.
        step.along[0] = k > 0 ? pass.down[k - 1] : -1;
        if (p + 1 < int(passes_.size())) step.along[1] = last_reader(p + 1, y1 - 1 - capacity_);
        pass_of(p).down.push_back(push({p, true, y0, y1}, step));
        pass_of(p).produced = y1;
    }

    /// Appends a block and its step (units: the block's rows); returns the step's index.
    int push(const Block& block, LoopStep step) {
        step.units = block.y1 - block.y0;
        blocks_.push_back(block);
        steps_.push_back(step);
        return int(steps_.size()) - 1;
    }

    /// Rows y and y + 1 (y alone when y + 1 leaves the block) of pass p: the source's
    /// pixels premultiplied for the first pass, then averaged across in the ring.
    void across(const Block& block, int y) {
        // Each thread keeps its padded rows for the rows it takes.
        thread_local std::vector<float> line;
        const bool pair = y + 1 < block.y1;
        float* row = ring_row(block.pass, y);
        float* next = pair ? ring_row(block.pass, y + 1) : nullptr;
        if (block.pass == 0) {
            load_premultiplied(job_, job_.offset(0, y), w_, row);
            if (pair) load_premultiplied(job_, job_.offset(0, y + 1), w_, next);
        }
        if (rx_ == 0) return;
        if (pair)
            box_row_pair(row, next, w_, rx_, line);
        else
            box_row(row, w_, rx_, line);
    }

    /// Asks for the floats [k0, k1) of the rows column step y reads (and, but for the last
    /// pass, writes) while the step before it runs: they were mostly written by other
    /// threads, in other cores' caches, and each row's run is 64 KiB from the last, a stride
    /// the processor does not fetch ahead on its own. Without it the column steps cost 2.7
    /// times as much processor time on eight threads as on one; with it the blur on eight
    /// threads took a fifth less.
    void prefetch_step(int p, int y, int k0, int k1, bool last) {
        const float *enter = ring_row(p, y + ry_ + 1), *leave = ring_row(p, y - ry_);
        float* out = last ? nullptr : ring_row(p + 1, y);
        // A cache line holds 16 floats.
        for (int k = k0; k < k1; k += 16) {
            __builtin_prefetch(enter + k);
            __builtin_prefetch(leave + k);
            if (out) __builtin_prefetch(out + k, 1);
        }
    }

    /// Column groups [g0, g1) of a block of pass p's results from the running column sums:
    /// into the next pass's ring, or the destination's bytes for the last pass. The groups
    /// go along each row together, so that a row's ring slots are found once for all of them.
    void down(const Block& block, int g0, int g1) {
        const int p = block.pass, y0 = block.y0, y1 = block.y1;
        const bool last = p + 1 == int(passes_.size());
        const double scale = 1.0 / (2.0 * ry_ + 1.0);
        const int k0 = g0 * kColumnGroup, k1 = std::min(int(floats_), g1 * kColumnGroup);
        double* line = passes_[std::size_t(p)].columns.data();
        if (y0 == 0)
            for (int y = -ry_; y <= ry_; ++y) {
                const float* row = ring_row(p, y);
                for (int k = k0; k < k1; ++k)
                    line[k] += row[k];
            }
        // The last pass's floats of the groups, then bytes.
        float pixels[kStoreGroups * kColumnGroup];
        for (int y = y0; y < y1; ++y) {
            const float *enter = ring_row(p, y + ry_ + 1), *leave = ring_row(p, y - ry_);
            if (y + 1 < y1) prefetch_step(p, y + 1, k0, k1, last);
            if (!last) {
                column_step(ring_row(p + 1, y) + k0, enter + k0, leave + k0, line + k0, k1 - k0,
                            scale);
                continue;
            }
            for (int k = k0; k < k1; k += kStoreGroups * kColumnGroup) {
                const int count = std::min(k1 - k, kStoreGroups * kColumnGroup);
                column_step(pixels, enter + k, leave + k, line + k, count, scale);
                store_premultiplied(pixels, count / 4, job_, std::size_t(y) * floats_ + k);
            }
        }
    }

    const Job& job_;
    const int w_, h_, rx_, ry_;
    const std::size_t floats_;
    const int block_;
    const int capacity_;
    std::vector<Pass> passes_;
    std::vector<Block> blocks_;
    std::vector<LoopStep> steps_; // each block's step: its items and what they wait for
    const int item_groups_;       // the column groups of an item down a block
};

/// A length given in image widths, in pixels, limited to what the image can show.
int width_fraction_to_pixels(double fraction, const Job& job) {
    const double limit = std::max(job.width, job.height);
    return int(std::lround(std::min(fraction * job.width, limit)));
}

/// The half width of the Gaussian of deviation sigma over an image of w x h.
int gaussian_half(double sigma, int w, int h) {
    return std::min(int(std::ceil(3.0 * sigma)), std::max(w, h));
}

/// The weights of the Gaussian at distances 0 .. half, summing to one over both sides.
std::vector<float> gaussian_weights(double sigma, int half) {
    std::vector<float> weights(std::size_t(half) + 1);
    double total = 0;
    for (int k = 0; k <= half; ++k) {
        weights[k] = float(std::exp(-k * k / (2.0 * sigma * sigma)));
        total += k == 0 ? weights[k] : 2.0 * weights[k];
    }
    for (float& wk : weights)
        wk = float(wk / total);
    return weights;
}

/// A separable Gaussian of deviation sigma over the colour floats, edges repeated.
void gaussian(FloatImage& image, double sigma) {
    const int w = image.width, h = image.height;
    const int half = gaussian_half(sigma, w, h);
    const std::vector<float> weights = gaussian_weights(sigma, half);
    // Only the colour floats of `across` are written and read.
    FloatImage across = make_float(w, h);
    const long long taps = 2LL * half + 1;
    for_row_bands(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const float* in = image.at(0, y);
                float* out = across.at(0, y);
                for (int x = 0; x < w; ++x)
                    for (int ch = kR; ch <= kB; ++ch) {
                        float sum = 0;
                        for (int j = -half; j <= half; ++j)
                            sum += weights[std::abs(j)] * in[std::clamp(x + j, 0, w - 1) * 4 + ch];
                        out[x * 4 + ch] = sum;
                    }
            }
        },
        nullptr, w * taps);
    // Down the columns a row at a time, so that every read runs along a row.
    const std::size_t floats = std::size_t(w) * 4;
    for_row_bands(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                float* out = image.at(0, y);
                for (std::size_t k = 0; k < floats; ++k)
                    if (k % 4 != kA) out[k] = 0;
                for (int j = -half; j <= half; ++j) {
                    const float* in = across.at(0, std::clamp(y + j, 0, h - 1));
                    const float wj = weights[std::abs(j)];
                    for (std::size_t k = 0; k < floats; ++k)
                        if (k % 4 != kA) out[k] += wj * in[k];
                }
            }
        },
        nullptr, w * taps);
}

} // namespace

// Horizontal radius, vertical radius (both in image widths), kind (0 box, 1 triangle,
// 2 near-Gaussian: one, two or three box passes), repeat count: blurs every channel, the
// colours premultiplied by alpha.
int blur_filter(const Command& c, const Job& job) {
    if (!in_range(c.f[0], 0.0, 100.0) || !in_range(c.f[1], 0.0, 100.0) || !in_range(c.i[0], 0, 2) ||
        !in_range(c.i[1], 1, kMaxRepeat))
        return ZUB_ERROR_COMMAND;
    const int rx = width_fraction_to_pixels(c.f[0], job);
    const int ry = width_fraction_to_pixels(c.f[1], job);
    const int passes = (c.i[0] + 1) * c.i[1];
    if (!job.progress->begin(2LL * passes * job.height)) return ZUB_ERROR_CANCELLED;
    // Streamed unless the rings would hold more rows than the two float pictures of the
    // passes over the whole picture (a radius near the picture's size, many passes).
    StreamedBlur streamed(job, rx, ry, passes);
    if (streamed.ring_rows() <= 2LL * job.height)
        return streamed.run() ? ZUB_OK : ZUB_ERROR_CANCELLED;
    FloatImage image = load_float(job, true);
    FloatImage scratch = make_float(image.width, image.height);
    for (int pass = 0; pass < passes; ++pass)
        if (!box_pass(image, scratch, rx, ry, *job.progress)) return ZUB_ERROR_CANCELLED;
    store_float(image, job, true);
    return ZUB_OK;
}

/// The motion blur's line in the axes it runs along: the major axis is the one the line
/// covers more of, and a pixel's samples lie one major step apart at major offsets first
/// .. last from it, rising slope minor pixels per major step (|slope| <= 1). A pixel
/// (major k, minor q) is the float at k * major_step + q * minor_step.
struct MotionLine {
    int major_size = 0, minor_size = 0;
    std::size_t major_step = 0, minor_step = 0;
    double slope = 0;
    int first = 0, last = 0;

    int samples() const { return last - first + 1; }
};

MotionLine motion_line(const Job& job, double length, double angle, bool centred) {
    const double ux = std::cos(angle), uy = -std::sin(angle);
    const bool along_x = std::fabs(ux) >= std::fabs(uy);
    const double major = along_x ? ux : uy, minor = along_x ? uy : ux;
    MotionLine line;
    line.major_size = along_x ? job.width : job.height;
    line.minor_size = along_x ? job.height : job.width;
    line.major_step = along_x ? 4 : std::size_t(job.width) * 4;
    line.minor_step = along_x ? std::size_t(job.width) * 4 : 4;
    line.slope = minor / major;
    const int n = int(std::lround(length * std::fabs(major))) + 1;
    // The trailing line lies behind the pixel, against the direction.
    line.first = centred ? -((n - 1) / 2) : (major > 0 ? -(n - 1) : 0);
    line.last = line.first + n - 1;
    return line;
}

namespace {

/// Where the motion blur's pixels go: a float image for a further repeat, or the
/// destination bytes, divided by alpha as store_float would.
struct MotionSink {
    const Job* job;
    float* floats; // when not null, written in place of the destination bytes

    void write(std::size_t at, Floats4 value) const {
        if (floats) {
            std::memcpy(floats + at, &value, sizeof value);
            return;
        }
        // store_pixel's arithmetic: each channel times 255 / alpha (alpha times one), then
        // rounded and clamped as to_byte does.
        const float alpha = value[kA];
        const double scale = alpha > 1e-3f ? 255.0 / alpha : 0.0;
        Doubles4 factor = {scale, scale, scale, scale};
        factor[kA] = 1.0;
        Doubles4 v = __builtin_convertvector(value, Doubles4) * factor;
        v = v > 0.0 ? v : Doubles4{};
        v = v >= 255.0 ? Doubles4{} + 255.0 : v;
        const Ints4 rounded = __builtin_convertvector(v + 0.5, Ints4);
        uint8_t out[4];
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = uint8_t(rounded[ch]);
        job->put_argb(at, out);
    }
};

/// Entries i0 + 1 .. i1 of the running sums along line r of the family minor = r + slope x
/// major: entry i + 1 holds the sum of the samples at majors first .. first + i, each read
/// between the two whole minors around the line (majors clamped to the image, minors
/// clamped in the read), the four doubles at so_far the sum before them and after. Entry j
/// lies at (j & mask) x 4 doubles.
ZUB_HOT void line_sums_part(const MotionSource& image, const MotionLine& m, int r, int i0, int i1,
                            double* so_far, double* sums, std::size_t mask) {
    Doubles4 total;
    std::memcpy(&total, so_far, sizeof total);
    for (int i = i0; i < i1; ++i) {
        const int k = m.first + i;
        const double at = std::clamp(r + m.slope * k, 0.0, double(m.minor_size - 1));
        const int q0 = int(at), q1 = std::min(q0 + 1, m.minor_size - 1);
        const double f = at - q0;
        const std::size_t base = std::size_t(std::clamp(k, 0, m.major_size - 1)) * m.major_step;
        const Floats4 a = image.read(base + std::size_t(q0) * m.minor_step);
        const Floats4 b = image.read(base + std::size_t(q1) * m.minor_step);
        // The difference in floats, then the rest in doubles, as the channels one by one.
        const Doubles4 step = __builtin_convertvector(b - a, Doubles4) * f;
        total += __builtin_convertvector(a, Doubles4) + step;
        std::memcpy(sums + ((std::size_t(i) + 1) & mask) * 4, &total, sizeof total);
    }
    std::memcpy(so_far, &total, sizeof total);
}

/// Every running sum along line r (line_sums_part from the start): sums has room for
/// (major size + samples) x 4 doubles.
void line_sums(const MotionSource& image, const MotionLine& m, int r, double* sums) {
    double total[4] = {};
    std::memcpy(sums, total, sizeof total);
    line_sums_part(image, m, r, 0, m.major_size + m.last - m.first, total, sums, ~std::size_t(0));
}

/// The numerator of a pixel's mean: lines r (sums l0 .. l1) and r + 1 (h0 .. h1) mixed by
/// the pixel's distance f from line r; entry j of the sums at (j & mask) x 4 doubles.
inline void mixed_sums(const double* low, const double* high, int k, int n, double f,
                       Doubles4& sums, std::size_t mask = ~std::size_t(0)) {
    const std::size_t at0 = (std::size_t(k) & mask) * 4, at1 = (std::size_t(k + n) & mask) * 4;
    Doubles4 l0, l1, h0, h1;
    std::memcpy(&l0, low + at0, sizeof l0);
    std::memcpy(&l1, low + at1, sizeof l1);
    std::memcpy(&h0, high + at0, sizeof h0);
    std::memcpy(&h1, high + at1, sizeof h1);
    sums = (1.0 - f) * (l1 - l0) + f * (h1 - h0);
}

// How far a colour's mean must lie from a rounding point (a half) for the bytes of an
// opaque window to be taken without the division: float() moves the mean by at most
// 2^-17 at 255, and the product by 1 / n differs from the quotient by a few 2^-53 of it.
constexpr double kRoundingMargin = 1.0 / 16384;

/// The bytes of an opaque window's pixel (alpha sums of exactly 255 x n on both lines)
/// without dividing: the mean's float lies within 2^-17 of the product, so where the
/// product lies farther than the margin from a half, both round to the same byte, and the
/// alpha comes out 255 and the scale 1 as store_pixel's do. False (nothing written) when
/// the window is not opaque or a colour lies near a half.
inline bool opaque_bytes(const Doubles4& sums, double opaque_sum, double inverse_n,
                         uint8_t out[4]) {
    if (sums[kA] != opaque_sum) return false;
    // half >= 0 truncates to its floor; a half below 0 leaves a part below 0, near.
    const Doubles4 half = sums * inverse_n + 0.5;
    const Ints4 whole = __builtin_convertvector(half, Ints4);
    const Doubles4 part = half - __builtin_convertvector(whole, Doubles4);
    auto near = (part < kRoundingMargin) | (part > 1.0 - kRoundingMargin);
    near[kA] = 0;
    Ints4 bytes = whole > 0 ? whole : Ints4{};
    bytes = bytes < 255 ? bytes : Ints4{} + 255;
    bytes[kA] = 255;
    // Packed in a register: bytes stored one by one and read as a word stall the store.
    const uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24;
    std::memcpy(out, &word, 4);
    return !(near[0] | near[1] | near[2] | near[3]);
}

/// Writes the pixels of majors [k0, k1) whose line lies in [r, r + 1): each mixes the
/// averages of lines r (sums `low`) and r + 1 (`high`, entries as mixed_sums finds them)
/// over its window by its distance from line r.
ZUB_HOT void write_between(const MotionLine& m, int r, int k0, int k1, const double* low,
                           const double* high, std::size_t mask, const MotionSink& out) {
    const int n = m.samples();
    const double opaque_sum = 255.0 * n, inverse_n = 1.0 / n;
    for (int k = k0; k < k1; ++k) {
        const double shift = m.slope * k;
        const int guess = int(std::ceil(r + shift));
        for (int q = std::max(guess - 1, 0); q <= std::min(guess + 1, m.minor_size - 1); ++q) {
            const double place = q - shift;
            if (std::floor(place) != r) continue;
            const double f = place - r;
            Doubles4 sums;
            mixed_sums(low, high, k, n, f, sums, mask);
            const std::size_t at = std::size_t(k) * m.major_step + std::size_t(q) * m.minor_step;
            uint8_t bytes[4];
            if (!out.floats && opaque_bytes(sums, opaque_sum, inverse_n, bytes)) {
                out.job->put_argb(at, bytes);
                continue;
            }
            out.write(at, __builtin_convertvector(sums / double(n), Floats4));
        }
    }
}

// The majors a band of lines goes along at a time: every line of the band makes its sums
// of a tile, then the band writes the tile's pixels, so that the rows the lines cross and
// the sums stay in a core's cache from one line to the next (whole lines at once reread
// each row's cache lines a whole line later, past the cache on large pictures).
constexpr int kMotionTile = 128;
// Lines that go along together: each group makes the sums of the line after it again.
constexpr int kMotionGroupLines = 16;

/// One repeat of the motion blur over the lines r0 .. r0 + lines - 1 from image into out.
/// Every pixel is written once, by the line just below it; a band of lines makes the sums
/// of each of its lines and of the one after it, each line's in order from its start, a
/// tile of majors at a time. False when the caller stopped it.
bool motion_repeat(const MotionSource& image, const MotionSink& out, const MotionLine& m, int r0,
                   int lines, const Job& job) {
    const int n = m.samples();
    // A line's sums for a tile's pixels reach n entries past the tile: a ring of them.
    std::size_t ring = 1;
    while (ring < std::size_t(kMotionTile) + std::size_t(n) + 1)
        ring <<= 1;
    const auto lines_tiled = [&](int b0, int b1) {
        // Lines b0 .. b1: the group's and the one after it.
        const int count = b1 - b0 + 1;
        std::vector<double> sums(std::size_t(count) * ring * 4, 0.0);
        std::vector<double> totals(std::size_t(count) * 4, 0.0);
        const auto line = [&](int c) { return sums.data() + std::size_t(c) * ring * 4; };
        int made = 0; // the samples of every line summed so far
        for (int k0 = 0; k0 < m.major_size; k0 += kMotionTile) {
            const int k1 = std::min(m.major_size, k0 + kMotionTile);
            const int upto = k1 + n - 1;
            for (int c = 0; c < count; ++c)
                line_sums_part(image, m, r0 + b0 + c, made, upto, &totals[std::size_t(c) * 4],
                               line(c), ring - 1);
            made = upto;
            for (int b = b0; b < b1; ++b)
                write_between(m, r0 + b, k0, k1, line(b - b0), line(b - b0 + 1), ring - 1, out);
        }
    };
    const auto band = [&](int b0, int b1) {
        for (int g = b0; g < b1; g += kMotionGroupLines)
            lines_tiled(g, std::min(b1, g + kMotionGroupLines));
    };
    return for_row_bands(lines, band, job.progress, 2LL * (m.major_size + m.samples()), job.height);
}

// The motion blur along a line that is an axis to within rounding (the palette's
// directions 0, 90, 180 and 270 come out with slopes of 1e-16): every line's samples are
// then the premultiplied pixels of one whole row (in the line's axes) to within 255 x the
// largest slope x distance each, and the pixel mixes one line to within as much. A pixel
// whose window on its row is opaque has the mean colour S / n of integer sums S to within
// the bound below, plus half a float step; S / n lies at least 1 / 2n from a rounding point
// unless it is a tie, so the bytes are round(S / n), alpha 255, as store_pixel's arithmetic
// gives them. Other pixels (translucent windows, ties) take the exact path of their line.

// The box rows divide in floats: 2S + n (below 2^24) times 1 / 2n is off the quotient by
// at most 2^-15 (quotients below 256); a quotient off a tie lies at least 1 / 2n from a
// whole number, so with 2n below 2^12 every quotient within 2^-13 of one is a tie or
// near enough to take the exact path.
constexpr int kMaxBoxSamples = 2047;
constexpr float kNearWhole = 0x1p-13f;

/// How far one repeat's mean can lie from the row's box mean S / n, and whether that is
/// less than the 1 / 2n that a mean off a tie lies from a rounding point.
bool box_rows_decide(const MotionLine& m) {
    const int n = m.samples();
    const double reach = double(m.major_size) + n;
    // Samples off their row by 255 x slope x distance; float differences of premultiplied
    // bytes rounded by 2^-17 each; running sums below 255 x reach rounded each step; the
    // mean's float by 2^-17.
    const double bound = 255.0 * std::fabs(m.slope) * reach + 0x1p-17 +
                         255.0 * reach * reach * 0x1p-53 + 0x1p-17 + 1e-12;
    return n <= kMaxBoxSamples && bound < 0.25 / n;
}

/// The exact sums of the lines a band's misses need, each made once.
class ExactLines {
  public:
    ExactLines(const MotionSource& image, const MotionLine& m)
        : image_(image), m_(m), size_((std::size_t(m.major_size) + std::size_t(m.samples())) * 4) {}

    const double* sums(int r) {
        Slot& slot = slots_[std::size_t((r % 3 + 3) % 3)];
        if (slot.line != r || slot.sums.empty()) {
            slot.sums.resize(size_);
            line_sums(image_, m_, r, slot.sums.data());
            slot.line = r;
        }
        return slot.sums.data();
    }

  private:
    struct Slot {
        int line = 0;
        std::vector<double> sums;
    };
    const MotionSource& image_;
    const MotionLine& m_;
    const std::size_t size_;
    Slot slots_[3];
};

/// Pixel (k, q) as motion_repeat writes it: mixed from the lines around it by the exact
/// arithmetic.
void exact_pixel(const MotionLine& m, int k, int q, ExactLines& lines, const MotionSink& out) {
    const int n = m.samples();
    const double place = q - m.slope * k;
    const int r = int(std::floor(place));
    const double f = place - r;
    Doubles4 sums;
    const double* low = lines.sums(r);
    const double* high = lines.sums(r + 1);
    mixed_sums(low, high, k, n, f, sums);
    const std::size_t at = std::size_t(k) * m.major_step + std::size_t(q) * m.minor_step;
    uint8_t bytes[4];
    if (opaque_bytes(sums, 255.0 * n, 1.0 / n, bytes))
        out.job->put_argb(at, bytes);
    else
        out.write(at, __builtin_convertvector(sums / double(n), Floats4));
}

using Ints8 = int32_t __attribute__((vector_size(32)));
using Floats8 = float __attribute__((vector_size(32)));

/// Row q's pixels whose window is opaque and off a tie, from the box sums of the row's
/// bytes (prefix holds (major size + samples + 1) x 4 ints: the running sums of the row's
/// pixels from the first sample's, edges repeated); the others' majors go to misses.
ZUB_HOT void motion_box_row(const Job& the_job, const MotionLine& the_line, int q, int32_t* prefix,
                            int* misses, int& missed) {
    // Copies the stores cannot alias, so that their fields stay in registers.
    const Job job = the_job;
    const MotionLine m = the_line;
    const int n = m.samples(), last_major = m.major_size - 1;
    const std::size_t row = std::size_t(q) * m.minor_step;
    Ints4 total = {};
    std::memcpy(prefix, &total, sizeof total);
    const auto add = [&](int j, int k) {
        uint8_t p[4];
        job.src_argb(0, row + std::size_t(k) * m.major_step, p);
        uint32_t word;
        std::memcpy(&word, p, 4);
        total += ((Ints4{} + int32_t(word)) >> Ints4{0, 8, 16, 24}) & 0xFF;
        std::memcpy(prefix + (std::size_t(j) + 1) * 4, &total, sizeof total);
    };
    // Sample j is pixel first + j, edges repeated: before, inside and after the row.
    const int count = m.major_size + n;
    const int inside0 = std::clamp(-m.first, 0, count),
              inside1 = std::clamp(m.major_size - m.first, 0, count);
    for (int j = 0; j < inside0; ++j)
        add(j, 0);
    for (int j = inside0; j < inside1; ++j)
        add(j, m.first + j);
    for (int j = inside1; j < count; ++j)
        add(j, last_major);
    // Two pixels a vector: each lane's byte, or 256 where the pixel must take the exact
    // path (alpha below 255 somewhere in the window, a colour near a tie).
    Ints8 alpha_lane = {}, opaque = {};
    alpha_lane[kA] = alpha_lane[4 + kA] = -1;
    opaque[kA] = opaque[4 + kA] = 255 * n;
    const float inverse = 1.0f / float(2 * n);
    for (int k = 0; k < m.major_size; k += 2) {
        // The window of pixel k holds the samples k .. k + n - 1 of the prefix's row.
        Ints8 low, high;
        std::memcpy(&low, prefix + std::size_t(k) * 4, sizeof low);
        std::memcpy(&high, prefix + (std::size_t(k) + std::size_t(n)) * 4, sizeof high);
        const Ints8 s = high - low;
        const Floats8 quotient = __builtin_convertvector(2 * s + n, Floats8) * inverse;
        const Ints8 whole = __builtin_convertvector(quotient, Ints8);
        const Floats8 part = quotient - __builtin_convertvector(whole, Floats8);
        const Ints8 near = (part < kNearWhole) | (part > 1.0f - kNearWhole);
        Ints8 bad = (alpha_lane & (s != opaque)) | (~alpha_lane & near);
        // Each pixel's four bytes shifted into place and OR-ed across its four lanes, the
        // same for its bad lanes: lanes 0 and 4 hold the two pixels' words and verdicts.
        Ints8 word = (alpha_lane ? Ints8{} + 255 : whole) << Ints8{0, 8, 16, 24, 0, 8, 16, 24};
        word |= __builtin_shufflevector(word, word, 1, 0, 3, 2, 5, 4, 7, 6);
        word |= __builtin_shufflevector(word, word, 2, 3, 0, 1, 6, 7, 4, 5);
        bad |= __builtin_shufflevector(bad, bad, 1, 0, 3, 2, 5, 4, 7, 6);
        bad |= __builtin_shufflevector(bad, bad, 2, 3, 0, 1, 6, 7, 4, 5);
        for (int i = 0; i < 2 && k + i < m.major_size; ++i) {
            if (bad[4 * i]) {
                misses[missed++] = k + i;
                continue;
            }
            const uint32_t packed = uint32_t(word[4 * i]);
            uint8_t bytes[4];
            std::memcpy(bytes, &packed, 4);
            job.put_argb(row + std::size_t(k + i) * m.major_step, bytes);
        }
    }
}

/// One repeat from the source bytes into the destination's down the columns, a strip of
/// columns at a time (box_rows_decide, a line along the columns); false when the caller
/// stopped it.
bool motion_box_columns(const MotionLine& m, const Job& job, const BoxColumnMeans& means) {
    const MotionSource source{&job, nullptr};
    const MotionSink destination{&job, nullptr};
    const int strips = (m.minor_size + BoxColumnMeans::kStrip - 1) / BoxColumnMeans::kStrip;
    const std::size_t stride = m.major_step;
    const auto band = [&](int s0, int s1) {
        ExactLines lines(source, m);
        std::vector<std::pair<int, int>> misses;
        for (int s = s0; s < s1; ++s) {
            const int x0 = s * BoxColumnMeans::kStrip;
            const int count = std::min(BoxColumnMeans::kStrip, m.minor_size - x0);
            misses.clear();
            means.strip(job.src[0] + std::size_t(x0) * 4, job.dst + std::size_t(x0) * 4, stride,
                        count, misses);
            // Column by column, so that each column's exact lines are made once.
            std::sort(misses.begin(), misses.end());
            for (const auto& [x, y] : misses)
                exact_pixel(m, y, x0 + x, lines, destination);
        }
    };
    const long long strip_pixels =
        (static_cast<long long>(m.major_size) + m.samples()) * BoxColumnMeans::kStrip;
    return for_row_bands(strips, band, job.progress, strip_pixels, job.height);
}

/// One repeat from the source bytes into the destination's by rows (box_rows_decide).
bool motion_box_rows(const MotionLine& m, const Job& job) {
    // A line along the columns, short enough for 16-bit sums, runs down strips of them.
    if (m.minor_step == 4 && m.samples() <= BoxRowMeans::kMaxSamples) {
        const BoxColumnMeans means(m.major_size, m.samples(), m.first, job.alpha_byte());
        if (means.usable()) return motion_box_columns(m, job, means);
    }
    const MotionSource source{&job, nullptr};
    const MotionSink destination{&job, nullptr};
    // A line along the pixels of a row, short enough for 16-bit sums, runs on more lanes.
    const bool along_rows = m.major_step == 4 && m.samples() <= BoxRowMeans::kMaxSamples;
    const auto band = [&](int q0, int q1) {
        BoxRowMeans means(along_rows ? m.major_size : 0, m.samples(), m.first, job.alpha_byte());
        const bool on_lanes = along_rows && means.usable();
        // Room for the prefix sums and the lanes a last odd pixel reads beyond them.
        std::vector<int32_t> prefix(
            on_lanes ? 0 : (std::size_t(m.major_size) + std::size_t(m.samples()) + 3) * 4);
        std::vector<int> misses(std::size_t(m.major_size));
        ExactLines lines(source, m);
        for (int q = q0; q < q1; ++q) {
            int missed = 0;
            const std::size_t row = std::size_t(q) * m.minor_step;
            if (on_lanes)
                missed = means.row(job.src[0] + row, job.dst + row, misses.data());
            else
                motion_box_row(job, m, q, prefix.data(), misses.data(), missed);
            for (int i = 0; i < missed; ++i)
                exact_pixel(m, misses[std::size_t(i)], q, lines, destination);
        }
    };
    return for_row_bands(m.minor_size, band, job.progress, m.major_size + m.samples(), job.height);
}

} // namespace

// Length (in image widths), angle (degrees counter-clockwise from the right), kind (0 the
// line centred on the pixel, 1 the line trailing behind it), repeat count: averages one
// sample a pixel along the axis the line runs along more, as running sums along parallel
// lines through whole rows (or columns), so the cost does not grow with the length. The
// first repeat reads the source bytes and the last writes the destination's, so one
// repeat holds no float copy of the picture and more hold one or two.
int blur_motion(const Command& c, const Job& job) {
    if (!in_range(c.f[0], 0.0, 100.0) || !in_range(std::fabs(c.f[1]), 0.0, 1e6) ||
        !in_range(c.i[0], 0, 1) || !in_range(c.i[1], 1, kMaxRepeat))
        return ZUB_ERROR_COMMAND;
    const double length = std::min(c.f[0] * job.width, std::hypot(job.width, job.height));
    const MotionLine m = motion_line(job, length, c.f[1] * kPi / 180.0, c.i[0] == 0);
    const int repeats = c.i[1];
    if (!job.progress->begin(static_cast<long long>(repeats) * job.height))
        return ZUB_ERROR_CANCELLED;
    if (m.samples() == 1) {
        // One sample is the pixel itself: the source stays (through the float arithmetic
        // of the other lengths), the progress still runs.
        for (int repeat = 0; repeat < repeats; ++repeat)
            if (!for_row_bands(
                    job.height, [](int, int) {}, job.progress, 0))
                return ZUB_ERROR_CANCELLED;
        store_float(load_float(job, true), job, true);
        return ZUB_OK;
    }
    // The lines that hold a pixel: minor - slope x major over the image, one more each side.
    const double reach = m.slope * (m.major_size - 1);
    const int r0 = int(std::floor(-std::max(reach, 0.0))) - 1;
    const int r1 = int(std::floor(m.minor_size - 1 - std::min(reach, 0.0))) + 1;
    const int lines = r1 - r0;
    const MotionSource source{&job, nullptr};
    const MotionSink destination{&job, nullptr};
    if (repeats == 1 && box_rows_decide(m))
        return motion_box_rows(m, job) ? ZUB_OK : ZUB_ERROR_CANCELLED;
    if (repeats == 1)
        return motion_repeat(source, destination, m, r0, lines, job) ? ZUB_OK : ZUB_ERROR_CANCELLED;
    FloatImage image = make_float(job.width, job.height);
    if (!motion_repeat(source, MotionSink{nullptr, image.data.data()}, m, r0, lines, job))
        return ZUB_ERROR_CANCELLED;
    FloatImage out = repeats > 2 ? make_float(job.width, job.height) : FloatImage{};
    for (int repeat = 1; repeat + 1 < repeats; ++repeat) {
        if (!motion_repeat(MotionSource{nullptr, image.data.data()},
                           MotionSink{nullptr, out.data.data()}, m, r0, lines, job))
            return ZUB_ERROR_CANCELLED;
        std::swap(image, out);
    }
    return motion_repeat(MotionSource{nullptr, image.data.data()}, destination, m, r0, lines, job)
               ? ZUB_OK
               : ZUB_ERROR_CANCELLED;
}

// Amount, radius (Gaussian deviation in pixels), threshold (of 255), opacity: each colour
// byte moves away from its blurred value by amount times the difference, where the
// difference reaches the threshold; the result is mixed over the source by the opacity.
// Alpha is kept.
int sharpen(const Command& c, const Job& job) {
    const double amount = c.f[0], radius = c.f[1], threshold = c.f[2] * 255.0, opacity = c.f[3];
    if (!in_range(amount, 0.0, 100.0) || !in_range(radius, 0.0, 100.0) ||
        !in_range(c.f[2], 0.0, 1.0) || !in_range(opacity, 0.0, 1.0))
        return ZUB_ERROR_COMMAND;
    const int w = job.width, h = job.height;
    const std::size_t floats = std::size_t(w) * 4;
    /// Sharpens row y of the source against its blurred colour floats.
    const auto finish_row = [&](int y, const float* blurred) {
        for (int x = 0; x < w; ++x) {
            const std::size_t at = (std::size_t(y) * w + x) * 4;
            uint8_t in[4], out[4];
            job.src_argb(0, at, in);
            out[kA] = in[kA];
            for (int ch = kR; ch <= kB; ++ch) {
                const double diff = in[ch] - blurred[std::size_t(x) * 4 + ch];
                const double sharp = std::fabs(diff) >= threshold ? in[ch] + amount * diff : in[ch];
                out[ch] = to_byte(in[ch] + (sharp - in[ch]) * opacity);
            }
            job.put_argb(at, out);
        }
    };
    const int half = radius >= 0.01 ? gaussian_half(radius, w, h) : 0;
    if (half > kMaxStreamedHalf) {
        FloatImage blurred = load_float(job, false);
        gaussian(blurred, radius);
        return each_row(job, [&](int y) { finish_row(y, blurred.at(0, y)); });
    }
    // A band blurs the rows it needs itself, as gaussian does over the whole image (each
    // row across, then down the columns a row at a time): no float copy of the picture.
    const std::vector<float> weights =
        half > 0 ? gaussian_weights(radius, half) : std::vector<float>{1.0f};
    if (!job.progress->begin(h)) return ZUB_ERROR_CANCELLED;
    const auto band = [&](int y0, int y1) {
        const int first = y0 - half, rows = y1 - y0 + 2 * half;
        FloatPlane across(std::size_t(rows) * floats);
        std::vector<float> line(floats), blurred(floats);
        for (int r = 0; r < rows; ++r) {
            const int y = std::clamp(first + r, 0, h - 1);
            // The source row as load_float gives it (unpremultiplied), then across.
            for (int x = 0; x < w; ++x) {
                uint8_t in[4];
                job.src_argb(0, (std::size_t(y) * w + x) * 4, in);
                for (int ch = 0; ch < 4; ++ch)
                    line[std::size_t(x) * 4 + ch] = in[ch] * 1.0f;
            }
            float* out = across.data() + std::size_t(r) * floats;
            if (half == 0) {
                std::copy(line.begin(), line.end(), out);
                continue;
            }
            for (int x = 0; x < w; ++x)
                for (int ch = kR; ch <= kB; ++ch) {
                    float sum = 0;
                    for (int j = -half; j <= half; ++j)
                        sum += weights[std::abs(j)] * line[std::clamp(x + j, 0, w - 1) * 4 + ch];
                    out[x * 4 + ch] = sum;
                }
        }
        for (int y = y0; y < y1; ++y) {
            if (half == 0) {
                finish_row(y, across.data() + std::size_t(y - first) * floats);
                continue;
            }
            for (std::size_t k = 0; k < floats; ++k)
                if (k % 4 != kA) blurred[k] = 0;
            // Slot r holds row first + r clamped to the picture, as the whole-image blur
            // repeats its edge rows.
            for (int j = -half; j <= half; ++j) {
                const float* in = across.data() + std::size_t(y + j - first) * floats;
                const float wj = weights[std::abs(j)];
                for (std::size_t k = 0; k < floats; ++k)
                    if (k % 4 != kA) blurred[k] += wj * in[k];
            }
            finish_row(y, blurred.data());
        }
    };
    return for_row_bands(h, band, job.progress, (long long)w * (2LL * half + 1))
               ? ZUB_OK
               : ZUB_ERROR_CANCELLED;
}

} // namespace zub
