/*
 * Reads a whole GIF into a local container, then keeps its first image page and the page count.
 * Both `read` overloads end in `finish_read`, which takes the outcome from the container's error
 * code; only the path form accepts a file cut short.
 */
#include "toolkit/gif_page_reader.h"

#include "formats/gif/gif_image.h"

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

bool GifReadAnImage(const dGifImage& gif) {
    for (const dGifPage* page = gif.get_page(0); page; page = page->get_next()) {
        // The type is tested before the cast, as extension pages are in the same list.
        if (page->page_type() == dGifImagePage && static_cast<const dGifImageData*>(page)->buffer())
            return true;
    }
    return false;
}

int GifReadError(int code) {
    return code == dErrBadSize ? dErrMalformed : code;
}

int vGifImageFile::finish_read(const dGifImage& gif, bool accept_partial) {
    const int code = GifReadError(gif.error());
    // GifReadError has already turned dErrBadSize into dErrMalformed, so neither counts as
    // partial.
    const bool partial = accept_partial && code == dErrRead && GifReadAnImage(gif);
    if (code != 0 && !partial) {
        set_error(code);
        return code;
    }
    return take_first_page(gif) ? 1 : 0;
}

bool vGifImageFile::take_first_page(const dGifImage& gif) {
    // The pixels are copied without progress of their own: the container's read reported.
    if (take_first_image(gif, nullptr) != dOk) return false;
    // Set only after the page is taken; a failure keeps the earlier count.
    page_count = gif.number_pages();
    return true;
}
