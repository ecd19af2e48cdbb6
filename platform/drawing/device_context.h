#pragma once
// Device contexts (CDC) over our own pixel surfaces. A context draws into a 32-bit surface
// (a window's or the screen's buffer, or an image) or, as a memory context, into the DIB
// section selected into it. Only the block transfers the programs use exist: BitBlt and
// StretchBlt with the copying raster operation, the latter always by nearest pixel (the
// COLORONCOLOR stretch mode), and only with SRCCOPY, the raster operation that copies.

#include <cstdint>

#include "platform/drawing/dib_section.h"
#include "platform/drawing/palette.h"

class dDirectImage;

namespace platform {

/// The raster operation that copies the source unchanged; the only one supported.
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
/// Stretch mode that drops pixels without combining them.
inline constexpr int COLORONCOLOR = 3;
/// GetDeviceCaps index of the device's bits per pixel.
inline constexpr int BITSPIXEL = 12;

/// A block of 32-bit pixels 0xAARRGGBB, top row first, rows `stride` bytes apart.
struct Surface {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int stride = 0;
};

/// The surface over an image's own pixels (empty for a missing image).
Surface SurfaceOf(dDirectImage* image);

class DeviceContext {
  public:
    /// A memory context compatible with the screen: nothing to draw into until a DIB
    /// section is selected.
    DeviceContext() = default;
    /// A context that draws into `surface`.
    explicit DeviceContext(const Surface& surface) : surface_(surface) {}
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    /// Selects a DIB section into a memory context; the previous one (or null). A context
    /// over a surface keeps drawing into its surface and answers null.
    DibSection* SelectObject(DibSection* bitmap);
    DibSection* selected_bitmap() const { return bitmap_; }

    /// BITSPIXEL: the screen's bits per pixel (the depth a compatible bitmap would get);
    /// 0 for other indices.
    int GetDeviceCaps(int index) const;

    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return stretch_mode_; }

    /// Selects a palette (null for none) and returns the previous one.
    Palette* SelectPalette(Palette* palette, bool force_background);
    /// On a palette screen, the number of entries of the selected palette; 0 otherwise.
    int RealizePalette();
    Palette* selected_palette() const { return palette_; }
    /// How many times a palette was selected into this context.
    int palette_selections() const { return palette_selections_; }

    /// Width and height of what the context draws into (0 for an empty memory context).
    int32_t width() const;
    int32_t height() const;
    /// The colour at (x, y) as 0xAARRGGBB; 0 outside.
    uint32_t GetPixel(int32_t x, int32_t y) const;

    /// Copies the w × h block of `src` at (sx, sy) to (x, y). Pixels that fall outside
    /// either side are skipped. False for a missing source, an empty size or another
    /// raster operation.
    bool BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext* src, int32_t sx,
                int32_t sy, uint32_t rop);
    /// Copies the sw × sh block of `src` at (sx, sy) scaled onto the w × h block at (x, y),
    /// each destination pixel taking the source pixel under its centre. False for a missing
    /// source, an empty size on either side or another raster operation.
    bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext* src,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop);

  private:
    bool inside(int32_t x, int32_t y) const;
    /// StretchBlt between two 32-bit targets.
    bool stretch_words(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext& src,
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    void put(int32_t x, int32_t y, const DeviceContext& src, int32_t sx, int32_t sy,
             bool same_table);
    bool tables_match(const DeviceContext& src) const;
    /// Row y of a 32-bit target (a surface or a 32-bit section); null for other targets.
    uint32_t* word_row(int32_t y) const;
    bool indexed8_source() const;
    void colour_lookup(uint32_t table[256]) const;

    Surface surface_;
    DibSection* bitmap_ = nullptr;
    Palette* palette_ = nullptr;
    int palette_selections_ = 0;
    int stretch_mode_ = 1;
};

} // namespace platform
