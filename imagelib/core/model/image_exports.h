/*
 * Declares the whole-image calls for direct (32-bit) and pseudo (16-bit) images. Operations that
 * are given a destination answer an int code, while the overloads without one build the result and
 * answer a new image. Block copies take coordinates or a rectangle with a source origin.
 */
#pragma once
// Exports that make, copy, promote and destroy whole images.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of these exports.
constexpr int dCopyImageProgressId = 11001;
constexpr int dPromoteImageProgressId = 16001;
constexpr int dAlphamapProgressId = 17001;

/// Channel bits of dCopyImage on direct images.
enum dDirectChannel : int {
    // Bits combine with |; a channel left out keeps the destination's value.
    dChannelAlpha = 1,
    dChannelRed = 2,
    dChannelGreen = 4,
    dChannelBlue = 8
};
/// Channel bits of dCopyImage on pseudo images.
enum dPseudoChannel : int { dChannelIndex = 1, dChannelIndexAlpha = 2 };

dDirectImage* dCreateDirectImage();
// A null src gives an empty image; a null answer means the image or its copy could not be made.
dDirectImage* dCreateDirectImage(const dDirectImage* src);
dPseudoImage* dCreatePseudoImage();
dPseudoImage* dCreatePseudoImage(const dPseudoImage* src);
void dDestroyImage(dImage* image);
void dDestroyDirectImage(dDirectImage* image);
void dDestroyPseudoImage(dPseudoImage* image);

int dCopyImage(dDirectImage* dst, int x, int y, int32_t w, int32_t h, const dDirectImage* src,
               int sx, int sy, int channels);
int dCopyImage(dDirectImage* dst, const dRectangle& r, const dDirectImage* src,
               const dPoint& origin, int channels);
int dCopyImage(dDirectImage* dst, const dDirectImage* src, int channels);
int dCopyImage(dPseudoImage* dst, int x, int y, int32_t w, int32_t h, const dPseudoImage* src,
               int sx, int sy, int channels);
int dCopyImage(dPseudoImage* dst, const dRectangle& r, const dPseudoImage* src,
               const dPoint& origin, int channels);
// Starts at (0, 0) in both images and covers the smaller width and the smaller height.
int dCopyImage(dPseudoImage* dst, const dPseudoImage* src, int channels);

int dPromoteImage(dDirectImage* dst, const dPseudoImage* src);
dDirectImage* dPromoteImage(const dPseudoImage* src);

// Both images must have the same size.
int dCreateAlphamapImage(dDirectImage* dst, const dDirectImage* src);
dDirectImage* dCreateAlphamapImage(const dDirectImage* src);

QUOR_API_END
