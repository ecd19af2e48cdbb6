#pragma once
// What an effect works on: the source planes, the destination, the size and the progress
// of one call, with the row loop every effect runs through.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "zub/zub.h"
#include "zub/zub_rows.h"

namespace zub {

/// Byte offsets of the channels inside a pixel (memory order A, R, G, B).
constexpr int kA = 0;
constexpr int kR = 1;
constexpr int kG = 2;
constexpr int kB = 3;

/// Reports progress to the caller's callback; every call answers false once the caller
/// has asked to stop.
class Progress {
  public:
    Progress(const ZUB_Progress* record, int id);

    /// Starts a new count of total units with a report of current 0. Counts beyond an int
    /// are reported scaled down to one.
    bool begin(long long total);
    /// One unit done.
    bool step();

  private:
    bool report();

    ZUB_ProgressCallback callback_ = nullptr;
    void* user_ = nullptr;
    ZUB_CallData data_{};
    long long total_ = 0;
    long long current_ = 0;
    bool stopped_ = false;
};

struct Job {
    const uint8_t* src[2] = {nullptr, nullptr};
    uint8_t* dst = nullptr;
    int width = 0;
    int height = 0;
    Progress* progress = nullptr;

    /// The planes and the destination hold each pixel as B, G, R, A rather than A, R, G, B:
    /// every pixel is turned round as it is read and written, so that the effects work in
    /// A, R, G, B whichever order the caller's pixels have, without a copy of them.
    bool bgra = false;

    /// The source pixel at that byte offset, in A, R, G, B.
    void src_argb(int plane, std::size_t at, uint8_t out[4]) const {
        uint32_t word;
        std::memcpy(&word, src[plane] + at, 4);
        if (bgra) word = __builtin_bswap32(word);
        std::memcpy(out, &word, 4);
    }
    /// Writes an A, R, G, B pixel at that byte offset of the destination.
    void put_argb(std::size_t at, const uint8_t in[4]) const {
        uint32_t word;
        std::memcpy(&word, in, 4);
        if (bgra) word = __builtin_bswap32(word);
        std::memcpy(dst + at, &word, 4);
    }

    /// The place of the alpha byte within a pixel of the planes and the destination.
    int alpha_byte() const { return bgra ? 3 : kA; }

    std::size_t pixel_count() const { return std::size_t(width) * std::size_t(height); }
    /// The byte offset of pixel (x, y) in a plane or the destination.
    std::size_t offset(int x, int y) const {
        return (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
};

/// Runs row(y) for every row of the job with one progress step each, after a report of
/// current 0 over height units: over row bands on several threads (zub_rows.h), so row
/// must write only row y of the destination. ZUB_OK, or ZUB_ERROR_CANCELLED when the
/// caller stopped it.
template <class RowFn> int each_row(const Job& job, RowFn&& row) {
    if (!job.progress->begin(job.height)) return ZUB_ERROR_CANCELLED;
    using Body = std::remove_reference_t<RowFn>;
    const auto band = [](void* context, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            (*static_cast<Body*>(context))(y);
    };
    void* context = const_cast<void*>(static_cast<const void*>(&row));
    return run_row_bands(job.height, band, context, job.progress, job.width) ? ZUB_OK
                                                                             : ZUB_ERROR_CANCELLED;
}

/// Clamps v to 0..255 after rounding to nearest.
inline uint8_t to_byte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return uint8_t(v + 0.5);
}

/// Luma of a pixel with the broadcast weights 299, 587, 114, rounded.
inline int luma(const uint8_t* p) {
    return (299 * p[kR] + 587 * p[kG] + 114 * p[kB] + 500) / 1000;
}

/// True when v lies in [low, high].
inline bool in_range(double v, double low, double high) {
    return v >= low && v <= high;
}
inline bool in_range(int v, int low, int high) {
    return v >= low && v <= high;
}

} // namespace zub
