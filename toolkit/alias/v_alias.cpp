/*
 * Draws aliases on a device and converts them to library images or a palette DIB. Drawing goes
 * from draw_fit, which works out scales and centring, to draw_scaled, which clips and then renders
 * and presents band by band through a view buffer. The palette conversions share palette_leaf and
 * read_colormap, so both accept only 8-bit index images with 1 to 256 colours. to_direct and
 * to_pseudo leave the alias its picture, whereas take_index_dib moves the rows out of it.
 */
#include "toolkit/alias/v_alias.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/model/colormap.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "platform/drawing/device_context.h"
#include "toolkit/alias/anim_player_registry.h"
#include "toolkit/alias/ulm_interface.h"
#include "toolkit/alias/win_dib.h"
#include "toolkit/display/draw_fit.h"
#include "toolkit/display/kro_dib.h"

namespace {

constexpr int kBandRows = 64;

/// An edit object built in local memory for one drawing or conversion.
class EditObject {
  public:
    // Constructor and destructor pair the library's construct and destroy calls, so every early
    // return of a drawing still ends the edit object.
    EditObject() { Ulm().edit_construct(memory_); }
    ~EditObject() { Ulm().edit_destroy(get()); }
    EditObject(const EditObject&) = delete;
    EditObject& operator=(const EditObject&) = delete;
    eImageEdit* get() { return reinterpret_cast<eImageEdit*>(memory_); }

  private:
    alignas(8) unsigned char memory_[sizeof(eImageEdit)];
};

/// The alias's palette image: its leaf as an index image of 8-bit indices; null otherwise.
eIIndexImage* palette_leaf(eImageAlias* alias) {
    auto* index = dynamic_cast<eIIndexImage*>(Ulm().alias_leaf(alias));
    // The format matters because to_pseudo reads one byte per pixel from the rows.
    if (!index || !index->is_valid() || index->pixel_format() != eUlmFormatIndex8) return nullptr;
    return index;
}

/// The index image's colormap as a library colormap: entry j from its value v, red, green
/// and blue from v's low three bytes, the flag its top byte, id j. False for no entries or
/// more than 256.
bool read_colormap(eIIndexImage& index, dColormap& map) {
    eIColormap* entries = index.colormap();
    const int n = entries ? entries->count() : 0;
    if (n <= 0 || n > 256) return false;
    map = dColormap(n);
    // The size is compared again because a colormap that did not get its n entries must not be
    // written to.
    if (map.size() != n) return false;
    for (int j = 0; j < n; ++j) {
        uint32_t v = 0;
        entries->entry(&v, j);
        map[j].r = uint8_t(v >> 16), map[j].g = uint8_t(v >> 8), map[j].b = uint8_t(v);
        map[j].flag = uint8_t(v >> 24);
        map[j].id = int16_t(j);
    }
    return true;
}

} // namespace

vRect vRect::intersect(const vRect& o) const {
    int left = std::max(x, o.x), top = std::max(y, o.y);
    // The sums are made in 64 bits, since an origin plus a size can pass the range of int. {0, 0,
    // 10, 10} and {5, 5, 10, 10} give right and bottom 10, so {5, 5, 5, 5}.
    int right = std::min(int64_t(x) + w, int64_t(o.x) + o.w);
    int bottom = std::min(int64_t(y) + h, int64_t(o.y) + o.h);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

uint32_t* eSafeColormap::entry(uint32_t* out, int i) const {
    *out = valid_index(i) ? entries_[i] : 0;
    return out;
}

bool eSafeColormap::store(int i, uint32_t value) {
    if (!Ulm().colormap_store(this, i, value)) return false;
    // The count only grows: storing entry 5 in an empty map makes it 6, while storing entry 2
    // again leaves it.
    count_ = std::max(count_, i + 1);
    return true;
}

vAlias* vAlias::create() {
    auto* wrapper = new (std::nothrow) vAlias;
    if (wrapper) Ulm().alias_construct(wrapper->memory_);
    return wrapper;
}

void vAlias::destroy() {
    Ulm().alias_destroy(alias());
}

int vAlias::draw_fit(platform::DeviceContext* dc, vRect dest, int fit, vPoint origin, bool opaque,
                     bool centre) {
    // Checked before the divisions below, which need the size of a real image.
    if (!Ulm().alias_valid(alias())) return -5;
    int size[2];
    Ulm().alias_size(alias(), size);
    float scale_x = 1.0f, scale_y = 1.0f;
    vFitScales(fit, float(dest.w) / float(size[0]), float(dest.h) / float(size[1]), scale_x,
               scale_y);
    // An image scaled to 300 wide in a 200 wide dest moves the origin by 50, cutting both sides
    // alike; one scaled to 100 moves it by -50, which leaves a margin of 50.
    if (centre)
        origin.offset(int((float(size[0]) * scale_x - float(dest.w)) / 2),
                      int((float(size[1]) * scale_y - float(dest.h)) / 2));
    return draw_scaled(dc, dest, origin, scale_x, scale_y, opaque);
}

int vAlias::draw_scaled(platform::DeviceContext* dc, vRect dest, vPoint source, float scale_x,
                        float scale_y, bool opaque) {
    EditObject edit;
    eWinViewDib view;
    int size[2];
    Ulm().alias_size(alias(), size);
    const vRect scaled(dest.x - source.x, dest.y - source.y, int(size[0] * scale_x + 0.5f),
                       int(size[1] * scale_y + 0.5f));
    const vRect visible = scaled.intersect(dest);
    // Keeps source the point at the top-left of the visible part. With source.x -50 the scaled
    // image starts 50 right of dest.x, so the offset of 50 brings source.x to 0.
    source.offset(visible.x - dest.x, visible.y - dest.y);
    if (!Ulm().alias_valid(alias())) return -5;

    int result = view.create_view(visible.w, visible.h);
    if (result == 0) result = Ulm().edit_attach_buffer(edit.get(), &view);
    if (result != 0) return result;
    // A transparency of 1 is drawn as opaque, which saves the capture. Otherwise the device's
    // present pixels are copied in first, so that they show through wherever the image is
    // transparent.
    if (Ulm().alias_transparency(alias()) == 1) opaque = true;
    if (!opaque) view.capture(0, 0, visible.w, visible.h, dc, visible.x, visible.y);

    // 150 visible rows go as bands of 64, 64 and 22. The first nonzero result ends the loop, and
    // bands already presented stay on the device.
    for (int band = 0; band < visible.h && result == 0; band += kBandRows) {
        const int rows = std::min(kBandRows, visible.h - band);
        const int area[4] = {0, band, visible.w, rows};
        const int from[2] = {source.x, source.y + band};
        result = Ulm().alias_render(alias(), edit.get(), area, from, scale_x, scale_y, 0);
        if (result == 0) {
            const RECT to{visible.x, visible.y + band, visible.x + visible.w,
                          visible.y + band + rows};
            result = view.present(dc, to, 0, band);
        }
    }
    return result;
}

dDirectImage* vAlias::to_direct() {
    eILeaf* leaf = Ulm().alias_leaf(alias());
    if (!leaf) return nullptr;
    int size[2];
    leaf->size(size);
    dDirectImagePtr image(dCreateDirectImage());
    if (!image) return nullptr;
    if (image->set_dimension(size[0], size[1], nullptr) != 0 || image->status()->error() != 0)
        return nullptr;
    // Cleared first because the leaf is drawn over it, and pixels the drawing leaves out must read
    // 0.
    std::memset(image->buffer(), 0, size_t(image->size()));
    EditObject edit;
    if (Ulm().edit_attach_pixels(edit.get(), image->buffer(), size[0], size[1], image->line_size(),
                                 1) != 0 ||
        leaf->draw(edit.get(), 0, 0, 1.0f, 1.0f) != 0)
        return nullptr;
    return image.release();
}

dPseudoImage* vAlias::to_pseudo() {
    eIIndexImage* index = palette_leaf(alias());
    if (!index) return nullptr;
    int size[2];
    index->size(size);
    dPseudoImagePtr image(dCreatePseudoImage());
    if (!image) return nullptr;
    dColormap map;
    if (image->set_dimension(size[0], size[1], nullptr) != 0 || !read_colormap(*index, map))
        return nullptr;
    // All 256 flags start at 0, so a pixel whose index lies past the last colormap entry gets flag
    // 0 instead of reading outside the table.
    uint8_t flags[256] = {};
    for (int j = 0; j < map.size(); ++j)
        flags[j] = map[j].flag;
    for (int y = 0; y < size[1]; ++y) {
        const uint8_t* in = index->pixel_address(y, 0);
        // Each cell holds the index in its low byte and the entry's flag in its high byte: index 5
        // with flag 255 becomes 0xFF05.
        uint16_t* out = image->row<uint16_t>(y);
        for (int x = 0; x < size[0]; ++x)
            out[x] = uint16_t(in[x] | flags[in[x]] << 8);
    }
    if (image->set_colormap(map) != 0) return nullptr;
    return image.release();
}

kroIndex8bDib* vAlias::take_index_dib(int mode) {
    eIIndexImage* index = palette_leaf(alias());
    dColormap map;
    // Colormap and size are read while the alias still has its picture; they could not be read
    // once the rows are taken.
    if (!index || !read_colormap(*index, map)) return nullptr;
    int size[2];
    index->size(size);
    std::unique_ptr<kroIndex8bDib> dib(new (std::nothrow) kroIndex8bDib);
    dPixelBlock rows;
    // The DIB's rows are padded to 4 bytes.
    const int stride = int((int64_t(size[0]) + 3) / 4 * 4);
    // The order of the tests matters: the rows are taken only when there is a DIB to receive them.
    // The stride for a width of 5 is 8, and for 8 it stays 8.
    if (!dib || Ulm().alias_take_rows(alias(), &rows, stride) != 0 ||
        !dib->take_index_rows(map, mode, size[0], size[1], rows))
        return nullptr;
    return dib.release();
}
