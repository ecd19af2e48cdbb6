// Fuzz target of the GIF reader: the container's full read, the rendering of each small
// frame into a true-colour image, the file class's first-image read and the description
// reader. A stream read without error that can be written again must read back to the
// same pages and pixels; a mismatch traps.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quor105.h"

namespace {

// Frames above this many pixels are not rendered: the render only needs to see every
// index, and the reader's own limits are what the target checks.
constexpr int64_t render_limit = 1 << 20;

void render_frames(dGifImage& gif) {
    for (dGifPage* page = gif.get_page(0); page; page = page->get_next()) {
        auto* frame = dynamic_cast<dGifImageData*>(page);
        if (!frame || !frame->buffer() || int64_t(frame->width()) * frame->height() > render_limit)
            continue;
        dDirectImage out;
        if (out.set_dimension(frame->width(), frame->height(), nullptr) != 0) continue;
        dGifTransformImage(&out, frame);
    }
}

bool same_frame(const dGifImageData& a, const dGifImageData& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    if (a.has_graphic_control != b.has_graphic_control) return false;
    for (int32_t y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row<unsigned char>(y), b.row<unsigned char>(y), size_t(a.width())))
            return false;
    return true;
}

bool same_pages(const dGifImage& a, const dGifImage& b) {
    if (a.number_pages() != b.number_pages()) return false;
    const dGifPage* p = a.get_page(0);
    const dGifPage* q = b.get_page(0);
    for (; p && q; p = p->get_next(), q = q->get_next()) {
        if (p->page_type() != q->page_type()) return false;
        if (p->page_type() == dGifImagePage && !same_frame(static_cast<const dGifImageData&>(*p),
                                                           static_cast<const dGifImageData&>(*q)))
            return false;
    }
    return true;
}

void check_round_trip(const dGifImage& gif, size_t size) {
    std::vector<unsigned char> out(size * 8 + 4096);
    const int n = gif.write(out.data(), int(out.size()));
    if (n < 0) return; // frames that cannot be coded, or more than the room given
    dGifImage back;
    if (back.read(out.data(), n) != n || !same_pages(gif, back)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    const int length = int(size);

    dGifImage gif;
    const int read = gif.read(data, length);
    render_frames(gif);
    if (read >= 0) check_round_trip(gif, size);

    dGifImageFile file;
    file.read(data, length);

    dGifImageInfo info;
    dImageFile::read_imageinfo(info, data, length);
    return 0;
}
