#pragma once
// Pixel cursors over BMP rasters, for the colour-reduction loops that write 8-bit BMPs.

#include <cstdint>

#include "core/pixels/pixel_cursor.h"
#include "formats/bmp/bmp_image.h"

/// A cursor over a BMP raster whose row 0 is the picture's top row, whichever order the
/// rows are stored in.
class dBMPPixelCursor : public dPixelCursor {
  protected:
    dBMPPixelCursor() = default;
    explicit dBMPPixelCursor(const dBMPImage& image);
};

/// One byte per pixel over an 8-bit BMP raster with its palette.
class dBMP8PixelCursor final : public dBMPPixelCursor {
  public:
    dBMP8PixelCursor() = default;
    explicit dBMP8PixelCursor(const dBMPImage& image);

    void set_column(int32_t column) override { place(column, 1); }
    void next_column() override { step(1, 1); }
    void prev_column() override { step(-1, 1); }
    void get_index(uint8_t& alpha, uint8_t& index) const override { alpha = 255, index = *pixel_; }
    /// The palette colour; the colour outputs stay as they were for an index past it.
    void get_argb(uint8_t& a, uint8_t& r, uint8_t& g, uint8_t& b) const override {
        a = 255;
        if (*pixel_ >= count_) return;
        const RGBQUAD& e = entries_[*pixel_];
        r = e.rgbRed, g = e.rgbGreen, b = e.rgbBlue;
    }
    void set_index(uint8_t, uint8_t index) override { *pixel_ = index; }
    /// Stores the palette entry nearest by the sum of channel differences.
    void set_argb(uint8_t, uint8_t r, uint8_t g, uint8_t b) override { *pixel_ = nearest(r, g, b); }

    /// The nearest entry: an exact match at once, ties to the lowest index, 0 without a
    /// palette.
    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) const;

  private:
    const RGBQUAD* entries_ = nullptr;
    int count_ = 0;
};
