/*
 * Builds device-independent pixel blocks and gives access to their pixels. Create and Adopt both
 * start from Empty, which checks the shape and sets the size, stride and colour table; they differ
 * in where the pixels come from. Pixel access goes through row, so y counts from the top in either
 * storage order. Coordinates are not checked here: x and y must lie inside the section.
 */
#include "platform/drawing/dib_section.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <utility>

namespace platform {

namespace {

bool supported_depth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

std::unique_ptr<DibSection> DibSection::Empty(int32_t width, int32_t height, int bits, int colours,
                                              const RGBQUAD* table) {
    if (width <= 0 || height == 0 || height == INT32_MIN || !supported_depth(bits)) return nullptr;
    // An indexed depth needs at least one colour and at most 2^bits, so 4 bits take 1 to 16;
    // deeper pixels hold their own colour and must pass 0.
    if (bits <= 8 ? (colours < 1 || colours > (1 << bits)) : colours != 0) return nullptr;
    int64_t rows = std::abs(int64_t(height));
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    int64_t stride = (int64_t(width) * bits + 31) / 32 * 4;
    if (stride * rows > INT_MAX) return nullptr;

    std::unique_ptr<DibSection> dib(new (std::nothrow) DibSection);
    if (!dib) return nullptr;
    try {
        dib->table_.assign(size_t(colours), RGBQUAD{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (table) std::copy_n(table, colours, dib->table_.begin());
    dib->width_ = width;
    dib->height_ = int32_t(rows);
    dib->top_down_ = height < 0;
    dib->bits_ = bits;
    dib->stride_ = int(stride);
    return dib;
}

std::unique_ptr<DibSection> DibSection::Create(int32_t width, int32_t height, int bits, int colours,
                                               const RGBQUAD* table) {
    std::unique_ptr<DibSection> dib = Empty(width, height, bits, colours, table);
    if (!dib) return nullptr;
    dib->pixels_ = dPixelBlock::zeroed(size_t(dib->stride_) * size_t(dib->height_));
    if (dib->pixels_.empty()) return nullptr;
    return dib;
}

std::unique_ptr<DibSection> DibSection::Adopt(int32_t width, int32_t height, int bits, int colours,
                                              const RGBQUAD* table, dPixelBlock& pixels) {
    std::unique_ptr<DibSection> dib = Empty(width, height, bits, colours, table);
    // The size is compared before the move, so a refused block stays with the caller.
    if (!dib || pixels.size() != size_t(dib->stride_) * size_t(dib->height_)) return nullptr;
    dib->pixels_ = std::move(pixels);
    return dib;
}

int DibSection::SetDIBColorTable(int start, int count, const RGBQUAD* entries) {
    if (!entries || start < 0 || count <= 0 || start >= color_count()) return 0;
    int n = std::min(count, color_count() - start);
    std::copy_n(entries, n, table_.begin() + start);
    return n;
}

int DibSection::index_at(int32_t x, int32_t y) const {
    const uint8_t* r = row(y);
    switch (bits_) {
    case 8:
        return r[x];
    case 4:
        return x & 1 ? r[x / 2] & 0x0F : r[x / 2] >> 4;
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5.
        return (r[x / 8] >> (7 - x % 8)) & 1;
    default:
        return 0;
    }
}

void DibSection::set_index(int32_t x, int32_t y, int index) {
    uint8_t* r = row(y);
    switch (bits_) {
    case 8:
        r[x] = uint8_t(index);
        break;
    case 4:
        // Two pixels share a byte, even x in the high half, so the neighbour's half is kept.
        r[x / 2] = x & 1 ? uint8_t((r[x / 2] & 0xF0) | (index & 0x0F))
                         : uint8_t((r[x / 2] & 0x0F) | (index & 0x0F) << 4);
        break;
    case 1: {
        uint8_t bit = uint8_t(0x80 >> (x % 8));
        r[x / 8] = index & 1 ? r[x / 8] | bit : r[x / 8] & ~bit;
        break;
    }
    default:
        break;
    }
}

uint32_t DibSection::color_at(int32_t x, int32_t y) const {
    const uint8_t* r = row(y);
    if (bits_ == 32) return reinterpret_cast<const uint32_t*>(r)[x];
    if (bits_ == 24) {
        const uint8_t* p = r + x * 3;
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    if (bits_ == 16) {
        // 5-5-5 fields, each widened to 8 bits by repeating its top bits.
        unsigned v = reinterpret_cast<const uint16_t*>(r)[x];
        unsigned red = v >> 10 & 31, green = v >> 5 & 31, blue = v & 31;
        // A field of 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
        return 0xFF000000u | (red << 3 | red >> 2) << 16 | (green << 3 | green >> 2) << 8 |
               (blue << 3 | blue >> 2);
    }
    int index = index_at(x, y);
    // The table may be shorter than 2^bits, so a stored index can lie beyond it; entry 0 exists
    // because Empty demands at least one colour.
    const RGBQUAD& q = table_[index < color_count() ? index : 0];
    return 0xFF000000u | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
}

} // namespace platform
