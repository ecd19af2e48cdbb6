#pragma once
// FlashPix files for the FlashPix tests, written by the file class itself.

#include <string>

#include "formats/fpx/fpx_image_file.h"

/// A width x height true-colour image whose pixels follow their position, alpha 200.
inline dDirectImage fpx_test_image(int width, int height) {
    dDirectImage image;
    image.set_dimension(width, height, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels(y)[x] = 200u << 24 | uint32_t(x * 255 / width) << 16 |
                                 uint32_t(y * 255 / height) << 8 | 0x40;
    return image;
}

/// A width x height greyscale pseudo image: index x + y, alpha 255 - x (or 255 when opaque).
inline dPseudoImage fpx_grey_image(int width, int height, bool opaque = false) {
    dPseudoImage grey;
    grey.set_dimension(width, height, nullptr);
    dColormap map(256);
    for (int i = 0; i < 256; ++i)
        map.set_color(i, i, i, i, 255);
    grey.set_colormap(map);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.pixels(y)[x] = uint16_t((opaque ? 255 : 255 - x) << 8 | ((x + y) & 0xFF));
    return grey;
}

/// Writes image to path as a FlashPix file; the write's answer.
inline int write_fpx(const dImage& image, const std::string& path, bool jpeg = false) {
    dFPXImageFile file;
    file.set_image(&image, false);
    if (jpeg) file.set_encoding(dEncodingJPEG);
    return file.write(path.c_str());
}
