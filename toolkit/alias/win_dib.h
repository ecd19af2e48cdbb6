#pragma once
// The image buffers the alias library draws into: a DIB section behind the library's
// buffer interface, filled with what a device shows, drawn on by the library band by band
// and then put on the device (through the web-safe colours on palette displays).

#include <cstdint>

#include "core/model/dib_types.h"
#include "toolkit/display/kro_dib.h"
#include "ulm100/ulm100.h"

namespace platform {
class DeviceContext;
class Palette;
} // namespace platform

class eWinDib : public eIImageBuffer {
  public:
    ~eWinDib() override = default;

    bool is_valid() const override;
    /// bits + column × bits per pixel / 8 + the stored row of `row` (rows from the top) ×
    /// stride; null without pixels.
    uint8_t* pixel_address(int row, int column) const override;
    /// (width, |height|).
    int* size(int out[2]) const override;
    /// 2 for 24 bits per pixel, 1 for 32, 0 otherwise.
    int pixel_format() const override;

    /// Makes a DIB section of width × height at `bits` per pixel, its table copied from
    /// `colormap` (entries as flag << 24 | red << 16 | green << 8 | blue) or the default size
    /// of the depth. 0; -5 for an empty size or a depth of 8 bits or fewer other than 1, 4
    /// and 8; -1 without memory.
    int create(int width, int height, int bits, eIColormap* colormap, bool top_down);
    /// A 24-bit bottom-up buffer without a table.
    int create_view(int width, int height) { return create(width, height, 24, nullptr, false); }
    void release() { dib_.release(); }

    /// Copies source's w × h area at (sx, sy) into the buffer at (x, y) through a memory
    /// context holding the capture palette. 0, -5 without a source, -2 when the blit fails.
    int capture(int x, int y, int width, int height, const platform::DeviceContext* source,
                int source_x, int source_y);
    /// Puts the buffer area at (buffer_x, buffer_y) on dest of dc: as it is on true-colour
    /// displays, through the web-safe colours on palette displays. 0 or a negative code.
    int present(platform::DeviceContext* dc, const RECT& dest, int buffer_x, int buffer_y);

    const kroDib& dib() const { return dib_; }

  private:
    int present_web_safe(platform::DeviceContext* dc, const RECT& dest, int buffer_x, int buffer_y);

    kroDib dib_;
};

/// The view buffer of alias drawing.
class eWinViewDib : public eWinDib {};

/// Copies the buffer area at (buffer_x, buffer_y), clipped to the buffer, onto dest of dc with
/// `palette` selected in the background; dc's palette is restored. 0, or -2 when the blit
/// fails.
int BlitWinDib(platform::DeviceContext* dc, const RECT& dest, const eWinDib* buffer, int buffer_x,
               int buffer_y, platform::Palette* palette);
