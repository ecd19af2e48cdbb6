#include "ulm100/ulm_gif_load.h"

#include <new>
#include <vector>

#include "formats/gif/gif_image.h"

namespace {

/// Hands the reader's progress (stream bytes) to the caller's monitor as frame 0 of 1.
int forward_progress(const dMonitorCallData* data, void* user) {
    auto* monitor = static_cast<eIMonitor*>(user);
    return monitor->progress(data->current, data->total, 0, 1);
}

/// The first image page of the container, or null: the page list walked once by its links
/// (get_page(i) for each i walks it from the first page every time, n²/2 links for a file
/// of many extensions before its frame).
dGifImageData* first_image(const dGifImage& gif) {
    for (dGifPage* page = gif.get_page(0); page; page = page->get_next())
        if (page->page_type() == dGifImagePage) return static_cast<dGifImageData*>(page);
    return nullptr;
}

} // namespace

int UlmLoadGif(const char* path, eIMonitor* monitor, eIndexLeaf** out) {
    *out = nullptr;
    dGifImage gif;
    if (monitor) {
        dMonitorArg arg(forward_progress, monitor);
        gif.set_monitor_arg(&arg);
    }
    int read = gif.read(path);
    if (read < 0) return read;
    dGifImageData* frame = first_image(gif);
    if (!frame || frame->width() <= 0 || frame->height() <= 0) return -2100;
    const dColormap* map = frame->colormap() ? frame->colormap() : gif.colormap();
    if (!map || map->size() <= 0) return -2100;

    const int width = frame->width(), height = frame->height(), row_bytes = frame->line_size();
    std::vector<uint32_t> colours;
    try {
        colours.resize(size_t(map->size()));
    } catch (const std::bad_alloc&) {
        return -1000;
    }
    // The reader's raster, rows padded to 4 bytes as a DIB's are, becomes the leaf's: the
    // picture is held once, and later taken over as an editable one in place
    // (eIndexLeaf::take_rows).
    dPixelBlock rows = frame->take_buffer();
    if (rows.empty()) return -2100;
    const bool keyed = frame->has_graphic_control && frame->graphic_control.transparent_color_flag;
    const int key = keyed ? frame->graphic_control.transparent_color_index : -1;
    for (int i = 0; i < map->size(); ++i) {
        const dColorPacket& c = (*map)[i];
        uint32_t flag = i == key ? 0u : 0xFF000000u;
        colours[size_t(i)] = flag | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
    auto* leaf = new (std::nothrow)
        eIndexLeaf(width, height, frame->image_descriptor.left, frame->image_descriptor.top,
                   std::move(rows), row_bytes, std::move(colours), gif.number_images());
    if (!leaf) return -1000;
    *out = leaf;
    return 0;
}
