#include "toolkit/gif_page_reader.h"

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
    // The pixels are copied without progress of their own: the container's read reported.
    if (take_first_image(gif, nullptr) != dOk) return false;
    page_count = gif.number_pages();
    return true;
}
