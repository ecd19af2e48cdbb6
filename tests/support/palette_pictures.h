#pragma once
// Pictures for the tests of the GIF exports, which reduce a true-colour picture to a
// palette, and the colours a written GIF holds, read back with the library's GIF file class.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "formats/gif/gif_image_file.h"

/// Side of the test pictures: the banner text.
inline constexpr int kPalettePictureWidth = 300;
inline constexpr int kPalettePictureHeight = 80;

/// Red text anti-aliased on white, as a text tool draws it: a band of pixels whose coverage
/// takes 202 levels, each pixel red and white mixed by it; white and red themselves among
/// them. 202 colours, most of them sharing their top six bits of every channel with a
/// neighbour (255,255,255 and 255,254,254 are two of them). With `clear`, the left quarter
/// of the picture is fully transparent.
inline dDirectImagePtr RedTextPicture(bool clear = false) {
    dDirectImagePtr image(dCreateDirectImage());
    image->set_dimension(kPalettePictureWidth, kPalettePictureHeight, nullptr);
    for (int y = 0; y < kPalettePictureHeight; ++y)
        for (int x = 0; x < kPalettePictureWidth; ++x) {
            const int level = y >= 20 && y < 60 ? (x + 7 * y) % 202 : 0;
            const uint32_t rest = uint32_t(255 - level * 255 / 201);
            const uint32_t alpha = clear && x < kPalettePictureWidth / 4 ? 0u : 255u;
            image->pixels(y)[x] = alpha << 24 | 0xFF0000u | rest << 8 | rest;
        }
    return image;
}

/// A picture of more colours than a palette holds: two gradients and a checker.
inline dDirectImagePtr ManyColourPicture() {
    dDirectImagePtr image(dCreateDirectImage());
    image->set_dimension(kPalettePictureWidth, kPalettePictureHeight, nullptr);
    for (int y = 0; y < kPalettePictureHeight; ++y)
        for (int x = 0; x < kPalettePictureWidth; ++x) {
            const uint32_t r = uint32_t(x * 255 / (kPalettePictureWidth - 1));
            const uint32_t g = uint32_t(y * 255 / (kPalettePictureHeight - 1));
            const uint32_t b = (x / 10 + y / 10) % 2 ? 220u : uint32_t(x * y % 97);
            image->pixels(y)[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return image;
}

/// The colours of a picture's pixels, 0x00RRGGBB, row by row.
inline std::vector<uint32_t> PictureColours(const dDirectImage& image) {
    std::vector<uint32_t> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.push_back(image.pixels(y)[x] & 0xFFFFFFu);
    return colours;
}

/// The colours of the pixels of a GIF file's first image, 0x00RRGGBB, row by row; with
/// `opaque_only`, the pixels on the transparent entry are left out. Empty when the file
/// does not read.
inline std::vector<uint32_t> GifColours(const std::string& path, bool opaque_only = false) {
    dGifImageFile file;
    if (file.read(path.c_str()) < 0) return {};
    const auto* image = dynamic_cast<const dPseudoImage*>(file.image());
    if (!image || !image->colormap()) return {};
    const dColormap& map = *image->colormap();
    std::vector<uint32_t> colours;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const int index = image->pixels(y)[x] & 0xFF;
            if (opaque_only && file.transparent() && index == file.transparent_color_index())
                continue;
            const dColorPacket& entry = map[index];
            colours.push_back(uint32_t(entry.r) << 16 | uint32_t(entry.g) << 8 | entry.b);
        }
    return colours;
}

/// The colours of the picture's opaque pixels, row by row.
inline std::vector<uint32_t> OpaqueColours(const dDirectImage& image) {
    std::vector<uint32_t> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixels(y)[x] >> 24 != 0) colours.push_back(image.pixels(y)[x] & 0xFFFFFFu);
    return colours;
}

/// The 64-bit FNV-1a hash of a file's bytes, to hold a written file to the bytes it had.
inline uint64_t FileHash(const std::string& path) {
    uint64_t hash = 0xCBF29CE484222325ull;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        hash = (hash ^ uint64_t(uint8_t(c))) * 0x100000001B3ull;
    std::fclose(file);
    return hash;
}
