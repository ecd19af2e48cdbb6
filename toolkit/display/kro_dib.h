#pragma once
// Display DIBs: DIB sections with their BITMAPINFO header. A palette image is held as an
// indexed DIB whose colour-table entries carry their alpha in the reserved byte (255
// opaque, 0 transparent); the drawing operations use a 32-bit top-down DIB as their working
// buffer (kroViewDib, view_dib.h).

#include <cstdint>
#include <memory>

#include "core/model/dib_types.h"
#include "platform/drawing/dib_section.h"
#include "toolkit/display/transparency_kind.h"

class dColormap;
class dPseudoImage;

class kroDib {
  public:
    kroDib() = default;
    virtual ~kroDib() { release(); }
    kroDib(const kroDib&) = delete;
    kroDib& operator=(const kroDib&) = delete;

    /// Makes a DIB of width × height pixels at `bits` per pixel (1, 4 or 8 with a colour
    /// table, or more than 8 without), rows top first when top_down. The table holds, for 1
    /// bit, 2 entries; for 4 bits `colours` when 1..15, else 16; for 8 bits `colours` when
    /// 1..255, else 256; it is cleared and then copied from `table` when given. `pixels`,
    /// when given, fills the rows as stored. Releases what was held first; false (and
    /// nothing held) for an empty size, a negative colour count, another bit count or no
    /// memory.
    bool create(int width, int height, int bits, int colours, const RGBQUAD* table, bool top_down,
                const void* pixels);
    /// As create, the DIB taking over `pixels`, rows as stored (stride × height bytes),
    /// instead of new rows; false, and `pixels` untouched, when they are another size.
    bool adopt(int width, int height, int bits, int colours, const RGBQUAD* table, bool top_down,
               dPixelBlock& pixels);
    /// Frees the header and the DIB section.
    void release();

    /// The header's used-colour count when not 0; else 2^bits up to 8 bits; else 0 (and 0
    /// without a header).
    int colour_count() const;
    /// Address of pixel (x, y), y counted from the top in either row order; null without
    /// pixels.
    uint8_t* pixel_address(int x, int y) const;

    const BITMAPINFOHEADER* header() const { return header_; }
    /// The colour table that follows the header (colour_count() entries).
    RGBQUAD* colour_table() const;
    platform::DibSection* bitmap() const { return bitmap_.get(); }
    uint8_t* bits() const { return bitmap_ ? bitmap_->bits() : nullptr; }
    int width() const { return header_ ? header_->biWidth : 0; }
    /// The header's height: negative for a top-down DIB.
    int height() const { return header_ ? header_->biHeight : 0; }
    int bit_count() const { return header_ ? header_->biBitCount : 0; }
    /// Bytes per row: ((width × bits + 31) / 32) × 4.
    int stride() const { return bitmap_ ? bitmap_->stride() : 0; }

  protected:
    /// Hands table changes to the section that blits draw from.
    void table_changed() const;

  private:
    /// create and adopt: the rows are new ones, or taken from `pixels` when given.
    bool make(int width, int height, int bits, int colours, const RGBQUAD* table, bool top_down,
              dPixelBlock* pixels);

    BITMAPINFOHEADER* header_ = nullptr;
    std::unique_ptr<platform::DibSection> bitmap_;
};

/// A palette DIB (8 or 1 bits) whose table entries carry alpha. Operations that take an
/// entry index do nothing and answer false for an index outside the table or no header.
class kroIndexDib : public kroDib {
  public:
    bool set_entry_alpha(int n, uint8_t value);
    /// Every entry opaque; the colour count.
    int make_opaque();
    /// make_opaque, then entry n transparent.
    bool set_transparent(int n);
    /// Sets entry n's red, green and blue from 0x00RRGGBB.
    bool set_entry_color(int n, uint32_t value);
    /// vTransparencyKind of the entries' alpha: opaque, binary or any other alpha.
    int transparency_kind() const;
    /// The first entry with alpha 0, or -1.
    int first_transparent() const;
    int transparent_count() const;
    /// Reverses every row left to right in place.
    virtual bool mirror_horizontal() = 0;
    /// Swaps the rows top to bottom in place; false when the row buffer cannot be had.
    bool flip_vertical();
    /// The index of pixel (x, y), y from the top, for 1 or 8 bits per pixel.
    int index_at(int x, int y) const;

  private:
    bool valid(int n) const { return header() && n >= 0 && n < colour_count(); }
};

class kroIndex8bDib : public kroIndexDib {
  public:
    /// An 8-bit bottom-up DIB without pixels.
    bool create(int width, int height, int colours, const RGBQUAD* table);
    bool mirror_horizontal() override;
    /// Fills the DIB from a palette image. Mode vTransparencyOpaque copies every index.
    /// Other modes write a
    /// transparent slot for pixels of alpha 0: with use_flags the first colormap entry whose
    /// usable flag is 0, else (when the colormap has fewer than 256 entries) one added pure
    /// blue entry of alpha 0. With use_flags the entries' alpha is their usable flag.
    bool fill_from_image(const dPseudoImage* image, int mode, bool use_flags);
    /// Becomes what fill_from_image(image, mode, true) makes of a palette image with that
    /// colormap whose index bytes are `rows` (top first, at this DIB's stride), each pixel's
    /// alpha its entry's flag (0 past the colormap), taking the rows over: they are turned
    /// bottom first in place, so that the picture is never held twice. False, and `rows`
    /// as they were, for a size other than width × height at the stride or a colormap that
    /// leaves no table; false with the rows turned without memory for the header.
    bool take_index_rows(const dColormap& map, int mode, int width, int height, dPixelBlock& rows);
    /// Becomes a copy of a 1- or 8-bit DIB with its size and colour table, 1-bit rows
    /// expanded to a byte per pixel; false for another depth.
    bool copy_from(const kroIndexDib& source);
    /// Fills this DIB with `source` turned clockwise by 0, 90, 180 or 270 degrees; pixels
    /// that fall outside either DIB are left out. False for any other angle.
    bool copy_rotated(const kroIndexDib& source, int angle);
};

class kroIndex1bDib : public kroIndexDib {
  public:
    /// A 1-bit bottom-up DIB without pixels.
    bool create(int width, int height, int colours, const RGBQUAD* table);
    bool mirror_horizontal() override;
    /// Becomes a copy of a 1- or 8-bit DIB with its size and colour table; 8-bit indices
    /// keep their lowest bit. False for another depth.
    bool copy_from(const kroIndexDib& source);
};

/// A new 1-bit DIB, or null.
kroIndex1bDib* NewIndex1bDib(int width, int height, int colours, const RGBQUAD* table);
/// A new 8-bit DIB filled from a palette image (kroIndex8bDib::fill_from_image), or null.
kroIndex8bDib* CreateIndexDib(const dPseudoImage* image, int mode, bool use_flags);
/// CreateIndexDib(image, 1, false), then entry n transparent when n >= 0.
kroIndex8bDib* CreateIndexDibTransparent(const dPseudoImage* image, int n);
