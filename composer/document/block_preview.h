#pragma once
// A drag's warp made at the view's scale and shown at document scale: each of its pixels
// fills a step x step block of the object's placement. Pixel (x, y) of the placement shows
// the small image's pixel (x / step - frame.x, y / step - frame.y), held to its edges. The
// view needs no more than the blocks, so the placement is drawn from the small image in
// strips that stay in the cache, and spread whole only for code that asks for its pixels.

#include <cstdint>

#include "composer/document/placement_strips.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

struct BlockPreview {
    /// The warp at the view's scale.
    const dDirectImage* image = nullptr;
    /// Where the image lies, in blocks from the placement's top-left, and its size.
    dRectangle frame{0, 0, 0, 0};
    /// The document pixels one block covers across.
    int32_t step = 1;
};

/// Writes the blocks over the whole of `out`, whose size is the placement's.
void SpreadBlocks(const BlockPreview& preview, dDirectImage& out);

/// Composites the w x h part from (sx, sy) of the placement, whose size is `size`, onto dst at
/// (dx, dy) as the normal mode does with `opacity`: the same pixels as compositing the
/// spread placement. It goes through strips of a few rows at a time (RunStrips), drawing
/// only the columns a strip shows anything in. False, with nothing drawn,
/// when the part is not inside the placement or when the strips cannot be had: the caller
/// then composites the spread placement.
bool CompositeBlocks(const BlockPreview& preview, const dSize& size, dDirectImage* dst, int32_t dx,
                     int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy, uint8_t opacity,
                     StripBuffers& strips);
