/*
 * Exposes the image alias and edit objects as plain functions that a caller finds by number. A
 * caller constructs an alias in its own memory, fills it by loading, copying or converting an
 * index image, then queries it, changes it or renders it through an edit object that has a buffer
 * attached. The alias owns its image and the edit object owns only the wrapper made for raw
 * pixels, never a buffer the caller attached. Calls on an empty alias answer with a neutral value
 * or an error code instead of touching an image, but the alias pointer itself must be valid.
 */
#include "ulm100/ulm100_ordinals.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "ulm100/ulm100.h"
#include "ulm100/ulm_gif_load.h"

namespace {

/// A 32-bit top-down pixel block lent by the caller.
class RawBuffer : public eIImageBuffer {
  public:
    RawBuffer(uint8_t* pixels, int width, int height, int row_bytes)
        : pixels_(pixels), width_(width), height_(height), row_bytes_(row_bytes) {}
    bool is_valid() const override { return pixels_ && width_ > 0 && height_ > 0; }
    uint8_t* pixel_address(int row, int column) const override {
        // No bounds check here: render clips to size() before it asks for an address.
        return pixels_ + std::ptrdiff_t(row) * row_bytes_ + std::ptrdiff_t(column) * 4;
    }
    int* size(int out[2]) const override {
        out[0] = width_, out[1] = height_;
        return out;
    }
    int pixel_format() const override { return 1; }

  private:
    uint8_t* pixels_;
    int width_, height_, row_bytes_;
};

// Must run before any other alias call, since those read the image pointer and several delete what
// it points to.
void alias_construct(void* memory) {
    new (memory) eImageAlias();
}

// Frees the image but not the alias's own memory, which belongs to the caller.
void alias_destroy(eImageAlias* alias) {
    delete alias->image;
    alias->image = nullptr;
    alias->~eImageAlias();
}

/// Replaces the alias's image by a copy of the source's; the copy shares nothing with it.
int alias_copy(eImageAlias* alias, const eImageAlias* source) {
    if (!source || !source->image) return -5;
    auto* copy = new (std::nothrow) eIndexLeaf(*source->image);
    if (!copy) return -1000;
    // The copy constructor signals a failed pixel allocation by an invalid leaf, which is reported
    // like a failed leaf allocation.
    if (!copy->is_valid()) {
        delete copy;
        return -1000;
    }
    // The old image goes only once the copy is complete, so a failure leaves the alias as it was
    // and copying an alias onto itself works.
    delete alias->image;
    alias->image = copy;
    return 0;
}

/// Writes the index byte of each cell of an index image into `rows`, top first, `row_bytes`
/// apart; false for a format other than 8-bit indices or 16-bit index-and-mask cells.
bool read_indices(const eIIndexImage& source, int width, int height, uint8_t* rows,
                  size_t row_bytes) {
    const int format = source.pixel_format();
    if (format != eUlmFormatIndex8 && format != eUlmFormatIndex16) return false;
    for (int y = 0; y < height; ++y) {
        // The address is asked for once per row, so the source's rows may lie in any order or
        // distance, but the cells within a row must be adjacent.
        const uint8_t* cell = source.pixel_address(y, 0);
        if (!cell) return false;
        uint8_t* out = rows + size_t(y) * row_bytes;
        std::memset(out + width, 0, row_bytes - size_t(width));
        if (format == eUlmFormatIndex8) {
            std::memcpy(out, cell, size_t(width));
            continue;
        }
        for (int x = 0; x < width; ++x, cell += 2) {
            uint16_t value;
            std::memcpy(&value, cell, 2); // the index is the cell's low byte
            // The mask byte is dropped: a cell of 0xFF07 gives index 7.
            out[x] = uint8_t(value);
        }
    }
    return true;
}

/// Builds the alias's image from a caller's index image: its size, index bytes and
/// colormap (1..256 entries, the entry of flag 0 transparent) are copied, at position
/// (0, 0), with no logical screen set. 0, -5 for an image the library cannot take,
/// -1000 without memory.
int alias_from_index(eImageAlias* alias, eIIndexImage* source) {
    if (!source || !source->is_valid()) return -5;
    int size[2] = {0, 0};
    source->size(size);
    eIColormap* map = source->colormap();
    const int colours = map ? map->count() : 0;
    // Index pixels are single bytes, so more than 256 colours could not be addressed.
    if (size[0] <= 0 || size[1] <= 0 || colours < 1 || colours > 256) return -5;
    // Rows padded to 4 bytes, a DIB's, so that they can be taken over as an editable
    // picture's as they are.
    const size_t row_bytes = (size_t(size[0]) + 3) / 4 * 4;
    dPixelBlock rows = dPixelBlock::allocate(row_bytes * size_t(size[1]));
    std::vector<uint32_t> values;
    try {
        values.resize(size_t(colours));
    } catch (const std::bad_alloc&) {
        return -1000;
    }
    if (rows.empty()) return -1000;
    if (!read_indices(*source, size[0], size[1], rows.data(), row_bytes)) return -5;
    for (int i = 0; i < colours; ++i)
        map->entry(&values[size_t(i)], i);
    auto* leaf = new (std::nothrow)
        eIndexLeaf(size[0], size[1], 0, 0, std::move(rows), int(row_bytes), std::move(values), 1);
    if (!leaf) return -1000;
    // Everything has been copied out of the source by now, so the old image can go even if the
    // source was that very image; every earlier return leaves the alias untouched.
    delete alias->image;
    alias->image = leaf;
    return 0;
}

// Unlike copying and converting, this drops the old image first, so any failure, a null path
// included, leaves the alias empty.
int alias_load(eImageAlias* alias, const char* path, eIMonitor* monitor) {
    delete alias->image;
    alias->image = nullptr;
    if (!path) return -5;
    return UlmLoadGif(path, monitor, &alias->image);
}

bool alias_valid(const eImageAlias* alias) {
    return alias->image != nullptr;
}

int* alias_size(const eImageAlias* alias, int out[2]) {
    out[0] = out[1] = 0;
    return alias->image ? alias->image->size(out) : out;
}

// 0 for an empty alias, 1 for an image with no transparent entry, 2 for one with at least one.
int alias_transparency(const eImageAlias* alias) {
    if (!alias->image) return 0;
    return alias->image->transparent_index() >= 0 ? 2 : 1;
}

int* alias_position(const eImageAlias* alias, int out[2]) {
    out[0] = alias->image ? alias->image->x() : 0;
    out[1] = alias->image ? alias->image->y() : 0;
    return out;
}

// The colormap lives inside the image: the pointer is good only until the alias is loaded,
// refilled, emptied or destroyed.
eIColormap* alias_colormap(eImageAlias* alias) {
    return alias->image ? alias->image->colormap() : nullptr;
}

void alias_set_screen(eImageAlias* alias, int width, int height) {
    if (alias->image) alias->image->set_screen(width, height);
}

// The position is only stored; rendering does not add it, so a caller that wants the frame's
// offset applied must put it into the band or source point.
void alias_set_position(eImageAlias* alias, int x, int y) {
    if (alias->image) alias->image->set_position(x, y);
}

int* alias_screen(const eImageAlias* alias, int out[2]) {
    out[0] = out[1] = 0;
    return alias->image ? alias->image->screen(out) : out;
}

void alias_make_opaque(eImageAlias* alias) {
    if (alias->image) alias->image->make_opaque();
}

bool alias_add_transparent(eImageAlias* alias, int index) {
    return alias->image && alias->image->add_transparent(index);
}

// -1 stands both for an empty alias and for a point outside the image; a real index is 0..255.
int alias_index_at(const eImageAlias* alias, int x, int y) {
    return alias->image ? alias->image->index_at(x, y) : -1;
}

int alias_transparent_index(const eImageAlias* alias) {
    return alias->image ? alias->image->transparent_index() : -1;
}

bool alias_animated(const eImageAlias* alias) {
    return alias->image && alias->image->frame_count() > 1;
}

/// Moves the palette image's index rows, `row_bytes` apart, into *out and empties the
/// alias. 0, -5 without an image or for rows narrower than the image, -1000 without memory.
int alias_take_rows(eImageAlias* alias, dPixelBlock* out, int row_bytes) {
    if (!alias->image || !out) return -5;
    int size[2];
    alias->image->size(size);
    // Tested here because take_rows returns an empty block for narrow rows and for lack of memory
    // alike; after this check an empty block is reported as -1000.
    if (row_bytes < size[0]) return -5;
    dPixelBlock rows = alias->image->take_rows(row_bytes);
    if (rows.empty()) return -1000;
    *out = std::move(rows);
    // The leaf has no pixels left, so it is deleted and the alias becomes empty rather than
    // holding an invalid image.
    delete alias->image;
    alias->image = nullptr;
    return 0;
}

// The alias keeps ownership: the caller must not delete the leaf, nor use it after the alias's
// image is replaced.
eILeaf* alias_leaf(eImageAlias* alias) {
    return alias->image;
}

int alias_kind(const eImageAlias* alias) {
    return alias->image ? alias->image->kind() : 0;
}

bool alias_set_color(eImageAlias* alias, int index, uint32_t rgb) {
    return alias->image && alias->image->set_color(index, rgb);
}

bool alias_set_transparent(eImageAlias* alias, int index) {
    return alias->image && alias->image->set_transparent(index);
}

int alias_render(eImageAlias* alias, eImageEdit* edit, const int band[4], const int source[2],
                 float scale_x, float scale_y, int /*flags*/) {
    if (!alias->image) return -5;
    return alias->image->render(edit, band, source, scale_x, scale_y);
}

void edit_construct(void* memory) {
    new (memory) eImageEdit();
}

// Frees the wrapper only; a buffer attached by the caller is left alone, as is the edit object's
// memory.
void edit_destroy(eImageEdit* edit) {
    delete edit->owned;
    edit->~eImageEdit();
}

// The buffer is borrowed, so it must outlive every render into it. A refused buffer leaves the
// earlier target in place.
int edit_attach_buffer(eImageEdit* edit, eIImageBuffer* buffer) {
    if (!buffer || !buffer->is_valid()) return -5;
    delete edit->owned;
    edit->owned = nullptr;
    edit->target = buffer;
    return 0;
}

int edit_attach_pixels(eImageEdit* edit, void* pixels, int width, int height, int row_bytes,
                       int top_down) {
    // The product is taken in 64 bits: a width of 600,000,000 needs 2,400,000,000 bytes a row,
    // more than an int holds.
    if (!pixels || width <= 0 || height <= 0 || row_bytes < int64_t(width) * 4 || top_down != 1)
        return -5;
    auto* buffer =
        new (std::nothrow) RawBuffer(static_cast<uint8_t*>(pixels), width, height, row_bytes);
    if (!buffer) return -1;
    delete edit->owned;
    // Both pointers name the wrapper: target is what render draws into, owned is what marks it for
    // deletion. The pixels themselves stay the caller's.
    edit->owned = edit->target = buffer;
    return 0;
}

int colormap_transparent_entry(const eIColormap* map) {
    // The qualified name skips any override of the search, so the same rule holds for a caller's
    // colormap; count() and entry() inside it still run the caller's code.
    return map->eIColormap::transparent_entry();
}

int colormap_nearest(const eIColormap* map, uint32_t rgb) {
    return map->eIColormap::nearest(rgb);
}

bool colormap_store(eIColormap* map, int index, uint32_t value) {
    // The caller's table holds 256 entries; it keeps its own count.
    if (index < 0 || index >= 256) return false;
    // Writes the whole 32-bit value, flag byte included, so a store can also change whether the
    // entry is transparent.
    map->entries()[index] = value;
    return true;
}

struct Export {
    int ordinal;
    void* address;
};

// The signature is lost in the cast: a caller must convert the address back to the exact function
// type before calling it.
template <class F> void* address_of(F* function) {
    return reinterpret_cast<void*>(function);
}

// Looked up by number, not by place, so the order of rows is free, but each ordinal must keep its
// function because callers bind to the number.
const Export kExports[] = {
    {1, address_of(alias_construct)},
    {2, address_of(alias_destroy)},
    {3, address_of(alias_copy)},
    {5, address_of(alias_from_index)},
    {10, address_of(alias_load)},
    {20, address_of(alias_valid)},
    {21, address_of(alias_size)},
    {22, address_of(alias_transparency)},
    {23, address_of(alias_position)},
    {24, address_of(alias_colormap)},
    {25, address_of(alias_index_at)},
    {26, address_of(alias_transparent_index)},
    {27, address_of(alias_animated)},
    {29, address_of(alias_leaf)},
    {31, address_of(alias_take_rows)},
    {30, address_of(alias_kind)},
    {40, address_of(alias_set_screen)},
    {41, address_of(alias_set_position)},
    {42, address_of(alias_screen)},
    {45, address_of(alias_set_color)},
    {46, address_of(alias_make_opaque)},
    {47, address_of(alias_add_transparent)},
    {48, address_of(alias_set_transparent)},
    {60, address_of(alias_render)},
    {100, address_of(edit_construct)},
    {101, address_of(edit_destroy)},
    {110, address_of(edit_attach_buffer)},
    {111, address_of(edit_attach_pixels)},
    {140, address_of(colormap_transparent_entry)},
    {141, address_of(colormap_nearest)},
    {150, address_of(colormap_store)},
};

} // namespace

// A linear search over a short table; callers should look an address up once and keep it, and test
// for null before calling.
void* UlmProcAddress(int ordinal) {
    for (const Export& e : kExports)
        if (e.ordinal == ordinal) return e.address;
    return nullptr;
}
