/*
 * Copies and stretches pixels between device contexts, each of which draws on a raw 32-bit surface
 * or on a selected `DibSection`; the surface takes precedence throughout. Each transfer picks its
 * path once: whole 32-bit words when both sides have them, a 256-entry colour table from an 8-bit
 * source to 32-bit rows, and otherwise one pixel at a time through `put`. Row access does no range
 * checks, so the transfers clip before they touch a row. Only `SRCCOPY` is carried out.
 */
#include "platform/drawing/device_context.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/model/image.h"
#include "platform/drawing/screen_depth.h"

namespace platform {

namespace {

// The first table entry nearest (squared distance) to a 0xAARRGGBB colour.
int nearest_table_index(const DibSection& dib, uint32_t colour) {
    int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    int best = 0;
    // -1 means that no entry has been measured yet. The strict comparison below keeps the earlier
    // entry on a tie. For 0xFF800000 and a table of black and white, black is 128² = 16384 away
    // and white 127² + 255² + 255² = 146179, so index 0 is chosen.
    long best_distance = -1;
    for (int i = 0; i < dib.color_count(); ++i) {
        const RGBQUAD& q = dib.color_table()[i];
        long dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) best = i, best_distance = distance;
    }
    return best;
}

} // namespace

Surface SurfaceOf(dDirectImage* image) {
    if (!image || !image->buffer()) return {};
    return {image->pixels(0), image->width(), image->height(), image->line_size()};
}

DibSection* DeviceContext::SelectObject(DibSection* bitmap) {
    // A context over a surface takes no bitmap. Null is also the answer when nothing was selected
    // before, so it does not tell the two cases apart.
    if (surface_.pixels) return nullptr;
    DibSection* previous = bitmap_;
    bitmap_ = bitmap;
    return previous;
}

int DeviceContext::GetDeviceCaps(int index) const {
    return index == BITSPIXEL ? ScreenBitsPerPixel() : 0;
}

int DeviceContext::SetStretchBltMode(int mode) {
    int previous = stretch_mode_;
    stretch_mode_ = mode;
    return previous;
}

Palette* DeviceContext::SelectPalette(Palette* palette, bool) {
    Palette* previous = palette_;
    palette_ = palette;
    // Counts every call, even one that selects the same palette or null.
    ++palette_selections_;
    return previous;
}

int DeviceContext::RealizePalette() {
    // Above 8 bits per pixel there is no palette to realize, so the count is 0.
    if (!palette_ || ScreenBitsPerPixel() > 8) return 0;
    return palette_->GetEntryCount();
}

int32_t DeviceContext::width() const {
    return surface_.pixels ? surface_.width : bitmap_ ? bitmap_->width() : 0;
}

int32_t DeviceContext::height() const {
    return surface_.pixels ? surface_.height : bitmap_ ? bitmap_->height() : 0;
}

bool DeviceContext::inside(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width() && y < height();
}

uint32_t DeviceContext::GetPixel(int32_t x, int32_t y) const {
    // With neither surface nor bitmap the size is 0 by 0, so this test also keeps the code below
    // from using a null `bitmap_`.
    if (!inside(x, y)) return 0;
    // The stride counts bytes, so the row is found through a byte pointer and only then indexed in
    // pixels.
    if (surface_.pixels)
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(surface_.pixels) +
                                                 int64_t(y) * surface_.stride)[x];
    return bitmap_->color_at(x, y);
}

bool DeviceContext::tables_match(const DeviceContext& src) const {
    // The source table may be the shorter one, since only its indices travel. 16 colours match a
    // table of 256 that begins with the same 16, but not the other way round.
    if (surface_.pixels || !bitmap_ || !bitmap_->indexed() || src.surface_.pixels || !src.bitmap_ ||
        !src.bitmap_->indexed() || src.bitmap_->color_count() > bitmap_->color_count())
        return false;
    // Colours decide; the reserved bytes are not part of them.
    for (int i = 0; i < src.bitmap_->color_count(); ++i) {
        const RGBQUAD& a = src.bitmap_->color_table()[i];
        const RGBQUAD& b = bitmap_->color_table()[i];
        if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue)
            return false;
    }
    return true;
}

// Writes one source pixel. Between indexed bitmaps with the same colours the index itself
// travels; into any other indexed bitmap the nearest table colour is chosen.
void DeviceContext::put(int32_t x, int32_t y, const DeviceContext& src, int32_t sx, int32_t sy,
                        bool same_table) {
    if (same_table) {
        bitmap_->set_index(x, y, src.bitmap_->index_at(sx, sy));
        return;
    }
    uint32_t colour = src.GetPixel(sx, sy);
    if (surface_.pixels) {
        reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(surface_.pixels) +
                                    int64_t(y) * surface_.stride)[x] = colour;
    } else if (bitmap_->bit_count() == 32) {
        reinterpret_cast<uint32_t*>(bitmap_->row(y))[x] = colour;
    } else if (bitmap_->bit_count() == 24) {
        uint8_t* p = bitmap_->row(y) + x * 3;
        // The bytes lie in the order blue, green, red: 0xFF112233 is stored as 33 22 11.
        p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
    } else if (bitmap_->bit_count() == 16) {
        // Keeps the top five bits of each channel, with red at bit 10, green at bit 5 and blue at
        // bit 0. 0xFFFF8000 gives 31 << 10 | 16 << 5 | 0 = 0x7E00.
        reinterpret_cast<uint16_t*>(bitmap_->row(y))[x] =
            uint16_t((colour >> 19 & 31) << 10 | (colour >> 11 & 31) << 5 | (colour >> 3 & 31));
    } else {
        // Searches the whole colour table for each pixel, which makes this the slowest branch.
        bitmap_->set_index(x, y, nearest_table_index(*bitmap_, colour));
    }
}

// Also serves as a test: null means that the target does not have 32-bit pixels. The row number is
// not checked, so callers clip it first.
uint32_t* DeviceContext::word_row(int32_t y) const {
    if (surface_.pixels)
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(surface_.pixels) +
                                           int64_t(y) * surface_.stride);
    return bitmap_ && bitmap_->bit_count() == 32 ? reinterpret_cast<uint32_t*>(bitmap_->row(y))
                                                 : nullptr;
}

bool DeviceContext::indexed8_source() const {
    return !surface_.pixels && bitmap_ && bitmap_->bit_count() == 8;
}

// The colours of an 8-bit source's indices as color_at gives them, for whole-row lookups.
void DeviceContext::colour_lookup(uint32_t table[256]) const {
    for (int i = 0; i < 256; ++i) {
        // Indices past the end of a short table take the colour of entry 0, so each possible byte
        // has a defined result.
        const RGBQUAD& q = bitmap_->color_table()[i < bitmap_->color_count() ? i : 0];
        table[i] = 0xFF000000u | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
    }
}

bool DeviceContext::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext* src,
                           int32_t sx, int32_t sy, uint32_t rop) {
    if (!src || w <= 0 || h <= 0 || rop != SRCCOPY) return false;
    // Clip once against both sides, so that the rows below touch only valid pixels.
    int32_t x0 = std::max({0, -x, -sx}), y0 = std::max({0, -y, -sy});
    // The bounds are offsets within the copied rectangle, so they apply to both sides alike. With
    // x = -3, sx = 0, w = 10, a target 5 wide and a source 20 wide, x0 is 3 and x1 is min(10, 8,
    // 20) = 8: source columns 3 to 7 land in target columns 0 to 4.
    int32_t x1 = std::min({w, width() - x, src->width() - sx});
    int32_t y1 = std::min({h, height() - y, src->height() - sy});
    // A rectangle clipped away entirely counts as success; false is kept for arguments that are
    // refused.
    if (x0 >= x1 || y0 >= y1) return true;
    bool same_table = tables_match(*src);
    bool words = word_row(0) && src->word_row(0);
    bool lookup = word_row(0) && src->indexed8_source();
    uint32_t table[256];
    if (lookup) src->colour_lookup(table);
    for (int32_t j = y0; j < y1; ++j) {
        if (words) {
            // `memmove` allows the two stretches to overlap within a row when a context is copied
            // onto itself.
            std::memmove(word_row(y + j) + x + x0, src->word_row(sy + j) + sx + x0,
                         size_t(x1 - x0) * 4);
        } else if (lookup) {
            uint32_t* out = word_row(y + j) + x;
            const uint8_t* in = src->bitmap_->row(sy + j) + sx;
            for (int32_t i = x0; i < x1; ++i)
                out[i] = table[in[i]];
        } else {
            for (int32_t i = x0; i < x1; ++i)
                put(x + i, y + j, *src, sx + i, sy + j, same_table);
        }
    }
    return true;
}

bool DeviceContext::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext* src,
                               int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
    if (!src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || rop != SRCCOPY) return false;
    if (word_row(0) && src->word_row(0)) return stretch_words(x, y, w, h, *src, sx, sy, sw, sh);
    bool same_table = tables_match(*src);
    bool lookup = word_row(0) && src->indexed8_source();
    uint32_t table[256];
    if (lookup) src->colour_lookup(table);
    for (int32_t j = 0; j < h; ++j) {
        // Samples at the middle of each target row, in whole numbers. Shrinking 4 rows to 2 takes
        // rows 1 and 3; stretching 2 rows to 4 takes 0, 0, 1, 1.
        int64_t syy = sy + ((2 * int64_t(j) + 1) * sh) / (2 * int64_t(h));
        // Clipping happens per row and column, after the source position is known. Trimming the
        // rectangle beforehand would change the scale.
        if (y + j < 0 || y + j >= height() || syy < 0 || syy >= src->height()) continue;
        for (int32_t i = 0; i < w; ++i) {
            int64_t sxx = sx + ((2 * int64_t(i) + 1) * sw) / (2 * int64_t(w));
            if (x + i < 0 || x + i >= width() || sxx < 0 || sxx >= src->width()) continue;
            if (lookup)
                word_row(y + j)[x + i] = table[src->bitmap_->row(int32_t(syy))[sxx]];
            else
                put(x + i, y + j, *src, int32_t(sxx), int32_t(syy), same_table);
        }
    }
    return true;
}

bool DeviceContext::stretch_words(int32_t x, int32_t y, int32_t w, int32_t h,
                                  const DeviceContext& src, int32_t sx, int32_t sy, int32_t sw,
                                  int32_t sh) {
    // The same sampling as the general path, with the source column of every destination
    // column worked out once; a row that samples the same source row as the one above it
    // is a copy of that row.
    std::vector<int32_t> columns;
    // The target column offset of the first visible sample. Source columns never decrease as `i`
    // grows, so the visible ones form one unbroken run and `columns[i]` belongs to offset `first +
    // i`. With x = -2 and w = 6 on a wide enough target and source, `first` is 2 and writing
    // starts at target column 0.
    int32_t first = -1;
    for (int32_t i = 0; i < w; ++i) {
        int64_t sxx = sx + ((2 * int64_t(i) + 1) * sw) / (2 * int64_t(w));
        if (x + i < 0 || x + i >= width() || sxx < 0 || sxx >= src.width()) continue;
        if (first < 0) first = i;
        columns.push_back(int32_t(sxx));
    }
    if (columns.empty()) return true;
    const uint32_t* previous = nullptr;
    int64_t previous_source = -1;
    for (int32_t j = 0; j < h; ++j) {
        int64_t syy = sy + ((2 * int64_t(j) + 1) * sh) / (2 * int64_t(h));
        if (y + j < 0 || y + j >= height() || syy < 0 || syy >= src.height()) continue;
        uint32_t* out = word_row(y + j) + x + first;
        // Equal source rows follow each other directly, so remembering one row is enough. When 2
        // rows become 4, the second and fourth are plain copies.
        if (syy == previous_source && previous) {
            std::memcpy(out, previous, columns.size() * 4);
        } else {
            const uint32_t* in = src.word_row(int32_t(syy));
            for (size_t i = 0; i < columns.size(); ++i)
                out[i] = in[columns[i]];
        }
        previous = out;
        previous_source = syy;
    }
    return true;
}

} // namespace platform
