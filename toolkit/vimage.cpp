/*
 * Holds one picture, either a true-colour image or a palette DIB, with is_palette_ telling which,
 * and converts, reduces and scales it. The set_image overloads own what they install: they clear
 * the old state first, then record size, offset and screen through place. Reading goes through
 * pseudo_of and to_direct, which unpack DIB rows of 1, 4 or 8 bits into new library images.
 * reduce_colors and resize build on these: they finish their new pixels first and call set_image
 * last, so that an earlier failure leaves the old picture in place.
 */
#include "toolkit/vimage.h"

#include <algorithm>
#include <memory>
#include <new>

#include "compose/dither_arg.h"
#include "compose/resize_image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/crop_image.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/palette_reduction.h"

namespace {

int round_half(float v) {
    return int(v + 0.5f);
}

/// Colour-table entry `index` of a DIB; a transparent black one beyond the table.
RGBQUAD table_entry(const kroIndexDib& dib, int index) {
    // A pixel of 8 bits can name an index up to 255 while the table may be shorter, so the index
    // is checked against the count before the table is read.
    return index < dib.colour_count() ? dib.colour_table()[index] : RGBQUAD{0, 0, 0, 0};
}

/// The index of pixel x of a stored DIB row at 1, 4 or 8 bits.
int row_index(const uint8_t* row, int x, int bits) {
    switch (bits) {
    case 8:
        return row[x];
    case 4:
        return x & 1 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    default:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 7 - 2
        // = 5. The shift binds tighter than the mask, so one bit is left.
        return row[x / 8] >> (7 - x % 8) & 1;
    }
}

bool expandable(const kroIndexDib* dib) {
    int bits = dib ? dib->bit_count() : 0;
    int rows = dib ? std::abs(dib->height()) : 0;
    return dib && dib->width() > 0 && rows > 0 && (bits == 1 || bits == 4 || bits == 8);
}

/// Cube levels per channel for a colour count: 6, lowered for 215 colours or fewer while
/// the cube would hold more colours than asked; 0 when none fits.
int cube_levels(int colours) {
    int n = 6;
    // For 100 colours n falls from 6 (216 entries) past 5 (125) to 4 (64). From 2 to 7 colours one
    // level is left, as two levels already need 8.
    if (colours <= 215)
        while (n > 0 && colours < n * n * n)
            --n;
    return n;
}

/// The mode in which a palette image with that transparency kind is installed: opaque
/// copies every index, any other kind makes room for transparency.
int opaque_mode(int transparency) {
    return transparency == vTransparencyOpaque ? vTransparencyOpaque : vTransparencyUnknown;
}

} // namespace

void vImage::clear() {
    direct_.reset();
    // direct_ frees its image on reset, while dib_ is a plain owning pointer and has to be deleted
    // here. The destructor runs this too, and each set_image overload begins with it, so an image
    // handed to one of them must not be the one already held.
    delete dib_;
    is_palette_ = false;
    dib_ = nullptr;
    screen_width_ = screen_height_ = width_ = height_ = x_ = y_ = 0;
    loaded_ = false;
    transparency_ = 0;
    has_crop_ = false;
    crop_[0] = crop_[1] = crop_[2] = crop_[3] = 0;
}

void vImage::place(int width, int height, int x, int y, int screen_width, int screen_height) {
    width_ = width, height_ = height, x_ = x, y_ = y;
    // The screen never ends before the image does: width 30 at x = 20 on a screen of 40 gives a
    // screen of 50.
    screen_width_ = std::max(screen_width, x + width);
    screen_height_ = std::max(screen_height, y + height);
    loaded_ = true;
}

bool vImage::set_image(dDirectImage* image, int transparency, int x, int y, int screen_width,
                       int screen_height) {
    clear();
    if (!image) return false;
    direct_.reset(image);
    place(image->width(), image->height(), x, y, screen_width, screen_height);
    transparency_ = transparency;
    return true;
}

bool vImage::set_image(kroIndexDib* dib, int x, int y, int screen_width, int screen_height) {
    clear();
    if (!dib) return false;
    dib_ = dib;
    is_palette_ = true;
    place(dib->width(), std::abs(dib->height()), x, y, screen_width, screen_height);
    transparency_ = dib->transparency_kind();
    return true;
}

bool vImage::set_image(const dPseudoImage* image, int transparency, bool use_flags, int x, int y,
                       int screen_width, int screen_height) {
    clear();
    if (!image) return false;
    kroIndex8bDib* dib = CreateIndexDib(image, opaque_mode(transparency), use_flags);
    if (!set_image(dib, x, y, screen_width, screen_height)) {
        delete dib;
        return false;
    }
    return true;
}

int vImage::transparency_kind() {
    if (transparency_ != 0 || !loaded_) return transparency_;
    if (is_palette_) {
        transparency_ = dib_ ? dib_->transparency_kind() : 0;
        return transparency_;
    }
    // Without pixel memory 0 is returned and not cached, so that a later call looks again.
    if (!direct_ || !direct_->buffer()) return 0;
    // Starts at opaque and can only rise: an alpha of 0 makes it binary, a value from 1 to 254
    // makes it alpha. Nothing ranks above alpha, so the break ends the row and the loop condition
    // ends the scan. Alphas 255, 0, 128 go opaque, binary, alpha.
    int kind = vTransparencyOpaque;
    for (int y = 0; y < direct_->height() && kind != vTransparencyAlpha; ++y) {
        const uint32_t* row = direct_->pixels(y);
        for (int x = 0; x < direct_->width(); ++x) {
            uint32_t alpha = row[x] >> 24;
            if (alpha == 0) {
                kind = vTransparencyBinary;
            } else if (alpha != 255) {
                kind = vTransparencyAlpha;
                break;
            }
        }
    }
    transparency_ = kind;
    return kind;
}

int vImage::pixel_index(int x, int y) const {
    if (!is_palette_ || !dib_) return -1;
    const uint8_t* p = dib_->pixel_address(x, y);
    return p ? *p : -1;
}

int vImage::transparent_index() const {
    return is_palette_ && dib_ ? dib_->first_transparent() : -1;
}

bool vImage::set_transparent_index(int index) {
    if (!is_palette_ || !dib_ || !dib_->set_transparent(index)) return false;
    transparency_ = dib_->transparency_kind();
    return true;
}

bool vImage::set_transparent_color(int colour) {
    int index = transparent_index();
    return index >= 0 && dib_->set_entry_color(index, uint32_t(colour));
}

dPseudoImage* vImage::to_pseudo() const {
    if (!is_palette_ || !expandable(dib_)) return nullptr;
    return pseudo_of(0, 0, dib_->width(), std::abs(dib_->height()));
}

dPseudoImage* vImage::pseudo_of(int left, int top, int right, int bottom) const {
    if (!is_palette_ || !expandable(dib_)) return nullptr;
    int w = right - left, h = bottom - top, bits = dib_->bit_count();
    // right and bottom are exclusive, so a right equal to the width is accepted. The copy loop
    // reads rows without further checks and relies on this test.
    if (left < 0 || top < 0 || w <= 0 || h <= 0 || right > dib_->width() ||
        bottom > std::abs(dib_->height()))
        return nullptr;
    dPseudoImagePtr image(dCreatePseudoImage());
    if (!image || image->set_dimension(w, h, nullptr) != 0) return nullptr;
    dColormap map(dib_->colour_count());
    if (map.size() != dib_->colour_count()) return nullptr;
    for (int i = 0; i < map.size(); ++i) {
        const RGBQUAD& q = dib_->colour_table()[i];
        map[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, q.rgbReserved, int16_t(i)};
    }
    if (image->set_colormap(map) != 0) return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = dib_->pixel_address(0, top + y);
        uint16_t* out = image->pixels(y);
        for (int x = 0; x < w; ++x) {
            int index = row_index(row, left + x, bits);
            // The low byte holds the index and the high byte the entry's alpha: index 5 with alpha
            // 255 becomes 0xFF05.
            out[x] = uint16_t(index | table_entry(*dib_, index).rgbReserved << 8);
        }
    }
    return image.release();
}

dDirectImage* vImage::to_direct() const {
    if (!loaded_) return nullptr;
    if (!is_palette_) return direct_ ? dCropImage(direct_.get(), 0, 0, width_, height_) : nullptr;
    if (!expandable(dib_)) return nullptr;
    int w = dib_->width(), h = std::abs(dib_->height()), bits = dib_->bit_count();
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(w, h, nullptr) != 0) return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = dib_->pixel_address(0, y);
        uint32_t* out = image->pixels(y);
        for (int x = 0; x < w; ++x) {
            RGBQUAD q = table_entry(*dib_, row_index(row, x, bits));
            out[x] = uint32_t(q.rgbReserved) << 24 | uint32_t(q.rgbRed) << 16 |
                     uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
        }
    }
    return image.release();
}

dImage* vImage::copy_image() const {
    if (is_palette_) return to_pseudo();
    return to_direct();
}

dImage* vImage::detach() {
    if (!loaded_) return nullptr;
    // A true-colour image leaves direct_ before clear runs and so survives it; a palette image is
    // expanded into a new one, and its DIB is then destroyed by clear.
    dDirectImage* image = is_palette_ ? to_direct() : direct_.release();
    if (!image) return nullptr;
    clear();
    return image;
}

bool vImage::reduce_colors(int colours, bool keep_transparency, int dither, int palette, int count,
                           const unsigned char* entries, const dMonitorArg* monitor) {
    if (!loaded_ || colours < 2 || colours > 256) return false;
    dDitherArg arg;
    arg.max_colors = colours;
    switch (dither) {
    case 0:
        arg.method = dNearestColorMethod;
        break;
    case 1:
        arg.method = dPatternMethod;
        palette = 0; // the ordered dither works on the colour cube
        break;
    case 2:
        arg.method = dFloydSteinbergMethod;
        break;
    case 3:
        arg.method = dErrorCarryMethod;
        break;
    default:
        return false;
    }
    // A given palette without entries falls back to the colour cube. The ordered dither has
    // already switched to the cube, so its entries are not looked at.
    if (palette == 2 && (count <= 0 || !entries)) palette = 0;
    // Declared out here because arg keeps just a pointer to the colormap, which has to live until
    // vReduceToPalette returns.
    std::unique_ptr<dColormap> given;
    switch (palette) {
    case 0:
        arg.palette_kind = dColorCubePalette;
        arg.levels = cube_levels(colours);
        if (arg.levels == 0) return false;
        break;
    case 1:
        if (colours < 4) return false;
        arg.palette_kind = dOctreePalette;
        break;
    case 2:
        if (count > 256) return false;
        given.reset(new (std::nothrow) dColormap(count));
        if (!given || given->size() != count) return false;
        for (int i = 0; i < count; ++i) {
            const unsigned char* e = entries + 4 * i;
            (*given)[i] = {e[2], e[1], e[0], e[3], int16_t(i)};
        }
        arg.colormap = given.get();
        arg.palette_kind = 0;
        break;
    default:
        return false;
    }

    // The source: the held image, or the palette image expanded for the call.
    dDirectImagePtr expanded;
    dDirectImage* source = direct_.get();
    if (is_palette_) {
        expanded.reset(to_direct());
        source = expanded.get();
        if (!dib_ || dib_->first_transparent() < 0) keep_transparency = false;
    }
    if (!source) return false;
    source->set_monitor_arg(monitor);
    dPseudoImagePtr reduced(vReduceToPalette(source, arg));
    // For a palette image source points into expanded, so it must not be used from here on.
    expanded.reset();
    if (!reduced) return false;

    // Kind 1 is opaque. The real kind is read while the old image is still held, as set_image
    // clears it.
    int hint = 1;
    if (keep_transparency) hint = is_palette_ ? dib_->transparency_kind() : transparency_;
    std::unique_ptr<kroIndex8bDib> dib(CreateIndexDib(reduced.get(), opaque_mode(hint), true));
    if (!dib) return false;
    int w = reduced->width(), h = reduced->height();
    // The result is placed at (0, 0) on a screen of its own size; the former offset, screen and
    // crop rectangle are not carried over.
    return set_image(dib.release(), 0, 0, w, h);
}

bool vImage::resize(int width, int height, bool) {
    if (!loaded_ || width < 0 || height < 0 || screen_width_ <= 0 || screen_height_ <= 0)
        return false;
    int left0 = std::clamp(x_, 0, screen_width_), top0 = std::clamp(y_, 0, screen_height_);
    int right0 = std::clamp(x_ + width_, 0, screen_width_);
    int bottom0 = std::clamp(y_ + height_, 0, screen_height_);
    float sx = float(width) / float(screen_width_), sy = float(height) / float(screen_height_);
    // Edges are scaled, not sizes, so two images that touch still touch afterwards. On a screen of
    // 100 scaled to 50, an image from 10 to 41 runs from 5 to 21 (20.5 rounded up) and is 16 wide.
    int left = round_half(float(left0) * sx), top = round_half(float(top0) * sy);
    int right = round_half(float(right0) * sx), bottom = round_half(float(bottom0) * sy);
    int screen_w = round_half(float(screen_width_) * sx);
    int screen_h = round_half(float(screen_height_) * sy);
    // Each side stays at least one pixel, also when the scale shrinks it to nothing or the
    // requested size is 0.
    long w = std::max(right - left, 1), h = std::max(bottom - top, 1);

    if (!is_palette_) {
        dDirectImagePtr copy(to_direct());
        if (!copy) return false;
        dDirectImage* scaled = dResizeImage(copy.get(), w, h, dInterType(1));
        if (!scaled) return false;
        int hint = transparency_;
        return set_image(scaled, hint, left, top, screen_w, screen_h);
    }
    dPseudoImagePtr copy(to_pseudo());
    if (!copy) return false;
    dPseudoImagePtr scaled(dResizeImage(copy.get(), w, h));
    if (!scaled) return false;
    int hint = transparency_kind();
    std::unique_ptr<kroIndex8bDib> dib(CreateIndexDib(scaled.get(), opaque_mode(hint), true));
    if (!dib) return false;
    return set_image(dib.release(), left, top, screen_w, screen_h);
}
