#pragma once
// Cursors that walk the rasters of colour-reduction loops: one interface over direct
// images and palette images (BMP rasters add theirs beside the BMP code). A cursor stands on one
// pixel and reads or writes it as an index with alpha or as an ARGB colour; nothing checks bounds,
// the caller keeps the cursor inside its raster.
//
// The concrete cursors are final and define their per-pixel operations inline, so a loop
// written as a template over the cursor types (dWalkPixels) binds every call statically;
// the virtual interface serves callers that choose a raster kind at run time.

#include <cstddef>
#include <cstdint>

#include "core/model/image.h"

class dPixelCursor {
  public:
    dPixelCursor() = default;
    dPixelCursor(const dPixelCursor&) = default;
    dPixelCursor& operator=(const dPixelCursor&) = default;
    virtual ~dPixelCursor() = default;

    /// Sets the raster's first row and the signed distance between rows, and goes to row 0,
    /// column 0.
    void attach(uint8_t* base, std::ptrdiff_t stride) {
        base_ = row_ptr_ = pixel_ = base;
        stride_ = stride;
        row_ = column_ = 0;
    }

    virtual void move_to(int32_t row, int32_t column) {
        row_ = row;
        row_ptr_ = base_ + row * stride_;
        set_column(column);
    }
    virtual void next_row(int32_t column) {
        ++row_;
        row_ptr_ += stride_;
        set_column(column);
    }
    virtual void prev_row(int32_t column) {
        --row_;
        row_ptr_ -= stride_;
        set_column(column);
    }
    virtual void set_row(int32_t row) { move_to(row, column_); }
    virtual void next_row() {
        ++row_;
        row_ptr_ += stride_;
        pixel_ += stride_;
    }
    virtual void prev_row() {
        --row_;
        row_ptr_ -= stride_;
        pixel_ -= stride_;
    }
    virtual void set_column(int32_t column) = 0;
    virtual void next_column() = 0;
    virtual void prev_column() = 0;
    virtual void get_index(uint8_t& alpha, uint8_t& index) const = 0;
    virtual void get_argb(uint8_t& alpha, uint8_t& red, uint8_t& green, uint8_t& blue) const = 0;
    virtual void set_index(uint8_t alpha, uint8_t index) = 0;
    virtual void set_argb(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) = 0;

    int32_t row() const { return row_; }
    int32_t column() const { return column_; }

  protected:
    /// The pixel-size dependent moves, for the subclasses' set_column and next_column.
    void place(int32_t column, int size) {
        column_ = column;
        pixel_ = row_ptr_ + std::ptrdiff_t(column) * size;
    }
    void step(int delta, int size) {
        column_ += delta;
        pixel_ += delta * size;
    }

    uint8_t* base_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    int32_t row_ = 0;
    int32_t column_ = 0;
    uint8_t* row_ptr_ = nullptr;
    uint8_t* pixel_ = nullptr;
};

/// 4 bytes per pixel over a direct image: bytes B, G, R, A. Indices are ignored.
class dDirectPixelCursor final : public dPixelCursor {
  public:
    dDirectPixelCursor() = default;
    explicit dDirectPixelCursor(const dDirectImage& image) {
        attach(image.buffer(), image.line_size());
    }

    void set_column(int32_t column) override { place(column, 4); }
    void next_column() override { step(1, 4); }
    void prev_column() override { step(-1, 4); }
    void get_index(uint8_t&, uint8_t&) const override {}
    void get_argb(uint8_t& a, uint8_t& r, uint8_t& g, uint8_t& b) const override {
        a = pixel_[3], r = pixel_[2], g = pixel_[1], b = pixel_[0];
    }
    void set_index(uint8_t, uint8_t) override {}
    void set_argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) override {
        pixel_[3] = a, pixel_[2] = r, pixel_[1] = g, pixel_[0] = b;
    }
};

/// Two bytes per pixel over a palette image (low byte the index, high byte the alpha),
/// colours looked up in its colormap.
class dPseudoPixelCursor final : public dPixelCursor {
  public:
    dPseudoPixelCursor() = default;
    explicit dPseudoPixelCursor(const dPseudoImage& image);

    void set_column(int32_t column) override { place(column, 2); }
    void next_column() override { step(1, 2); }
    void prev_column() override { step(-1, 2); }
    void get_index(uint8_t& alpha, uint8_t& index) const override {
        alpha = pixel_[1], index = pixel_[0];
    }
    /// The colormap colour; the colour outputs stay as they were for an index past it.
    void get_argb(uint8_t& a, uint8_t& r, uint8_t& g, uint8_t& b) const override {
        a = pixel_[1];
        if (!map_ || pixel_[0] >= map_->size()) return;
        const dColorPacket& e = (*map_)[pixel_[0]];
        r = e.r, g = e.g, b = e.b;
    }
    void set_index(uint8_t alpha, uint8_t index) override { pixel_[1] = alpha, pixel_[0] = index; }
    /// Stores the alpha and the colormap's closest colour (0 when it answers none).
    void set_argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) override;

  private:
    const dColormap* map_ = nullptr;
};

/// Runs fn(src, dst) on every pixel of a width x height block, rows top first, with both
/// cursors placed on the pixel. With concrete cursor types every call binds statically.
template <class Src, class Dst, class Fn>
void dWalkPixels(Src& src, Dst& dst, int32_t width, int32_t height, Fn&& fn) {
    for (int32_t y = 0; y < height; ++y) {
        src.move_to(y, 0);
        dst.move_to(y, 0);
        for (int32_t x = 0; x < width; ++x, src.next_column(), dst.next_column())
            fn(src, dst);
    }
}
