#pragma once
// The palettes of palette displays: the main frame's display palette, the capture palette
// and the web-safe dither set used when drawing the closed library's images.

#include <cstdint>
#include <memory>

#include "platform/drawing/device_context.h"
#include "platform/drawing/palette.h"

/// The main frame's display palette: none on true-colour displays, a colour cube on
/// palette displays.
class vDitherPalette {
  public:
    /// Drops the previous palette and builds the one the display of dc needs: none above
    /// 8 bits per pixel, 6 levels at 8, 2 levels below.
    void init_for_display(const platform::DeviceContext* dc);
    /// A cube of n levels per channel (n in 2..63), levels round(i × 255 / (n − 1)); the
    /// palette (entry r × n² + g × n + b) exists only when n³ <= 256. False for another n.
    bool build(int n);

    int colour_count() const { return colour_count_; }
    platform::Palette* palette() const { return palette_.get(); }

  private:
    int colour_count_ = 0;
    std::unique_ptr<platform::Palette> palette_;
};

/// The capture palette: a 6 × 6 × 6 cube (entry r × 36 + g × 6 + b), made on first
/// request; null when that fails.
platform::Palette* CapturePalette();

/// The web-safe colours (levels 0, 51, ..., 255) with their ordered-dither tables.
class vWebSafeDither {
  public:
    /// Builds tables and palette anew; false (and nothing held) when memory runs out.
    bool build();
    void release();

    bool ready() const { return ready_; }
    /// The palette index (r × 36 + g × 6 + b) of a colour in a dither cell.
    int index(int cell, int r, int g, int b) const {
        const uint8_t* t = tables_.get() + cell * 768;
        return t[r] + t[256 + g] + t[512 + b];
    }
    platform::Palette* palette() const { return palette_.get(); }

  private:
    std::unique_ptr<uint8_t[]> tables_;
    std::unique_ptr<platform::Palette> palette_;
    bool ready_ = false;
};

/// The one web-safe dither set, empty until its first build.
vWebSafeDither& WebSafeDither();
