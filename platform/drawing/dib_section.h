#pragma once
// DIB sections: a block of pixel rows in a device-independent layout (1, 4, 8, 16, 24 or 32
// bits per pixel, rows padded to 4 bytes, bottom-up or top-down) with the colour table of
// an indexed bitmap. Device contexts draw from and into them.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/dib_types.h"
#include "core/model/pixel_block.h"

namespace platform {

class DibSection {
  public:
    /// A new zero-filled section of width × |height| pixels; a negative height stores the
    /// top row first. Indexed depths (1, 4, 8) take `colours` table entries (1 up to
    /// 2^bits) copied from `table` when given, zero otherwise; other depths (16 as 5-5-5,
    /// 24, 32) take
    /// none. Null for an empty size, another depth, a bad colour count or more pixel bytes
    /// than an int holds.
    static std::unique_ptr<DibSection> Create(int32_t width, int32_t height, int bits, int colours,
                                              const RGBQUAD* table);
    /// As Create, the section taking over `pixels`, rows in the stored layout (stride ×
    /// |height| bytes), instead of new zeroed ones; null, and `pixels` untouched, when they
    /// are another size or Create would refuse.
    static std::unique_ptr<DibSection> Adopt(int32_t width, int32_t height, int bits, int colours,
                                             const RGBQUAD* table, dPixelBlock& pixels);

    int32_t width() const { return width_; }
    /// The number of rows (always positive).
    int32_t height() const { return height_; }
    bool top_down() const { return top_down_; }
    int bit_count() const { return bits_; }
    /// Bytes per stored row: ((width × bits + 31) / 32) × 4.
    int stride() const { return stride_; }
    uint8_t* bits() { return pixels_.data(); }
    const uint8_t* bits() const { return pixels_.data(); }
    /// Row y counted from the picture's top, whatever the storage order.
    uint8_t* row(int32_t y) { return pixels_.data() + stored_row(y) * int64_t(stride_); }
    const uint8_t* row(int32_t y) const {
        return pixels_.data() + stored_row(y) * int64_t(stride_);
    }

    bool indexed() const { return bits_ <= 8; }
    int color_count() const { return int(table_.size()); }
    const RGBQUAD* color_table() const { return table_.data(); }
    /// Replaces `count` table entries from `start`; the number replaced.
    int SetDIBColorTable(int start, int count, const RGBQUAD* entries);

    /// The colour index of pixel (x, y) of an indexed section (y from the top).
    int index_at(int32_t x, int32_t y) const;
    void set_index(int32_t x, int32_t y, int index);
    /// The colour of pixel (x, y) as 0xAARRGGBB: a 32-bit pixel whole, a 16- or 24-bit pixel and a
    /// table entry (an index beyond the table reads entry 0) with alpha 255.
    uint32_t color_at(int32_t x, int32_t y) const;

  private:
    DibSection() = default;
    /// The section without pixels, its size and table set; null as Create refuses.
    static std::unique_ptr<DibSection> Empty(int32_t width, int32_t height, int bits, int colours,
                                             const RGBQUAD* table);
    int64_t stored_row(int32_t y) const { return top_down_ ? y : height_ - 1 - y; }

    int32_t width_ = 0;
    int32_t height_ = 0;
    bool top_down_ = false;
    int bits_ = 0;
    int stride_ = 0;
    dPixelBlock pixels_;
    std::vector<RGBQUAD> table_;
};

} // namespace platform
