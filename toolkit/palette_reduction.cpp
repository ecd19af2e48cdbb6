#include "toolkit/palette_reduction.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "compose/dither_image.h"

namespace {

/// The deepest octree: a leaf at its depth holds one colour.
constexpr int kLeafPerColourDepth = 8;

/// Whether the picture has at most `limit` (at most 256) distinct colours, alpha aside.
bool colours_fit(const dDirectImage& picture, int limit) {
    // An open table four times the largest palette: a colour is looked for from its hash
    // until its own slot or an empty one.
    constexpr uint32_t kEmpty = 0xFFFFFFFFu; // no colour has its top byte set
    constexpr uint32_t kSlots = 1024;
    std::array<uint32_t, kSlots> cells;
    cells.fill(kEmpty);
    int count = 0;
    uint32_t last = kEmpty;
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* row = picture.pixels(y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint32_t colour = row[x] & 0xFFFFFFu;
            if (colour == last) continue;
            last = colour;
            uint32_t slot = (colour * 2654435761u) >> 22; // ten bits of a multiplicative hash
            while (cells[slot] != kEmpty && cells[slot] != colour)
                slot = (slot + 1) % kSlots;
            if (cells[slot] == colour) continue;
            if (++count > limit) return false;
            cells[slot] = colour;
        }
    }
    return true;
}

/// Whether the record makes an octree palette fitted to the picture.
bool makes_octree_palette(const dDitherArg& arg) {
    return !arg.colormap && arg.method != dPatternMethod && arg.palette_kind != dColorCubePalette &&
           arg.palette_kind != dRGB884Palette;
}

} // namespace

dPseudoImage* vReduceToPalette(const dDirectImage* source, const dDitherArg& arg) {
    dDitherArg chosen = arg;
    // The octree palette's own bound: a palette image indexes 256 entries, 236 of them its
    // own beside the system colours.
    const int limit = std::clamp(arg.max_colors, 1, arg.wsc ? 236 : 256);
    if (source && makes_octree_palette(arg) && colours_fit(*source, limit)) {
        chosen.octree_depth = kLeafPerColourDepth;
        chosen.no_cache = 1;
    }
    return dDitherImage(source, &chosen);
}
