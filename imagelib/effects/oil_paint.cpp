#include "effects/oil_paint.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <new>
#include <vector>

#include "core/model/fixed_colormaps.h"
#include "core/model/heap_block.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

// For each row offset dy of the disc, the largest dx with dx² + dy² <= radius².
bool disc_half_widths(int radius, dHeapBlock& block) {
    if (!block.allocate(sizeof(int) * (size_t(radius) * 2 + 1))) return false;
    int* half = block.as<int>();
    const int64_t r2 = int64_t(radius) * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        int64_t dx = int64_t(std::sqrt(double(r2 - int64_t(dy) * dy)));
        while (dx * dx + int64_t(dy) * dy > r2)
            --dx;
        while ((dx + 1) * (dx + 1) + int64_t(dy) * dy <= r2)
            ++dx;
        half[dy + radius] = int(dx);
    }
    return true;
}

// The luma of every source pixel, so that each is computed once rather than once per
// neighbourhood that holds it.
bool luma_plane(const dDirectImage& src, dHeapBlock& block) {
    const int32_t w = src.width(), h = src.height();
    if (!block.allocate(size_t(w) * size_t(h))) return false;
    uint8_t* out = block.as<uint8_t>();
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = src.pixels(y);
        for (int32_t x = 0; x < w; ++x)
            *out++ =
                uint8_t(dLuminance((row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF));
    }
    return true;
}

// The luma histogram of one disc, slid along a row: the counts, how many lumas have each
// count, and the largest count.
class SlidingHistogram {
  public:
    bool reserve(int64_t positions) {
        try {
            lumas_with_.assign(size_t(positions) + 1, 0);
        } catch (const std::exception&) { // too many to count, or out of memory
            return false;
        }
        return true;
    }
    void clear() {
        std::fill(std::begin(counts_), std::end(counts_), 0);
        std::fill(lumas_with_.begin(), lumas_with_.end(), 0);
        lumas_with_[0] = 256;
        largest_ = 0;
    }
    void add(uint8_t luma) {
        const int c = ++counts_[luma];
        --lumas_with_[size_t(c) - 1];
        ++lumas_with_[size_t(c)];
        if (c > largest_) largest_ = c;
    }
    void remove(uint8_t luma) {
        const int c = counts_[luma]--;
        --lumas_with_[size_t(c)];
        ++lumas_with_[size_t(c) - 1];
        if (c == largest_ && lumas_with_[size_t(c)] == 0) --largest_;
    }
    int count(uint8_t luma) const { return counts_[luma]; }
    int largest() const { return largest_; }
    int lumas_with_largest() const { return lumas_with_[size_t(largest_)]; }

  private:
    int counts_[256] = {};
    std::vector<int> lumas_with_;
    int largest_ = 0;
};

// One row of the oil paint. The pixel chosen by the visit in row order is the one where a
// luma first reaches the largest count: the last visit of that luma, which of all the most
// frequent lumas has its last visit first. Walking the disc backwards meets each luma's last
// visit first, so the chosen pixel is where the last of the most frequent lumas is met.
class OilPaintRow {
  public:
    OilPaintRow(const dDirectImage& src, const uint8_t* luma, const int* half, int radius)
        : src_(src), luma_(luma), half_(half), radius_(radius), w_(src.width()), h_(src.height()) {}

    bool reserve() {
        int64_t positions = 0;
        for (int dy = -radius_; dy <= radius_; ++dy)
            positions += int64_t(half_[dy + radius_]) * 2 + 1;
        return histogram_.reserve(positions);
    }

    void run(int32_t y, uint32_t* out) {
        histogram_.clear();
        for (int dy = -radius_; dy <= radius_; ++dy) {
            const uint8_t* row = luma_row(y, dy);
            for (int dx = -half_[dy + radius_]; dx <= half_[dy + radius_]; ++dx)
                histogram_.add(row[clamp(int64_t(dx), w_)]);
        }
        for (int32_t x = 0; x < w_; ++x) {
            out[x] = chosen_pixel(x, y);
            if (x + 1 == w_) break;
            for (int dy = -radius_; dy <= radius_; ++dy) {
                const uint8_t* row = luma_row(y, dy);
                const int span = half_[dy + radius_];
                histogram_.remove(row[clamp(int64_t(x) - span, w_)]);
                histogram_.add(row[clamp(int64_t(x) + 1 + span, w_)]);
            }
        }
    }

  private:
    static int32_t clamp(int64_t v, int32_t size) {
        return int32_t(std::clamp<int64_t>(v, 0, size - 1));
    }
    const uint8_t* luma_row(int32_t y, int dy) const {
        return luma_ + size_t(clamp(int64_t(y) + dy, h_)) * size_t(w_);
    }

    uint32_t chosen_pixel(int32_t x, int32_t y) {
        if (++stamp_ == 0) {
            std::fill(std::begin(met_), std::end(met_), 0u);
            stamp_ = 1;
        }
        const int largest = histogram_.largest();
        int left = histogram_.lumas_with_largest();
        for (int dy = radius_; dy >= -radius_; --dy) {
            const uint8_t* row = luma_row(y, dy);
            const int span = half_[dy + radius_];
            for (int dx = span; dx >= -span; --dx) {
                const int32_t sx = clamp(int64_t(x) + dx, w_);
                const uint8_t l = row[sx];
                if (histogram_.count(l) != largest || met_[l] == stamp_) continue;
                met_[l] = stamp_;
                if (--left == 0) return src_.pixels(clamp(int64_t(y) + dy, h_))[sx];
            }
        }
        return src_.pixels(y)[x]; // not reached: every most frequent luma is in the disc
    }

    const dDirectImage& src_;
    const uint8_t* luma_;
    const int* half_;
    int radius_;
    int32_t w_, h_;
    SlidingHistogram histogram_;
    uint32_t met_[256] = {};
    uint32_t stamp_ = 0;
};

} // namespace

int dOilPaintImage(dDirectImage* dst, const dDirectImage* src, int radius) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (radius < 1) return src->set_error(dErrInvalidArg);
    const int32_t h = src->height();
    dHeapBlock half_block, luma_block;
    if (!disc_half_widths(radius, half_block) || !luma_plane(*src, luma_block))
        return src->set_error(dErrNoMemory);
    const uint8_t* luma = luma_block.as<uint8_t>();
    const int* half = half_block.as<int>();
    if (!OilPaintRow(*src, luma, half, radius).reserve()) return src->set_error(dErrNoMemory);
    std::atomic<bool> out_of_memory{false};
    dProgress progress(dOilPaintProgressId, h + 1, src->monitor_arg());
    progress.begin();
    const bool done = dParallelRows(
        h,
        [&](int y0, int y1) {
            OilPaintRow row(*src, luma, half, radius);
            if (!row.reserve()) {
                out_of_memory = true;
                return;
            }
            for (int y = y0; y < y1; ++y)
                row.run(y, dst->pixels(y));
        },
        progress.active() ? &progress : nullptr);
    if (!done) return src->set_error(dErrCancelled);
    if (out_of_memory) return src->set_error(dErrNoMemory);
    progress.finish();
    return dOk;
}

dDirectImage* dOilPaintImage(const dDirectImage* src, int radius) {
    if (!src) return nullptr;
    if (src->width() <= 0 || src->height() <= 0) {
        src->set_error(dErrNoImage);
        return nullptr;
    }
    auto* result = new (std::nothrow) dDirectImage(*src);
    if (!result) {
        src->set_error(dErrNoMemory);
        return nullptr;
    }
    if (int rc = result->error()) {
        src->set_error(rc);
        delete result;
        return nullptr;
    }
    if (dOilPaintImage(result, src, radius) != dOk) {
        delete result;
        return nullptr;
    }
    return result;
}
