#pragma once
// Small images for the toolkit tests.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/model/image.h"

/// A w × h palette image of `colours` entries, entry i = (i, 2i, 3i), every pixel 0.
inline std::unique_ptr<dPseudoImage> make_pseudo(int w, int h, int colours) {
    auto image = std::make_unique<dPseudoImage>();
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = 0xFF00;
    dColormap map(colours);
    for (int i = 0; i < colours; ++i)
        map[i].r = uint8_t(i), map[i].g = uint8_t(2 * i), map[i].b = uint8_t(3 * i);
    image->set_colormap(map);
    return image;
}

/// A w × h true-colour image filled with `colour`.
inline std::unique_ptr<dDirectImage> make_direct(int w, int h, uint32_t colour) {
    auto image = std::make_unique<dDirectImage>();
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = colour;
    return image;
}
