/*
 * Copies palette DIBs between 1 and 8 bits and turns them by quarter turns. The Create functions
 * make an empty DIB and pass it to its copy member, which fills it row by row with the source's
 * indices; when that fails the new DIB is deleted and null comes back. Turning works on whole
 * bytes, so a 1-bit source is expanded, turned and packed again.
 */
#include "toolkit/display/index_dib_copies.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The stored height is negative for top-down DIBs, so its sign has to go before it can bound a
// loop.
int rows_of(const kroDib& dib) {
    return dib.height() < 0 ? -dib.height() : dib.height();
}

bool is_quarter_turn(int angle) {
    return angle == 0 || angle == 90 || angle == 180 || angle == 270;
}

bool is_index_depth(const kroDib& dib) {
    return dib.header() && dib.bits() && (dib.bit_count() == 1 || dib.bit_count() == 8);
}

/// Makes a new DIB and fills it; null when either fails.
template <class Dib, class Fill> Dib* made(Fill&& fill) {
    auto dib = std::unique_ptr<Dib>(new (std::nothrow) Dib);
    return dib && fill(*dib) ? dib.release() : nullptr;
}

} // namespace

bool kroIndexDib::flip_vertical() {
    const int rows = rows_of(*this);
    const size_t row_bytes = size_t(stride());
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[row_bytes]);
    if (!buffer) return false;
    // Rows are exchanged from the outside in, and the middle row of an odd count stays where it
    // is. Whole strides move, so this works at either depth.
    for (int k = 0; k < rows / 2; ++k) {
        uint8_t* a = pixel_address(0, k);
        uint8_t* b = pixel_address(0, rows - 1 - k);
        std::memcpy(buffer.get(), a, row_bytes);
        std::memcpy(a, b, row_bytes);
        std::memcpy(b, buffer.get(), row_bytes);
    }
    return true;
}

int kroIndexDib::index_at(int x, int y) const {
    const uint8_t* row = pixel_address(0, y);
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
    if (bit_count() == 1) return row[x / 8] >> (7 - x % 8) & 1;
    return row[x];
}

bool kroIndex8bDib::copy_from(const kroIndexDib& source) {
    if (!is_index_depth(source)) return false;
    const int w = source.width(), h = rows_of(source);
    // create releases this DIB's old contents first, so source must be a different DIB.
    if (!create(w, h, source.colour_count(), source.colour_table())) return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = pixel_address(0, y);
        if (source.bit_count() == 8) {
            std::memcpy(dst, source.pixel_address(0, y), size_t(w));
        } else {
            for (int x = 0; x < w; ++x)
                dst[x] = uint8_t(source.index_at(x, y));
        }
    }
    return true;
}

bool kroIndex8bDib::copy_rotated(const kroIndexDib& source, int angle) {
    // This DIB must already have its pixels, sized for the turned image; nothing is allocated
    // here.
    if (!is_quarter_turn(angle) || !is_index_depth(source) || !bits()) return false;
    const int sw = source.width(), sh = rows_of(source);
    const int dw = width(), dh = rows_of(*this);
    for (int j = 0; j < dh; ++j) {
        uint8_t* dst = pixel_address(0, j);
        for (int i = 0; i < dw; ++i) {
            // Each target pixel looks up the source pixel that lands on it. For a 3 × 2 source
            // turned by 90, target (0, 0) reads source (0, 1), the start of the last row, and
            // target (1, 2) reads (2, 0).
            int x = i, y = j;
            if (angle == 90) x = j, y = sh - 1 - i;
            if (angle == 180) x = sw - 1 - i, y = sh - 1 - j;
            if (angle == 270) x = sw - 1 - j, y = i;
            // Target pixels with no source counterpart keep their value when the sizes don't
            // correspond.
            if (x < 0 || y < 0 || x >= sw || y >= sh) continue;
            dst[i] = uint8_t(source.index_at(x, y));
        }
    }
    return true;
}

bool kroIndex1bDib::copy_from(const kroIndexDib& source) {
    if (!is_index_depth(source)) return false;
    const int w = source.width(), h = rows_of(source);
    if (!create(w, h, source.colour_count(), source.colour_table())) return false;
    // Only the bytes that hold pixels are counted, without the row's padding: 10 pixels take 2
    // bytes.
    const size_t row_bytes = size_t((w + 7) / 8);
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = pixel_address(0, y);
        if (source.bit_count() == 1) {
            std::memcpy(dst, source.pixel_address(0, y), row_bytes);
            continue;
        }
        // Every byte is cleared before its bits are set, the final partial one included.
        std::memset(dst, 0, row_bytes);
        const uint8_t* src = source.pixel_address(0, y);
        // Just the lowest bit of an index survives, so index 2 becomes 0 and index 3 becomes 1.
        for (int x = 0; x < w; ++x)
            if (src[x] & 1) dst[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return true;
}

kroIndexDib* CloneIndexDib(const kroIndexDib& source) {
    if (source.bit_count() == 1 && source.transparency_kind() == vTransparencyOpaque)
        return CreateIndex1bDibFrom(source);
    return CreateIndex8bDibFrom(source);
}

kroIndexDib* RotateIndexDib(const kroIndexDib& source, int angle) {
    if (!is_quarter_turn(angle)) return nullptr;
    if (source.bit_count() == 1) return CreateRotatedIndex1bDib(source, angle);
    return CreateRotatedIndex8bDib(source, angle);
}

kroIndex8bDib* CreateIndex8bDibFrom(const kroIndexDib& source) {
    return made<kroIndex8bDib>([&](kroIndex8bDib& dib) { return dib.copy_from(source); });
}

kroIndex1bDib* CreateIndex1bDibFrom(const kroIndexDib& source) {
    return made<kroIndex1bDib>([&](kroIndex1bDib& dib) { return dib.copy_from(source); });
}

kroIndex8bDib* CreateRotatedIndex8bDib(const kroIndexDib& source, int angle) {
    if (!is_quarter_turn(angle) || !is_index_depth(source)) return nullptr;
    // A quarter turn to either side exchanges the sides, so a 3 × 2 source needs a 2 × 3 target.
    const bool swap = angle == 90 || angle == 270;
    const int w = swap ? rows_of(source) : source.width();
    const int h = swap ? source.width() : rows_of(source);
    return made<kroIndex8bDib>([&](kroIndex8bDib& dib) {
        // create has to come first, because copy_rotated refuses a DIB without pixels.
        return dib.create(w, h, source.colour_count(), source.colour_table()) &&
               dib.copy_rotated(source, angle);
    });
}

kroIndex1bDib* CreateRotatedIndex1bDib(const kroIndexDib& source, int angle) {
    const std::unique_ptr<kroIndex8bDib> expanded(CreateIndex8bDibFrom(source));
    if (!expanded) return nullptr;
    const std::unique_ptr<kroIndex8bDib> turned(CreateRotatedIndex8bDib(*expanded, angle));
    // Indices expanded from 1 bit are 0 or 1, so packing them again loses nothing.
    return turned ? CreateIndex1bDibFrom(*turned) : nullptr;
}
