#pragma once
// Colour values of the library's interface.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// A colour of four bytes r, g, b, a; alpha 255 is opaque. Packed it reads 0xAARRGGBB.
struct ARGB {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    ARGB() = default;
    ARGB(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    ARGB(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
        : r(red), g(green), b(blue), a(alpha) {}

    uint32_t get_xxxx() const {
        return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }
    void set_xxxx(uint32_t v) {
        a = uint8_t(v >> 24), r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
    }
};

struct RGBPacket {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    RGBPacket() = default;
    RGBPacket(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
};

QUOR_API_END
