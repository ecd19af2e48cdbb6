#pragma once
// Small images for the geometry and tone tests.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

using DirectPtr = dDirectImagePtr;
using PseudoPtr = dPseudoImagePtr;

/// A w x h direct image whose pixel (x, y) is f(x, y).
template <class F> DirectPtr make_direct(int w, int h, F f) {
    DirectPtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = uint32_t(f(x, y));
    return image;
}

/// A w x h direct image of distinct pseudo-random pixels (alpha included).
inline DirectPtr noise_direct(int w, int h, uint32_t seed = 1) {
    return make_direct(w, h, [&](int, int) {
        seed = seed * 214013u + 2531011u;
        uint32_t a = seed >> 8;
        seed = seed * 214013u + 2531011u;
        return (a << 16) ^ (seed >> 12);
    });
}

/// A w x h palette image whose pixel (x, y) is f(x, y).
template <class F> PseudoPtr make_pseudo(int w, int h, F f) {
    PseudoPtr image(dCreatePseudoImage());
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = uint16_t(f(x, y));
    return image;
}

/// Every pixel of an image, rows top first.
template <class Image> auto pixels_of(const Image& image) {
    using Pixel = std::remove_pointer_t<decltype(image.pixels(0))>;
    std::vector<Pixel> out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.pixels(y), image.pixels(y) + image.width());
    return out;
}
