/*
 * Holds the bitmap buffer that aliases are rendered into and copies it to and from devices. create
 * makes the DIB, capture fills it from a device and present shows a part of it. On screens of more
 * than 8 bits present copies the buffer directly; on others it first dithers the part to a
 * 216-colour buffer. Both ways end in BlitWinDib, which clips to the buffer and puts the device's
 * earlier palette back.
 */
#include "toolkit/alias/win_dib.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/drawing/device_context.h"
#include "platform/drawing/screen_depth.h"
#include "toolkit/alias/v_alias.h"
#include "toolkit/display/display_palettes.h"

namespace {

/// The table size of a depth of 8 bits or fewer: the colormap's count, or the default when
/// below 1; -1 for a depth without a table size.
int table_size(int bits, int count) {
    if (bits > 8) return 0;
    if (bits != 1 && bits != 4 && bits != 8) return -1;
    // A count of 216 at 8 bits stays 216, a count of 5 at 1 bit is cut to 2, and no count at 4
    // bits gives 16.
    return count >= 1 ? std::min(count, 1 << bits) : 1 << bits;
}

} // namespace

bool eWinDib::is_valid() const {
    int s[2];
    size(s);
    return s[0] > 0 && s[1] > 0 && pixel_address(0, 0) != nullptr;
}

uint8_t* eWinDib::pixel_address(int row, int column) const {
    if (!dib_.bits()) return nullptr;
    // The column is turned into a byte offset: column 3 is byte 9 at 24 bits, and byte 1 at 4
    // bits, the byte that holds that pixel.
    return dib_.pixel_address(0, row) + std::ptrdiff_t(column) * dib_.bit_count() / 8;
}

int* eWinDib::size(int out[2]) const {
    out[0] = dib_.width();
    // The sign of the height is dropped, so callers can use it as a row count.
    out[1] = std::abs(dib_.height());
    return out;
}

int eWinDib::pixel_format() const {
    switch (dib_.bit_count()) {
    case 24:
        return 2;
    case 32:
        return 1;
    default:
        return 0;
    }
}

int eWinDib::create(int width, int height, int bits, eIColormap* colormap, bool top_down) {
    // The old bitmap goes before the arguments are checked, so a refused call also leaves the
    // buffer empty.
    release();
    if (width < 1 || height < 1) return -5;
    const int count = table_size(bits, colormap ? colormap->count() : 0);
    if (count < 0) return -5;
    std::vector<RGBQUAD> table(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        uint32_t v = 0;
        if (colormap && colormap->valid_index(i)) colormap->entry(&v, i);
        // RGBQUAD is ordered blue, green, red, reserved, so the low byte comes first: 0xFF336699
        // gives 0x99, 0x66, 0x33, 0xFF. Entries the colormap lacks stay 0.
        table[static_cast<size_t>(i)] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                         uint8_t(v >> 24)};
    }
    if (!dib_.create(width, height, bits, count, count ? table.data() : nullptr, top_down, nullptr))
        return -1;
    return 0;
}

int eWinDib::capture(int x, int y, int width, int height, const platform::DeviceContext* source,
                     int source_x, int source_y) {
    if (!source || !dib_.bitmap()) return -5;
    platform::DeviceContext memory;
    memory.SelectObject(dib_.bitmap());
    memory.SelectPalette(CapturePalette(), true);
    memory.RealizePalette();
    return memory.BitBlt(x, y, width, height, source, source_x, source_y, SRCCOPY) ? 0 : -2;
}

int eWinDib::present(platform::DeviceContext* dc, const RECT& dest, int buffer_x, int buffer_y) {
    if (platform::ScreenBitsPerPixel() > 8)
        return BlitWinDib(dc, dest, this, buffer_x, buffer_y, CapturePalette());
    return present_web_safe(dc, dest, buffer_x, buffer_y);
}

int eWinDib::present_web_safe(platform::DeviceContext* dc, const RECT& dest, int buffer_x,
                              int buffer_y) {
    vWebSafeDither& web = WebSafeDither();
    if (!web.ready() && !web.build()) return -100;
    int s[2];
    size(s);
    // The area: the destination's size, clipped to the buffer and to the device.
    int x0 = std::max(buffer_x, 0), y0 = std::max(buffer_y, 0);
    // A negative buffer_x skips that much of the destination: with -10 and a destination 100 wide,
    // x0 is 0, at most 90 columns remain and they land 10 further right.
    int w = std::min<int>(dest.right - dest.left - (x0 - buffer_x), s[0] - x0);
    int h = std::min<int>(dest.bottom - dest.top - (y0 - buffer_y), s[1] - y0);
    if (w <= 0 || h <= 0 || pixel_format() == 0) return 0;

    eSafeColormap web_map;
    // Six levels of 51 per channel with blue running fastest: entry 37 is red 51, green 0, blue
    // 51. The order has to agree with the indices web.index answers below.
    for (int i = 0; i < 216; ++i)
        web_map.store(i, 0xFF000000u | uint32_t(i / 36 * 51) << 16 | uint32_t(i / 6 % 6 * 51) << 8 |
                             uint32_t(i % 6 * 51));
    eWinDib indexed;
    int made = indexed.create(w, h, 8, &web_map, false);
    if (made != 0) return made;
    const int bytes = pixel_format() == 1 ? 4 : 3;
    for (int r = 0; r < h; ++r) {
        const uint8_t* in = pixel_address(y0 + r, x0);
        uint8_t* out = indexed.pixel_address(r, 0);
        // The first argument is the place in a 4 by 4 dither cell, counted from the area's corner:
        // row 5, column 6 gives 1 * 4 + 2 = 6. The buffer's bytes run blue, green, red, hence
        // in[2] first.
        for (int c = 0; c < w; ++c, in += bytes)
            out[c] = uint8_t(web.index((r % 4) * 4 + c % 4, in[2], in[1], in[0]));
    }
    RECT area{dest.left + (x0 - buffer_x), dest.top + (y0 - buffer_y), 0, 0};
    area.right = area.left + w;
    area.bottom = area.top + h;
    return BlitWinDib(dc, area, &indexed, 0, 0, web.palette());
}

int BlitWinDib(platform::DeviceContext* dc, const RECT& dest, const eWinDib* buffer, int buffer_x,
               int buffer_y, platform::Palette* palette) {
    if (!dc || !buffer || !buffer->dib().bitmap()) return -5;
    platform::DeviceContext memory;
    memory.SelectObject(buffer->dib().bitmap());
    platform::Palette* previous = dc->SelectPalette(palette, true);
    dc->RealizePalette();
    int s[2];
    buffer->size(s);
    int x0 = std::max(buffer_x, 0), y0 = std::max(buffer_y, 0);
    int w = std::min<int>(dest.right - dest.left - (x0 - buffer_x), s[0] - x0);
    int h = std::min<int>(dest.bottom - dest.top - (y0 - buffer_y), s[1] - y0);
    // An empty area counts as done, so a destination wholly outside the buffer answers 0 rather
    // than -2.
    bool done = w <= 0 || h <= 0 ||
                dc->BitBlt(dest.left + (x0 - buffer_x), dest.top + (y0 - buffer_y), w, h, &memory,
                           x0, y0, SRCCOPY);
    dc->SelectPalette(previous, true);
    return done ? 0 : -2;
}
