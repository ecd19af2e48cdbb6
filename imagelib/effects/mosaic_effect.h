#pragma once
// Mosaics: the image is cut into blocks from the top-left corner (the last column and row of
// blocks cut off at the edges) and each block painted in one colour chosen by a rule, either
// flat or as a bevelled tile with lit and shaded edges.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the mosaics.
constexpr int dMosaicProgressId = 13203;
constexpr int dMosaic3DProgressId = 13204;

/// The block colour. K is a pixel's luma weighted by its alpha; a block with nothing opaque
/// to show becomes transparent white (0x00FFFFFF).
enum dMosaicType : int {
    dMosaicMean = 0,    ///< mean alpha, mean colour of the pixels with alpha; also any other value
    dMosaicDarkest = 1, ///< the pixel of least K; any transparent pixel: transparent white
    dMosaicBrightest = 2, ///< the pixel with alpha of greatest K
    dMosaicMedianK = 3,   ///< the pixel in the middle of the block ranked by K
    dMosaicMinimum = 4,   ///< each channel's minimum; any transparent pixel: transparent white
    dMosaicMaximum = 5,   ///< each channel's maximum over the pixels with alpha
    dMosaicMedian = 6,    ///< each channel's median (colours over the pixels with alpha)
};

/// Paints into dst (src's size) every blockWidth x blockHeight block of src in the colour
/// the rule chooses from it. Returns 0, dErrNoImage (missing image or sizes differ), dErrInvalidArg
/// (a block side below 1) or dErrCancelled (cancelled; later blocks stay unwritten); the code is
/// also left in src's status.
int dMosaicImage(dDirectImage* dst, const dDirectImage* src, int blockWidth, int blockHeight,
                 dMosaicType type);
/// A new image holding the mosaic of src; null on failure with the code in src's status.
dDirectImage* dMosaicImage(const dDirectImage* src, int blockWidth, int blockHeight,
                           dMosaicType type);

/// As dMosaicImage, with every block drawn as a tile whose bands of bevel + 1 pixels along
/// the edges are lit (top and left) and shaded (bottom and right) by strength percent of the
/// luma; sunken swaps them and shades the face. bevel must lie in 1 .. half the smaller block
/// side and strength must not be negative (else dErrInvalidArg).
int dMosaic3DImage(dDirectImage* dst, const dDirectImage* src, int blockWidth, int blockHeight,
                   int bevel, int strength, int sunken, dMosaicType type);
dDirectImage* dMosaic3DImage(const dDirectImage* src, int blockWidth, int blockHeight, int bevel,
                             int strength, int sunken, dMosaicType type);

QUOR_API_END
