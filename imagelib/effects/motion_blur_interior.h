#pragma once
// The plain motion blur's interior: the pixels whose samples all lie inside the image, where
// the samples sit at fixed byte offsets from their pixel. Each pixel is the average of its
// samples: alpha over all of them, colour over those with alpha, the pixel itself where
// none has alpha.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/image.h"

namespace motion_blur {

class PlainInterior {
  public:
    /// Lines of up to this many samples keep every sum below 2^20, where the
    /// single-precision quotients are exact.
    static constexpr int64_t kLongestLine = 4096;

    /// The interior for the sample offsets (dx, dy) of every pixel; false when no pixel has
    /// all its samples inside the image.
    bool init(const dDirectImage& src, const std::vector<dPoint>& offsets);
    int32_t first_x() const { return x0_; }
    int32_t end_x() const { return x1_; }
    bool holds_row(int32_t y) const { return y >= y0_ && y < y1_; }

    /// The pixels first_x() .. end_x() - 1 of row y into out (the whole row's buffer),
    /// eight at a time in AVX2 lanes where the processor has them.
    void run(const dDirectImage& src, int32_t y, uint32_t* out) const;

  private:
    uint32_t average_one(const unsigned char* first, int32_t i) const;

    std::vector<ptrdiff_t> bytes_;
    int32_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
};

} // namespace motion_blur
