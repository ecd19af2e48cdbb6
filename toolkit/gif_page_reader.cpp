#include "toolkit/gif_page_reader.h"

#include <cstring>

#include "core/model/image_ptr.h"
#include "formats/gif/gif_image_file.h"

vGifImageFile::vGifImageFile() {
    std::memcpy(signature, "GIF", 4);
    std::memcpy(version, "89a", 4);
}

int vGifImageFile::read(const char* path) {
    dGifImage gif;
    gif.set_monitor_arg(monitor_arg());
    gif.read(path);
    return finish_read(gif, true);
}

int vGifImageFile::read(const char* data, int size) {
    dGifImage gif;
    gif.set_monitor_arg(monitor_arg());
    gif.read(reinterpret_cast<const unsigned char*>(data), size);
    return finish_read(gif, false);
}

int vGifImageFile::finish_read(const dGifImage& gif, bool accept_partial) {
    int code = gif.error();
    bool partial = accept_partial && code == dErrRead && gif.number_pages() > 0;
    if (code != 0 && !partial) {
        set_error(code);
        return code;
    }
    return take_first_page(gif) ? 1 : 0;
}

bool vGifImageFile::take_first_page(const dGifImage& gif) {
    reset_error();
    const dGifImageData* page = nullptr;
    for (dGifPage* p = gif.get_page(0); p && !page; p = p->get_next())
        if (p->page_type() == dGifImagePage) page = static_cast<const dGifImageData*>(p);
    if (!page) {
        set_error(dErrCorrupt);
        return false;
    }
    std::memcpy(signature, gif.header.signature, 4);
    std::memcpy(version, gif.header.version, 4);
    logical_screen = gif.logical_screen;
    graphic_control = page->graphic_control;
    image_descriptor = page->image_descriptor;
    lzw_minimum_code_size = page->lzw_minimum_code_size;

    release_image();
    dPseudoImagePtr image(dCreatePseudoImage());
    if (!image) {
        set_error(dErrNoMemory);
        return false;
    }
    int code = image->set_dimension(image_descriptor.width, image_descriptor.height, nullptr);
    if (code != 0) {
        set_error(code);
        return false;
    }
    const dColormap* map = page->colormap() ? page->colormap() : gif.colormap();
    if (!map) {
        set_error(dErrNoColorTable);
        return false;
    }
    if ((code = image->set_colormap(*map)) != 0) {
        set_error(code);
        return false;
    }
    if (!page->buffer() || page->width() != image->width() || page->height() != image->height()) {
        set_error(dErrBadSize);
        return false;
    }
    uint16_t alpha[256];
    for (uint16_t& a : alpha)
        a = 0xFF00;
    if (page->has_graphic_control && graphic_control.transparent_color_flag)
        alpha[graphic_control.transparent_color_index] = 0;
    for (int y = 0; y < image->height(); ++y) {
        const uint8_t* in = page->row<uint8_t>(y);
        uint16_t* out = image->pixels(y);
        for (int x = 0; x < image->width(); ++x)
            out[x] = uint16_t(alpha[in[x]] | in[x]);
    }
    adopt_image(image.release());
    page_count = gif.number_pages();
    return true;
}

bool vGifImageFile::get_info(dImageInfo& info) const {
    const dImage* held = image();
    if (!held) return false;
    info.file_type = dFileGIF;
    info.screen_width = logical_screen.logical_screen_width;
    info.screen_height = logical_screen.logical_screen_height;
    info.x_offset = image_descriptor.left;
    info.y_offset = image_descriptor.top;
    info.width = held->width();
    info.height = held->height();
    bool two_colours = lzw_minimum_code_size == 2 && logical_screen.global_color_table_size == 2;
    info.bit_count = short(two_colours ? 1 : lzw_minimum_code_size);
    if (info.type() == dFileGIF) {
        auto& gif = static_cast<dGifImageInfo&>(info);
        gif.color_resolution = logical_screen.color_resolution;
        gif.background_color_index = logical_screen.background_color_index;
        gif.aspect_ratio = logical_screen.pixel_aspect_ratio;
        gif.transparent = graphic_control.transparent_color_flag;
        gif.transparent_color_index = graphic_control.transparent_color_index;
        gif.interlace = image_descriptor.interlace_flag;
        gif.lzw_minimum_code_size = lzw_minimum_code_size;
    }
    return true;
}
