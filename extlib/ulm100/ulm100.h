#pragma once
// Ulm100, the image alias library: the interfaces its callers implement (progress,
// image buffers, colormaps), the image objects an alias holds, and the two objects callers
// build in their own memory (the alias and the edit object). Callers reach the calls only
// through the ordinal table of ulm100_ordinals.h.

#include <cstdint>
#include <vector>

#include "core/model/pixel_block.h"

class eImageEdit;

/// Progress of a load, implemented by the caller: nonzero to go on, 0 to cancel.
class eIMonitor {
  public:
    virtual ~eIMonitor() = default;
    virtual int progress(int current, int total, int frame, int frames) = 0;
};

/// Pixel formats of image buffers.
enum eUlmPixelFormat : int {
    eUlmFormatNone = 0,
    eUlmFormatBGRA32 = 1,   ///< blue, green, red, alpha: the library draws into it
    eUlmFormatBGR24 = 2,    ///< blue, green, red: the library draws into it
    eUlmFormatIndex8 = 20,  ///< one palette index byte per pixel
    eUlmFormatIndex16 = 21, ///< 16-bit cells: low byte the palette index, high byte the mask
};

/// A pixel buffer: the target the library renders into (formats 1 and 2), or the pixels
/// of an index image (formats 20 and 21).
class eIImageBuffer {
  public:
    virtual ~eIImageBuffer() = default;
    virtual bool is_valid() const = 0;
    /// The first byte of pixel (column, row), rows counted from the top; null without pixels.
    virtual uint8_t* pixel_address(int row, int column) const = 0;
    /// (width, height) into out; out returned.
    virtual int* size(int out[2]) const = 0;
    /// One of eUlmPixelFormat.
    virtual int pixel_format() const = 0;
};

/// A colormap of 32-bit entries: flag byte << 24 | red << 16 | green << 8 | blue, where the
/// flag is 0 for a transparent entry and 255 for an opaque one.
class eIColormap {
  public:
    virtual ~eIColormap() = default;
    virtual void clear() = 0;
    virtual bool valid_index(int i) const = 0;
    virtual int count() const = 0;
    virtual uint32_t* entries() = 0;
    /// Entry i into out; out returned.
    virtual uint32_t* entry(uint32_t* out, int i) const = 0;
    /// The entry nearest to a colour 0x00RRGGBB by squared distance; -1 when empty.
    virtual int nearest(uint32_t rgb) const;
    /// The transparent entry (ordinal 140): the first entry whose flag byte is 0; -1 when
    /// none. One rule for every colormap, so an alias built from a caller's colormap marks
    /// the same entry transparent that the caller's adapter reported.
    virtual int transparent_entry() const;
};

/// The library's own colormap, held by its index images.
class eUlmColormap : public eIColormap {
  public:
    void clear() override { values_.clear(); }
    bool valid_index(int i) const override { return i >= 0 && i < count(); }
    int count() const override { return int(values_.size()); }
    uint32_t* entries() override { return values_.data(); }
    uint32_t* entry(uint32_t* out, int i) const override;
    void assign(std::vector<uint32_t> values) { values_ = std::move(values); }

  private:
    std::vector<uint32_t> values_;
};

/// A drawable image: draws itself into an edit object's buffer.
class eILeaf {
  public:
    virtual ~eILeaf() = default;
    /// 5 true colour, 6 palette.
    virtual int kind() const = 0;
    /// Draws with its top-left pixel at (x, y) of the buffer, scaled; 0 or a negative code.
    virtual int draw(eImageEdit* edit, int x, int y, float scale_x, float scale_y) const = 0;
    virtual int frame_count() const = 0;
    /// (width, height) into out; out returned.
    virtual int* size(int out[2]) const = 0;
};

/// A palette image: a buffer of index pixels (eUlmFormatIndex8 or eUlmFormatIndex16) with
/// its colormap.
class eIIndexImage : public eIImageBuffer {
  public:
    virtual eIColormap* colormap() = 0;
};

/// The transparency of a palette image handed to the library.
class eIIndexColor {
  public:
    virtual ~eIIndexColor() = default;
    /// The transparent palette index; negative when there is none.
    virtual int transparent_index() const = 0;
};

/// The image of one GIF frame placed in its logical screen: what an alias holds.
class eIndexLeaf : public eILeaf, public eIIndexImage {
  public:
    /// Takes the index rows (top first, `row_bytes` apart, at least the width; the block
    /// holds height of them) and the colormap; the entry whose flag is 0 is the transparent
    /// one.
    eIndexLeaf(int width, int height, int x, int y, dPixelBlock rows, int row_bytes,
               std::vector<uint32_t> colormap, int frames);
    /// A copy sharing nothing with other; without pixels (not valid) when memory runs out.
    eIndexLeaf(const eIndexLeaf& other);
    eIndexLeaf& operator=(const eIndexLeaf&) = delete;

    int kind() const override { return 6; }
    int draw(eImageEdit* edit, int x, int y, float scale_x, float scale_y) const override;
    int frame_count() const override { return frames_; }
    /// The image's own size (also the buffer size of its index pixels).
    int* size(int out[2]) const override;

    bool is_valid() const override { return width_ > 0 && height_ > 0; }
    /// The index byte of pixel (column, row).
    uint8_t* pixel_address(int row, int column) const override;
    int pixel_format() const override { return eUlmFormatIndex8; }
    eIColormap* colormap() override { return &colormap_; }

    /// Row y's index bytes (y from the top); null outside.
    const uint8_t* row(int y) const;
    int transparent_index() const { return colormap_.transparent_entry(); }
    int x() const { return x_; }
    int y() const { return y_; }
    void set_position(int x, int y) { x_ = x, y_ = y; }
    /// The logical screen as set; (0, 0) until one is set.
    int* screen(int out[2]) const;
    void set_screen(int width, int height) { screen_width_ = width, screen_height_ = height; }
    /// Index at (x, y) of the image; -1 outside.
    int index_at(int x, int y) const;
    /// Hands the index rows over, top first, `row_bytes` (at least the width) apart, the
    /// bytes between rows zero: the leaf's own block, its rows moved in place when they lie
    /// another distance apart. The leaf is left without pixels (not valid). Nothing moves for
    /// rows padded to 4 bytes, as a loaded GIF's raster and a DIB's are. Empty when
    /// row_bytes is below the width or no memory is left.
    dPixelBlock take_rows(int row_bytes);
    /// Sets entry i's colour, keeping its flag; false outside the colormap.
    bool set_color(int i, uint32_t rgb);
    /// Makes entry i the one transparent entry; false outside the colormap.
    bool set_transparent(int i);
    /// Makes entry i transparent too, the others as they were; false outside the colormap.
    bool add_transparent(int i);
    /// Every entry opaque.
    void make_opaque();
    /// Renders the band (x, y, w, h) of the buffer from the scaled image, `source` being the
    /// point of the scaled image at the band's top-left. Transparent pixels leave the buffer
    /// as it is. 0, or -5 for a buffer the library cannot draw into.
    int render(eImageEdit* edit, const int band[4], const int source[2], float scale_x,
               float scale_y) const;

  private:
    int width_, height_, x_, y_, frames_;
    int screen_width_ = 0, screen_height_ = 0;
    dPixelBlock rows_;
    int row_bytes_;
    eUlmColormap colormap_;
};

/// The alias: one pointer to the image it holds (null while empty), built in the
/// caller's memory.
class eImageAlias {
  public:
    eIndexLeaf* image = nullptr;
};
static_assert(sizeof(eImageAlias) == 8, "callers reserve 8 bytes for an alias");

/// The edit object: the buffer the next render goes into, built in the caller's memory.
class eImageEdit {
  public:
    eIImageBuffer* target = nullptr;
    /// The wrapper made for a plain pixel block, freed with the edit object.
    eIImageBuffer* owned = nullptr;
};
