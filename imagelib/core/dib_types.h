#pragma once
// The palette entry records of device-independent bitmaps and display palettes, laid out
// byte for byte as they are stored in files and on the clipboard.

#include <cstdint>

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

/// Flag of a palette entry that must not be matched to an existing display colour.
constexpr uint8_t PC_NOCOLLAPSE = 4;

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
