#pragma once
// The tips a freehand stroke stamps and the brush size window shows: true-colour images
// cleared to transparent black with a hard disc, a soft disc or a square in one colour.
// Each generator returns a new image the caller owns, or null when it cannot be made (a
// size of 0 or less included). The centre of a size x size image is (size / 2, size / 2),
// so an even size puts it half a pixel right of and below the middle.

#include <cstdint>

class dDirectImage;

/// The pixel of a 0x00BBGGRR colour with an alpha, as true-colour images store it.
uint32_t TipPixel(uint32_t colour, int32_t alpha);

/// A disc of `diameter` in a size x size image; the rim (squared distance equal to the
/// whole part of r squared) gets half the alpha; a diameter of 1 or less sets the centre
/// pixel only.
dDirectImage* MakeHardRoundTip(uint32_t colour, int32_t alpha, int32_t size, int32_t diameter);
/// A soft disc filling a size x size image: alpha x (1 - (d / r)^2)^2, truncated.
dDirectImage* MakeSoftRoundTip(uint32_t colour, int32_t alpha, int32_t size);
/// A soft disc of `diameter` centred in a size x size image; a larger disc is cut.
dDirectImage* MakeSoftRoundTipIn(uint32_t colour, int32_t alpha, int32_t size, int32_t diameter);
/// A filled side x side square centred in a size x size image.
dDirectImage* MakeSquareTip(uint32_t colour, int32_t alpha, int32_t size, int32_t side);
/// A size x size image of transparent black; null when it cannot be made.
dDirectImage* MakeClearImage(int32_t width, int32_t height);
