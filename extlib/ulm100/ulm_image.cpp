/*
 * Holds one palette picture as index bytes plus a colormap, draws it into 24-bit or 32-bit
 * buffers, and answers the colour searches common to all colormaps. The flag bytes of the colormap
 * are the sole record of transparency: the setters rewrite them, the search and the renderer read
 * them, so no second record has to be kept in step. Drawing at a point becomes a render of the
 * whole buffer as one band, and rendering works backwards, from buffer pixel to image pixel.
 * Taking the rows away zeroes the size, and the bounds checks then turn later reads away.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "ulm100/ulm100.h"

namespace {

uint32_t rgb_of(uint32_t value) {
    return value & 0x00FFFFFFu;
}

/// Moves row y of rows `from` bytes apart to where it lies when they are `to` apart, the
/// bytes after its `width` zero.
void move_row(uint8_t* rows, size_t y, size_t from, size_t to, size_t width) {
    uint8_t* row = rows + y * to;
    // The old and new places can overlap, hence memmove: with width 5, going from 5 to 8 bytes
    // apart takes row 1 from bytes 5..9 to bytes 8..12.
    std::memmove(row, rows + y * from, width);
    // In that example row 0's zeroed tail is bytes 5..7, which held row 1's old pixels, so the
    // caller must have moved row 1 before row 0.
    std::memset(row + width, 0, to - width);
}

} // namespace

// The flag byte takes no part in the distance, so a transparent entry can be the answer.
int eIColormap::nearest(uint32_t rgb) const {
    int best = -1;
    int64_t best_distance = INT64_MAX;
    for (int i = 0; i < count(); ++i) {
        uint32_t value = 0;
        entry(&value, i);
        int dr = int((value >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
        int dg = int((value >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
        int db = int(value & 0xFF) - int(rgb & 0xFF);
        int64_t distance = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
        // Strictly less, so the lowest index wins among equally near entries: the same colour at 2
        // and 9 gives 2.
        if (distance < best_distance) best = i, best_distance = distance;
    }
    return best;
}

// With entries 3 and 7 both of flag 0 this gives 3, though render, which tests each pixel's own
// entry, leaves the pixels of both undrawn.
int eIColormap::transparent_entry() const {
    for (int i = 0; i < count(); ++i) {
        uint32_t value = 0;
        if ((*entry(&value, i) >> 24) == 0) return i;
    }
    return -1;
}

// An index outside the map yields 0, which by its flag byte reads as a transparent entry.
uint32_t* eUlmColormap::entry(uint32_t* out, int i) const {
    *out = valid_index(i) ? values_[size_t(i)] : 0;
    return out;
}

eIndexLeaf::eIndexLeaf(int width, int height, int x, int y, dPixelBlock rows, int row_bytes,
                       std::vector<uint32_t> colormap, int frames)
    : width_(width), height_(height), x_(x), y_(y), frames_(frames), rows_(std::move(rows)),
      row_bytes_(row_bytes) {
    colormap_.assign(std::move(colormap));
}

eIndexLeaf::eIndexLeaf(const eIndexLeaf& other)
    : eILeaf(other), eIIndexImage(other), width_(other.width_), height_(other.height_),
      x_(other.x_), y_(other.y_), frames_(other.frames_), screen_width_(other.screen_width_),
      screen_height_(other.screen_height_), rows_(other.rows_.copy()), row_bytes_(other.row_bytes_),
      colormap_(other.colormap_) {
    // A constructor has no result to return, so a failed pixel copy shows as a zero size, which
    // is_valid reports.
    if (rows_.empty()) width_ = height_ = 0;
}

int* eIndexLeaf::size(int out[2]) const {
    out[0] = width_, out[1] = height_;
    return out;
}

const uint8_t* eIndexLeaf::row(int y) const {
    if (y < 0 || y >= height_) return nullptr;
    // Multiplied as size_t, so a large raster's offset does not overflow int.
    return rows_.data() + size_t(y) * size_t(row_bytes_);
}

uint8_t* eIndexLeaf::pixel_address(int row_index, int column) const {
    const uint8_t* r = row(row_index);
    if (!r || column < 0 || column >= width_) return nullptr;
    // The library's interface hands out writable pixels; the leaf's own calls only read.
    return const_cast<uint8_t*>(r + column);
}

int* eIndexLeaf::screen(int out[2]) const {
    out[0] = screen_width_, out[1] = screen_height_;
    return out;
}

int eIndexLeaf::index_at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return row(y)[x];
}

dPixelBlock eIndexLeaf::take_rows(int row_bytes) {
    if (!is_valid() || row_bytes < width_) return {};
    const size_t to = size_t(row_bytes), from = size_t(row_bytes_), width = size_t(width_);
    const size_t rows = size_t(height_);
    if (to > from) {
        if (!rows_.resize(to * rows)) return {};
        // From the last row up: each row moves to a place at or after its own, and the rows
        // above it have not moved yet.
        for (size_t y = rows; y-- > 0;)
            move_row(rows_.data(), y, from, to, width);
    } else if (to < from) {
        // From the first row down: each row moves to a place at or before its own.
        for (size_t y = 0; y < rows; ++y)
            move_row(rows_.data(), y, from, to, width);
    }
    // A raster may hold more than its rows (a decoder's block): the rows alone are handed on.
    rows_.resize(to * rows);
    // With the size at zero, row, index_at and render find nothing to read once the block has
    // moved out.
    width_ = height_ = 0;
    return std::move(rows_);
}

bool eIndexLeaf::set_color(int i, uint32_t rgb) {
    if (!colormap_.valid_index(i)) return false;
    uint32_t& value = colormap_.entries()[i];
    // Only the low 24 bits change: 0xFF102030 set to 0x00A0B0C0 becomes 0xFFA0B0C0, and a
    // transparent entry stays transparent.
    value = (value & 0xFF000000u) | rgb_of(rgb);
    return true;
}

bool eIndexLeaf::set_transparent(int i) {
    if (!colormap_.valid_index(i)) return false;
    uint32_t* values = colormap_.entries();
    for (int n = 0; n < colormap_.count(); ++n)
        values[n] |= 0xFF000000u;
    // Every flag was set just above, so i alone ends up clear; its colour bits stay.
    values[i] &= 0x00FFFFFFu;
    return true;
}

bool eIndexLeaf::add_transparent(int i) {
    if (!colormap_.valid_index(i)) return false;
    colormap_.entries()[i] &= 0x00FFFFFFu;
    return true;
}

void eIndexLeaf::make_opaque() {
    uint32_t* values = colormap_.entries();
    for (int n = 0; n < colormap_.count(); ++n)
        values[n] |= 0xFF000000u;
}

int eIndexLeaf::draw(eImageEdit* edit, int x, int y, float scale_x, float scale_y) const {
    if (!edit || !edit->target) return -5;
    int buffer[2] = {0, 0};
    edit->target->size(buffer);
    const int band[4] = {0, 0, buffer[0], buffer[1]};
    // The buffer's corner lies at (-x, -y) of the image: drawn at x = 10, buffer column 10 gets u
    // = -10 + 10 + 0.5, image column 0.
    const int source[2] = {-x, -y};
    return render(edit, band, source, scale_x, scale_y);
}

int eIndexLeaf::render(eImageEdit* edit, const int band[4], const int source[2], float scale_x,
                       float scale_y) const {
    if (!edit || !edit->target || !edit->target->is_valid()) return -5;
    const eIImageBuffer& buffer = *edit->target;
    const int format = buffer.pixel_format();
    if (format != 1 && format != 2) return -5;
    // Written as a negated comparison so that a NaN scale is refused as well as zero and negative
    // ones.
    if (!(scale_x > 0) || !(scale_y > 0)) return -5;
    int size[2] = {0, 0};
    buffer.size(size);
    const int bytes = format == 1 ? 4 : 3;

    // Clipping moves only the loop bounds; the sampling below still counts from the band's own
    // corner, so the picture does not shift. A band starting at -4 with source 0 begins at buffer
    // column 0 with u = 4.5.
    const int x0 = std::max(band[0], 0), x1 = std::min(band[0] + band[2], size[0]);
    const int y0 = std::max(band[1], 0), y1 = std::min(band[1] + band[3], size[1]);
    for (int by = y0; by < y1; ++by) {
        // Each buffer pixel takes the image pixel under its centre.
        double v = double(source[1]) + (by - band[1]) + 0.5;
        if (v < 0) continue;
        int64_t iy = int64_t(std::floor(v / scale_y));
        if (iy >= height_) continue;
        const uint8_t* indices = row(int(iy));
        uint8_t* out = buffer.pixel_address(by, x0);
        if (!out) return -5;
        for (int bx = x0; bx < x1; ++bx, out += bytes) {
            double u = double(source[0]) + (bx - band[0]) + 0.5;
            if (u < 0) continue;
            // At scale 2, u = 0.5 and 1.5 both give column 0 and u = 2.5 gives column 1, so each
            // image pixel covers two buffer pixels.
            int64_t ix = int64_t(std::floor(u / scale_x));
            if (ix >= width_) continue;
            uint32_t value = 0;
            colormap_.entry(&value, indices[ix]);
            // Indices past the colormap and the transparent entry show what is below.
            if (!colormap_.valid_index(indices[ix]) || (value >> 24) == 0) continue;
            // An entry holds blue in its low byte, so the bytes go out as blue, green, red, the
            // order of both formats.
            out[0] = uint8_t(value), out[1] = uint8_t(value >> 8), out[2] = uint8_t(value >> 16);
            if (bytes == 4) out[3] = 255;
        }
    }
    return 0;
}
