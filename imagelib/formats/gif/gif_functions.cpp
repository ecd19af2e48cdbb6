/*
 * Wraps the GIF classes in plain functions that report failure by a null pointer or a code, and
 * converts between frame rasters and images. The read functions pass a small lambda to a shared
 * template that makes the object, runs the read and keeps the object only if its status shows no
 * error. Creation uses non-throwing new throughout, and objects handed out are released with
 * delete by the destroy functions. The two conversions check their arguments first and then work
 * row by row through dForEachRow, whose result they return.
 */
#include "formats/gif/gif_functions.h"

#include <new>
#include <type_traits>

#include "core/model/operation_frame.h"

namespace {

// Source is any callable taking the new container. What the read itself returns is not used; the
// container's own status decides whether it is kept, so a caller gets null without the code of the
// failure.
template <class Source> dGifImage* read_container(const Source& read) {
    auto* gif = new (std::nothrow) dGifImage;
    if (!gif) return nullptr;
    read(*gif);
    if (gif->error()) {
        delete gif;
        return nullptr;
    }
    return gif;
}

template <class Source> dGifImageFile* read_file(const dMonitorArg* monitor, const Source& read) {
    auto* file = new (std::nothrow) dGifImageFile;
    if (!file) return nullptr;
    // The monitor must be installed before the read, or it would not be there while the read runs.
    file->set_monitor_arg(monitor);
    read(*file);
    if (file->error()) {
        delete file;
        return nullptr;
    }
    return file;
}

// The new expression has no parentheses, so a type's own default constructor or member
// initialisers must set its fields.
template <class T> T* create_default() {
    return new (std::nothrow) T;
}

// A copy of src, or a default object for null. Objects that carry a status are dropped
// when their copy failed.
template <class T> T* create_copy(const T* src) {
    if (!src) return create_default<T>();
    T* copy = new (std::nothrow) T(*src);
    // A constructor has no return value, so a failed copy shows only in the status. The test is
    // compiled only for types derived from dStatusBase, which lets types without error() use this
    // template too.
    if constexpr (std::is_base_of_v<dStatusBase, T>) {
        if (copy && copy->error()) {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

} // namespace

dGifImage* dReadGifImage(const unsigned char* data, int length) {
    // Capturing by reference is enough because read_container calls the lambda before it returns,
    // while the parameters still exist.
    return read_container([&](dGifImage& gif) { gif.read(data, length); });
}

dGifImage* dReadGifImage(const char* path) {
    return read_container([&](dGifImage& gif) { gif.read(path); });
}

dGifImage* dReadGifImage(int descriptor) {
    return read_container([&](dGifImage& gif) { gif.read(descriptor); });
}

dGifImage* dReadGifImage(HANDLE handle) {
    return read_container([&](dGifImage& gif) { gif.read(handle); });
}

int dWriteGifImage(const dGifImage* gif, unsigned char* data, int length) {
    return gif ? gif->write(data, length) : dErrNoImage;
}

int dWriteGifImage(const dGifImage* gif, const char* path) {
    return gif ? gif->write(path) : dErrNoImage;
}

int dWriteGifImage(const dGifImage* gif, int descriptor) {
    return gif ? gif->write(descriptor) : dErrNoImage;
}

int dWriteGifImage(const dGifImage* gif, HANDLE handle) {
    return gif ? gif->write(handle) : dErrNoImage;
}

dGifImageFile* dReadGifImageFile(const unsigned char* data, int length,
                                 const dMonitorArg* monitor) {
    return read_file(monitor, [&](dGifImageFile& file) { file.read(data, length); });
}

dGifImageFile* dReadGifImageFile(const char* path, const dMonitorArg* monitor) {
    return read_file(monitor, [&](dGifImageFile& file) { file.read(path); });
}

dGifImageFile* dReadGifImageFile(int descriptor, const dMonitorArg* monitor) {
    return read_file(monitor, [&](dGifImageFile& file) { file.read(descriptor); });
}

dGifImageFile* dReadGifImageFile(HANDLE handle, const dMonitorArg* monitor) {
    return read_file(monitor, [&](dGifImageFile& file) { file.read(handle); });
}

int dWriteGifImageFile(const dGifImageFile* file, unsigned char* data, int length) {
    return file ? file->write(data, length) : dErrNoImage;
}

int dWriteGifImageFile(const dGifImageFile* file, const char* path) {
    return file ? file->write(path) : dErrNoImage;
}

int dWriteGifImageFile(const dGifImageFile* file, int descriptor) {
    return file ? file->write(descriptor) : dErrNoImage;
}

int dWriteGifImageFile(const dGifImageFile* file, HANDLE handle) {
    return file ? file->write(handle) : dErrNoImage;
}

dGifImage* dCreateGifImage() {
    return create_default<dGifImage>();
}
// A null src is no failure here: it yields the same default object as the overload without
// arguments.
dGifImage* dCreateGifImage(const dGifImage* src) {
    return create_copy(src);
}
dGifImageData* dCreateGifImageData() {
    return create_default<dGifImageData>();
}
dGifImageData* dCreateGifImageData(const dGifImageData* src) {
    return create_copy(src);
}
dGifPlainTextExtension* dCreateGifPlainTextExtension() {
    return create_default<dGifPlainTextExtension>();
}
dGifPlainTextExtension* dCreateGifPlainTextExtension(const dGifPlainTextExtension* src) {
    return create_copy(src);
}
dGifApplicationExtension* dCreateGifApplicationExtension() {
    return create_default<dGifApplicationExtension>();
}
dGifApplicationExtension* dCreateGifApplicationExtension(const dGifApplicationExtension* src) {
    return create_copy(src);
}
dGifCommentExtension* dCreateGifCommentExtension() {
    return create_default<dGifCommentExtension>();
}
dGifCommentExtension* dCreateGifCommentExtension(const dGifCommentExtension* src) {
    return create_copy(src);
}
dGifImageFile* dCreateGifImageFile() {
    return create_default<dGifImageFile>();
}
dGifImageFile* dCreateGifImageFile(const dGifImageFile* src) {
    return create_copy(src);
}

void dDestroyGifImage(dGifImage* gif) {
    delete gif;
}
// Deletes through the base type, so the destructor of dGifPage must be virtual for the derived
// pages that the functions below pass in.
void dDestroyGifPage(dGifPage* page) {
    delete page;
}
void dDestroyGifImageData(dGifImageData* page) {
    dDestroyGifPage(page);
}
void dDestroyGifPlainTextExtension(dGifPlainTextExtension* page) {
    dDestroyGifPage(page);
}
void dDestroyGifApplicationExtension(dGifApplicationExtension* page) {
    dDestroyGifPage(page);
}
void dDestroyGifCommentExtension(dGifCommentExtension* page) {
    dDestroyGifPage(page);
}
void dDestroyGifImageFile(dGifImageFile* file) {
    delete file;
}

// Conversions ----------------------------------------------------------------------------

int dGifTransformImage(dImage* dst, dGifImageData* src) {
    if (!src) return dErrNoSource;
    // Clears what an earlier call left, so the status afterwards speaks of this conversion. A null
    // src returned before this, as it has no status to write to.
    src->reset_error();
    if (!dst) return src->set_error(dErrNoSource);
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrBadSize);
    if (!src->buffer()) return src->set_error(dErrCorrupt);

    // Opacity by index, worked out once for both kinds of destination: 255 everywhere except at
    // the transparent index, if the frame has one.
    uint8_t alpha[256];
    for (auto& a : alpha)
        a = 255;
    const auto& gc = src->graphic_control;
    if (gc.transparent_color_flag) alpha[gc.transparent_color_index] = 0;
    const int32_t width = src->width();

    // Handled before the colormap is looked up, so a frame with no colormap can still be rendered
    // into a pseudo image. Each pixel has its index in the low byte and its alpha in the high
    // byte: index 5 becomes 0xFF05, or 0x0005 when 5 is the transparent index.
    if (auto* pseudo = dynamic_cast<dPseudoImage*>(dst)) {
        return dForEachRow(src, src->monitor_arg(), dGifTransformProgressId, src->height() + 1, 0,
                           src->height(), [&](int32_t y) {
                               const unsigned char* in = src->row<unsigned char>(y);
                               uint16_t* out = pseudo->pixels(y);
                               for (int32_t x = 0; x < width; ++x)
                                   out[x] = uint16_t(in[x] | (alpha[in[x]] << 8));
                           });
    }
    auto* direct = dynamic_cast<dDirectImage*>(dst);
    // The frame's own colormap wins over the container's. A frame with neither, for instance one
    // without a parent, fails below, as does a destination that is neither a pseudo nor a direct
    // image.
    const dGifImage* parent = src->get_parent();
    const dColormap* map =
        src->colormap() ? src->colormap() : (parent ? parent->colormap() : nullptr);
    if (!direct || !map) return src->set_error(dErrNoSource);

    // Every index is looked up in a table of all 256: one beyond the colormap is black.
    uint32_t color[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = 0;
        if (i < map->size()) {
            const dColorPacket& e = (*map)[i];
            rgb = (uint32_t(e.r) << 16) | (uint32_t(e.g) << 8) | e.b;
        }
        // Packs alpha, red, green and blue from the top byte down. An entry of (255, 128, 0) gives
        // 0xFFFF8000, or 0x00FF8000 at the transparent index, which keeps its colour under alpha
        // 0. An opaque index past the colormap gives 0xFF000000. As the table covers every byte
        // value, the row loop needs no bounds check.
        color[i] = (uint32_t(alpha[i]) << 24) | rgb;
    }
    return dForEachRow(src, src->monitor_arg(), dGifTransformProgressId, src->height() + 1, 0,
                       src->height(), [&](int32_t y) {
                           const unsigned char* in = src->row<unsigned char>(y);
                           uint32_t* out = direct->pixels(y);
                           for (int32_t x = 0; x < width; ++x)
                               out[x] = color[in[x]];
                       });
}

int dTransformGifImage(dGifImageData* dst, const dImage* src) {
    if (!dst) return dErrNoSource;
    dst->reset_error();
    // A null src and an image of another kind both end up as a null pseudo and share one code.
    const auto* pseudo = src ? dynamic_cast<const dPseudoImage*>(src) : nullptr;
    if (!pseudo) return dst->set_error(dErrNoImage);
    if (!dst->buffer() || pseudo->width() != dst->width() || pseudo->height() != dst->height()) {
        // A size mismatch is recorded in the source image's status as well as the frame's; the
        // same code is used when the frame has no buffer.
        pseudo->set_error(dErrBadSize);
        return dst->set_error(dErrBadSize);
    }
    const auto& gc = dst->graphic_control;
    const bool keyed = gc.transparent_color_flag != 0;
    const int32_t width = dst->width();
    return dForEachRow(dst, dst->monitor_arg(), dGifTransformProgressId, dst->height() + 1, 0,
                       dst->height(), [&](int32_t y) {
                           const uint16_t* in = pseudo->pixels(y);
                           unsigned char* out = dst->row<unsigned char>(y);
                           for (int32_t x = 0; x < width; ++x) {
                               // Only alpha 0 counts as clear. With transparent index 3, 0x0007 is
                               // stored as 3, while 0xFF07 and the half-opaque 0x8007 are stored
                               // as 7. Without the flag the alpha is dropped and 0x0007 gives 7. A
                               // frame rendered to a pseudo image and brought back under the same
                               // graphic control therefore regains its indices.
                               const bool clear = keyed && (in[x] >> 8) == 0;
                               out[x] = clear ? gc.transparent_color_index : uint8_t(in[x]);
                           }
                       });
}
