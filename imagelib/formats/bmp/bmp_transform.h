#pragma once
// Conversions between raw BMP rasters and the library's images: a BMP of any depth into a
// true-colour image or (1, 4, 8 bits) a palette image; true-colour and palette images into
// 8-, 16-, 24- and 32-bit BMPs; and a true-colour image into an 8-bit BMP with a palette
// chosen and pixels mapped by the dithering engine.

#include "compose/dither_arg.h"
#include "core/api/quor_api.h"
#include "core/model/image.h"
#include "formats/bmp/bmp_image.h"

QUOR_API_BEGIN

/// Progress id of the BMP-to-image conversions.
constexpr int dBMPConvertProgressId = 16002;

/// Options of dTransformBMP8Image: those of dDitherArg, then two of its own.
struct dTransformBMPArg : dDitherArg {
    int reserved2 = 0; ///< not read
    int top_down = 0;  ///< creating form: nonzero makes the new BMP top-down
};

/// Every pixel of src (top row first, alpha 255) into dst of the same size; progress on
/// dst's monitor. 0; dErrNoSource missing image; dErrBadSize sizes differ or a depth this cannot
/// convert (24 bits with bit fields); dErrCancelled cancelled (later rows left as they were).
int dBMPTransformDirectImage(dDirectImage* dst, const dBMPImage* src);
dDirectImage* dBMPTransformDirectImage(const dBMPImage* src);

/// A 1-, 4- or 8-bit src into dst: its palette as dst's colormap, its indices with alpha
/// 255. Codes as above; dErrBadSize also for other depths.
int dBMPTransformPseudoImage(dPseudoImage* dst, const dBMPImage* src);
dPseudoImage* dBMPTransformPseudoImage(const dBMPImage* src);

/// src into dst's 16-, 24- or 32-bit raster (bits must equal dst's bit count); dst's own
/// header decides the row order and, for bit fields, the masks. top_down is not read.
int dTransformBMPImage(dBMPImage* dst, const dDirectImage* src, int bits, int top_down);
/// A new BMP of src's size and bits (24 unless 16 or 32), rows top first when top_down.
dBMPImage* dTransformBMPImage(const dDirectImage* src, int bits, int top_down);

/// src into dst's 8-bit raster (palette from the colormap, raster the indices) or its 16-,
/// 24- or 32-bit raster (the colours of the indices). dErrUnsupported for 1 or 4 bits; dErrNoSource
/// when src has no colormap.
int dTransformBMPImage(dBMPImage* dst, const dPseudoImage* src, int bits, int top_down);
/// A new 8-bit BMP of src's size: only bits = 8 succeeds.
dBMPImage* dTransformBMPImage(const dPseudoImage* src, int bits, int top_down);

/// src into dst's 8-bit raster by the dithering engine: a pattern's colormap, or a given
/// colormap, a colour cube, an 8-8-4 cube or an octree palette mapped by nearest colour
/// (method 0) or Floyd-Steinberg (any other method). dst's palette receives the colormap's
/// first 256 entries. A null record means the defaults. Failures in src's status.
int dTransformBMP8Image(dBMPImage* dst, const dDirectImage* src, const dTransformBMPArg* arg);
dBMPImage* dTransformBMP8Image(const dDirectImage* src, const dTransformBMPArg* arg);

QUOR_API_END
