/*
 * Makes logical palettes of evenly spaced colour cubes through one helper and keeps them for the
 * display, for capture and for web-safe dithering. Entries run with red slowest and blue fastest,
 * and the dither tables depend on that order, since their red, green and blue parts add up to an
 * entry number.
 */
#include "toolkit/display/display_palettes.h"

#include <new>

#include "toolkit/display/dither_cube.h"

namespace {

constexpr int kWebSafeLevels = 6;

/// A logical palette of the n × n × n cube, red slowest; null when it cannot be made.
std::unique_ptr<platform::Palette> cube_palette(int n) {
    // Room for 256 entries limits n to 6 (216 colours; 7 would need 343), so build compares the
    // cube's size with 256 before calling.
    PALETTEENTRY entries[256];
    int count = 0;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                entries[count++] = {uint8_t(DitherLevel(r, n)), uint8_t(DitherLevel(g, n)),
                                    uint8_t(DitherLevel(b, n)), 0};
    auto palette = std::unique_ptr<platform::Palette>(new (std::nothrow) platform::Palette);
    if (!palette || !palette->CreatePalette(platform::kPaletteVersion, entries, count))
        return nullptr;
    return palette;
}

} // namespace

void vDitherPalette::init_for_display(const platform::DeviceContext* dc) {
    palette_.reset();
    colour_count_ = 0;
    int bits = dc ? dc->GetDeviceCaps(platform::BITSPIXEL) : 0;
    // Without a dc, bits is 0 and the 2-level cube of 8 colours is built.
    if (bits >= 9) return;
    build(bits == 8 ? 6 : 2);
}

bool vDitherPalette::build(int n) {
    if (n < 2 || n > 63) return false;
    palette_.reset();
    colour_count_ = n * n * n;
    if (colour_count_ <= 256) palette_ = cube_palette(n);
    return true;
}

platform::Palette* CapturePalette() {
    static std::unique_ptr<platform::Palette> palette;
    // A failed attempt leaves the pointer null, so the next request tries again.
    if (!palette) palette = cube_palette(kWebSafeLevels);
    return palette.get();
}

bool vWebSafeDither::build() {
    release();
    tables_.reset(new (std::nothrow) uint8_t[16 * 768]);
    palette_ = cube_palette(kWebSafeLevels);
    if (!tables_ || !palette_) {
        release();
        return false;
    }
    for (int cell = 0; cell < 16; ++cell) {
        uint8_t* t = tables_.get() + cell * 768;
        for (int v = 0; v < 256; ++v) {
            int level = DitherChoice(v, kWebSafeLevels, cell);
            // The weights match cube_palette's order: (255, 0, 51) has levels 5, 0 and 1 in every
            // cell, giving 180 + 0 + 1 = entry 181.
            t[v] = uint8_t(level * 36), t[256 + v] = uint8_t(level * 6),
            t[512 + v] = uint8_t(level);
        }
    }
    ready_ = true;
    return true;
}

void vWebSafeDither::release() {
    tables_.reset();
    palette_.reset();
    ready_ = false;
}

vWebSafeDither& WebSafeDither() {
    static vWebSafeDither instance;
    return instance;
}
