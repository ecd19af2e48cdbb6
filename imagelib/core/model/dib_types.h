#pragma once
// The palette entry records of device-independent bitmaps and display palettes, laid out
// byte for byte as they are stored in files and on the clipboard.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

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

/// The information header of a device-independent bitmap, as Windows lays it out.
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight; ///< negative for rows stored top row first
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

/// The start of a packed device-independent bitmap: the header, then its colour table
/// (declared with one entry, as Windows does; the table runs on past it).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

/// Compression kinds of BITMAPINFOHEADER::biCompression.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
/// Bit fields with a fourth, alpha mask.
constexpr uint32_t BI_ALPHABITFIELDS = 6;

/// A rectangle with inclusive or exclusive corners, as its user states.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

/// A point as the Windows interface records it.
struct POINT {
    int32_t x;
    int32_t y;
};

/// The raster operation that copies the source unchanged.
constexpr uint32_t SRCCOPY = 0x00CC0020;

QUOR_API_END
