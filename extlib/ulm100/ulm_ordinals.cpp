#include "ulm100/ulm100_ordinals.h"

#include <cstddef>
#include <new>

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

void alias_construct(void* memory) {
    new (memory) eImageAlias();
}

void alias_destroy(eImageAlias* alias) {
    delete alias->image;
    alias->image = nullptr;
    alias->~eImageAlias();
}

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

int alias_transparency(const eImageAlias* alias) {
    if (!alias->image) return 0;
    return alias->image->transparent_index() >= 0 ? 2 : 1;
}

int* alias_position(const eImageAlias* alias, int out[2]) {
    out[0] = alias->image ? alias->image->x() : 0;
    out[1] = alias->image ? alias->image->y() : 0;
    return out;
}

int alias_index_at(const eImageAlias* alias, int x, int y) {
    return alias->image ? alias->image->index_at(x, y) : -1;
}

int alias_transparent_index(const eImageAlias* alias) {
    return alias->image ? alias->image->transparent_index() : -1;
}

bool alias_animated(const eImageAlias* alias) {
    return alias->image && alias->image->frame_count() > 1;
}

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

void edit_destroy(eImageEdit* edit) {
    delete edit->owned;
    edit->~eImageEdit();
}

int edit_attach_buffer(eImageEdit* edit, eIImageBuffer* buffer) {
    if (!buffer || !buffer->is_valid()) return -5;
    delete edit->owned;
    edit->owned = nullptr;
    edit->target = buffer;
    return 0;
}

int edit_attach_pixels(eImageEdit* edit, void* pixels, int width, int height, int row_bytes,
                       int top_down) {
    if (!pixels || width <= 0 || height <= 0 || row_bytes < int64_t(width) * 4 || top_down != 1)
        return -5;
    auto* buffer =
        new (std::nothrow) RawBuffer(static_cast<uint8_t*>(pixels), width, height, row_bytes);
    if (!buffer) return -1;
    delete edit->owned;
    edit->owned = edit->target = buffer;
    return 0;
}

int colormap_find(const eIColormap* map, uint32_t rgb) {
    return map->eIColormap::find(rgb);
}

int colormap_nearest(const eIColormap* map, uint32_t rgb) {
    return map->eIColormap::nearest(rgb);
}

bool colormap_store(eIColormap* map, int index, uint32_t value) {
    // The caller's table holds 256 entries; it keeps its own count.
    if (index < 0 || index >= 256) return false;
    map->entries()[index] = value;
    return true;
}

struct Export {
    int ordinal;
    void* address;
};

template <class F> void* address_of(F* function) {
    return reinterpret_cast<void*>(function);
}

const Export kExports[] = {
    {1, address_of(alias_construct)},
    {2, address_of(alias_destroy)},
    {10, address_of(alias_load)},
    {20, address_of(alias_valid)},
    {21, address_of(alias_size)},
    {22, address_of(alias_transparency)},
    {23, address_of(alias_position)},
    {25, address_of(alias_index_at)},
    {26, address_of(alias_transparent_index)},
    {27, address_of(alias_animated)},
    {29, address_of(alias_leaf)},
    {30, address_of(alias_kind)},
    {45, address_of(alias_set_color)},
    {48, address_of(alias_set_transparent)},
    {60, address_of(alias_render)},
    {100, address_of(edit_construct)},
    {101, address_of(edit_destroy)},
    {110, address_of(edit_attach_buffer)},
    {111, address_of(edit_attach_pixels)},
    {140, address_of(colormap_find)},
    {141, address_of(colormap_nearest)},
    {150, address_of(colormap_store)},
};

} // namespace

void* UlmProcAddress(int ordinal) {
    for (const Export& e : kExports)
        if (e.ordinal == ordinal) return e.address;
    return nullptr;
}
