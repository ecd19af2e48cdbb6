/*
 * Fills rectangles in images and device contexts, copies bitmap bits and draws a palette as a grid
 * of cells. The image and bitmap helpers write to pixel memory directly, while the swatch draws
 * its background and every cell through one stretched pixel.
 */
#include "animator/utils/image_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/model/colormap.h"
#include "core/model/image.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/dib_section.h"

namespace {

/// Fills (x, y, w, h) of the context with an opaque colour by stretching one pixel of it.
void fill_rect(platform::DeviceContext* dc, int x, int y, int w, int h,
               const dColorPacket& colour) {
    if (w <= 0 || h <= 0) return;
    auto pixel = platform::DibSection::Create(1, -1, 32, 0, nullptr);
    if (!pixel) return;
    // The bytes are packed as alpha, red, green, blue from the top: 200, 100, 50 becomes
    // 0xFFC86432.
    const uint32_t value =
        0xFF000000u | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | uint32_t(colour.b);
    std::memcpy(pixel->bits(), &value, sizeof value);
    // Declared after the pixel so that it is destroyed first, while the bitmap selected into it
    // still exists.
    platform::DeviceContext source;
    source.SelectObject(pixel.get());
    dc->StretchBlt(x, y, w, h, &source, 0, 0, 1, 1, platform::kSrcCopy);
}

} // namespace

void FillImageRect(dDirectImage* image, int x, int y, int w, int h, const ARGB& colour) {
    if (!image || !image->buffer()) return;
    // The edges are worked out in 64 bits so that x + w cannot overflow. With x = -5, w = 20 and
    // an image 10 wide, columns 0 to 9 are filled.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, image->width());
    const int64_t bottom = std::min<int64_t>(int64_t(y) + h, image->height());
    const uint32_t value = colour.get_xxxx();
    for (int64_t row = top; row < bottom; ++row) {
        uint32_t* pixels = image->pixels(int32_t(row));
        std::fill(pixels + left, pixels + std::max(left, right), value);
    }
}

bool CopyBitmapBits(const platform::DibSection& source, platform::DibSection& destination) {
    // The bits are copied as one block, so the row order must match too, or the picture would
    // arrive upside down.
    if (source.width() != destination.width() || source.height() != destination.height() ||
        source.bit_count() != destination.bit_count() ||
        source.top_down() != destination.top_down())
        return false;
    std::memcpy(destination.bits(), source.bits(),
                size_t(source.stride()) * size_t(source.height()));
    return true;
}

void DrawColormapSwatch(platform::DeviceContext* dc, const RECT& rect, const dColormap& colormap,
                        int background_index) {
    const int count = colormap.size();
    if (!dc || count <= 0) return;
    if (background_index < 0 || background_index >= count) background_index = 0;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    fill_rect(dc, rect.left, rect.top, width, height, colormap[background_index]);

    const int n = int(std::ceil(std::sqrt(double(count))));
    // For 216 entries and a width of 200, n is 15 and a cell is 13 wide; the 5 pixels left over
    // put the grid 2 from the left. In a rectangle too small for the grid the cells come to 0 and
    // only the background shows.
    const int cell_w = (width - 4) / n, cell_h = (height - 4) / n;
    const int x0 = rect.left + (width - cell_w * n) / 2;
    const int y0 = rect.top + (height - cell_h * n) / 2;
    for (int i = 0; i < count; ++i)
        fill_rect(dc, x0 + (i % n) * cell_w, y0 + (i / n) * cell_h, cell_w, cell_h, colormap[i]);
}
