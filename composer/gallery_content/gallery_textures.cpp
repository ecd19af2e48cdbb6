/*
 * Computes each pixel's colour from its coordinates alone and turns such functions into pictures.
 * The hashed lattice feeds noise, noise feeds turbulence, and the patterns combine these with
 * sines or integer division to choose a blend of two colours. PaintPattern runs one pattern over a
 * picture, and WriteTextures saves one tile for each entry of Textures. Nothing is kept between
 * calls, so the order of the pixels does not matter.
 */
#include "composer/gallery_content/gallery_textures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "composer/gallery_content/picture_files.h"
#include "core/model/image_exports.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = std::numbers::pi;

/// A fixed pseudo-random value in 0..1 for a lattice point.
double lattice(int x, int y, int seed) {
    // Unsigned arithmetic lets the products wrap, where signed overflow would be undefined.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Eases t so that the slope is zero at 0 and 1, which hides the lattice lines where cells meet:
// 0.25 gives 0.15625, 0.5 stays 0.5.
double smooth(double t) {
    return t * t * (3 - 2 * t);
}

/// Value noise over a lattice of `cells` cells per tile, wrapping at the tile's edge.
double noise(double x, double y, int cells, int seed) {
    // With 4 cells, x = 127 gives 3.96875, so its right neighbour is point 4, which wraps to point
    // 0, where the next tile begins.
    const double fx = x * cells / kTextureTile, fy = y * cells / kTextureTile;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = smooth(fx - x0), ty = smooth(fy - y0);
    auto at = [&](int i, int j) {
        // The second modulo is for negative indices, as % keeps the sign: -1 with 4 cells becomes
        // 3.
        return lattice(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

/// Several octaves of noise, 0..1.
double turbulence(double x, double y, int cells, int seed) {
    double sum = 0, weight = 0, amplitude = 1;
    // Doubling keeps the cells whole per tile, so every octave still wraps.
    for (int octave = 0; octave < 4; ++octave, cells *= 2, amplitude /= 2) {
        sum += amplitude * noise(x, y, cells, seed + octave);
        weight += amplitude;
    }
    // The weights add up to 1.875; dividing by them brings the sum back to 0..1.
    return sum / weight;
}

uint32_t rgb(double r, double g, double b) {
    // Clamping after rounding keeps a channel from spilling into its neighbour.
    auto byte = [](double v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

/// Mixes two 0x00RRGGBB colours: t = 0 gives a, 1 gives b.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto channel = [&](int shift) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        return ca + (cb - ca) * t;
    };
    return rgb(channel(16), channel(8), channel(0));
}

uint32_t marble(int x, int y) {
    const double veins =
        std::sin((x + y) * 2 * kPi / kTextureTile * 2 + turbulence(x, y, 4, 11) * 9);
    // The exponent below 1 lightens the middle tones: 0.5 becomes about 0.66.
    return mix(0x3A4A5C, 0xE8ECF0, std::pow((veins + 1) / 2, 0.6));
}

uint32_t wood(int x, int y) {
    // Rings around a centre below the tile, stretched along x and warped by noise; the
    // ring count across the tile is whole so that the edges join.
    const double grain = y * 2 * kPi * 6 / kTextureTile + turbulence(x, y, 4, 23) * 5;
    const double ring = (std::sin(grain) + 1) / 2;
    // Eight times y makes the noise cells 16 pixels wide but 2 high, which gives streaks along x.
    // A tile then spans eight whole noise periods, so it still wraps.
    const double fibre = noise(x, y * 8.0, 8, 29) * 0.15;
    return mix(0x6B3E1F, 0xC98C52, std::clamp(ring * 0.8 + fibre, 0.0, 1.0));
}

uint32_t paper(int x, int y) {
    const double fleck = turbulence(x, y, 16, 31);
    return mix(0xD9CFB8, 0xF7F1E3, fleck);
}

uint32_t stripes(int x, int y) {
    // Diagonal stripes, 16 to a tile, with soft edges.
    const double phase = std::sin((x + y) * 2 * kPi * 8 / kTextureTile);
    // Only phases between -1/6 and 1/6 blend; beyond them the clamp gives a pure colour.
    return mix(0x1F5FA8, 0xF2C230, std::clamp(phase * 3 + 0.5, 0.0, 1.0));
}

uint32_t checks(int x, int y) {
    // A gingham: two weaves of translucent bands where they cross show darker.
    const int size = kTextureTile / 8;
    // The bands are 16 pixels wide, so depth is 0, 0.45 in one band, or 0.9 where two cross.
    const bool across = (x / size) % 2 == 0, down = (y / size) % 2 == 0;
    const double depth = (across ? 0.45 : 0) + (down ? 0.45 : 0);
    return mix(0xFFFFFF, 0xB0202A, depth);
}

uint32_t linen(int x, int y) {
    const double warp = std::sin(x * 2 * kPi * 32 / kTextureTile) * 0.5 + 0.5;
    const double weft = std::sin(y * 2 * kPi * 32 / kTextureTile) * 0.5 + 0.5;
    const double slub = noise(x, y, 32, 41);
    return mix(0xA8B28A, 0xE4E8D0, (warp + weft) / 2 * 0.7 + slub * 0.3);
}

} // namespace

std::vector<GalleryTexture> Textures() {
    return {{"Checks", checks}, {"Linen", linen},     {"Marble", marble},
            {"Paper", paper},   {"Stripes", stripes}, {"Wood", wood}};
}

dDirectImagePtr PaintPattern(const std::function<uint32_t(int, int)>& colour, int w, int h) {
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(w, h, nullptr) != 0) return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = 0xFF000000u | colour(x, y);
    return image;
}

dDirectImagePtr EffectSample() {
    constexpr int w = 160, h = 120, horizon = 70;
    return PaintPattern(
        [](int x, int y) {
            const double sun = std::hypot(x - 112.0, y - 34.0);
            if (sun < 14) return mix(0xFFE27A, 0xFFB43C, sun / 14);
            const double hill1 = 58 + 10 * std::sin(x * 0.045) + 4 * std::sin(x * 0.13 + 1);
            const double hill2 = 66 + 7 * std::sin(x * 0.03 + 2);
            // The tests from here on run front to back: the lake cuts off the hills at row 70, and
            // hill2 hides hill1.
            if (y >= horizon) {
                // The lake mirrors the sky, darker, with ripples.
                const double ripple = std::sin(y * 1.3 + std::sin(x * 0.2) * 2) * 0.08;
                return mix(0x1D4E89, 0x7FB3D5, std::clamp((h - y) / 50.0 + ripple, 0.0, 1.0));
            }
            if (y >= hill2) return mix(0x2E6B30, 0x4F9A3F, (y - hill2) / 10);
            if (y >= hill1) return mix(0x6E9E5A, 0x3F7A3A, (y - hill1) / 12);
            return mix(0x4A8FD8, 0xCFE6F7, y / double(horizon));
        },
        w, h);
}

std::vector<fs::path> WriteTextures(const fs::path& folder) {
    std::vector<fs::path> written;
    for (const GalleryTexture& texture : Textures()) {
        const dDirectImagePtr tile = PaintPattern(texture.colour, kTextureTile, kTextureTile);
        const fs::path path = folder / (texture.name + ".jpg");
        // Tiles saved before a failure stay on disk, though the answer is empty.
        if (!tile || !WriteJpeg(path, *tile)) return {};
        written.push_back(path);
    }
    return written;
}
