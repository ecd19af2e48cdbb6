/*
 * Holds the resolution and an owned byte block of an image file, plus the extra options of GIF and
 * BMP. In the subclasses, init_from_info and copy_from run the base version first, which refuses
 * null, and then test the type or kind before casting down. A source of another format therefore
 * gives its base values and still counts as success.
 */
#include "toolkit/properties/image_prop.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/model/image_info.h"
#include "formats/bmp/bmp_image_file.h"
#include "formats/gif/gif_image_file.h"

bool vBlob::assign(const void* data, int size) {
    if (!data || size <= 0) return false;
    auto* copy = static_cast<uint8_t*>(std::malloc(size_t(size)));
    if (!copy) return false;
    std::memcpy(copy, data, size_t(size));
    // The old block is freed only after the copy, so data may point into the block held, and a
    // failed allocation loses nothing.
    std::free(data_);
    data_ = copy;
    size_ = size;
    return true;
}

void vBlob::clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

bool vImageProp::init_from_info(const dImageInfo* info) {
    if (!info) return false;
    x_resolution = info->x_resolution;
    y_resolution = info->y_resolution;
    return true;
}

bool vImageProp::copy_from(const vImageProp* other) {
    if (!other) return false;
    x_resolution = other->x_resolution;
    y_resolution = other->y_resolution;
    const vBlob* theirs = other->blob_;
    // An empty source is passed over because set_blob would refuse it and fail the copy; this
    // object's own blob then stays.
    if (theirs && theirs->data() && theirs->size() != 0)
        return set_blob(theirs->data(), theirs->size());
    return true;
}

bool vImageProp::set_blob(const void* data, int size) {
    auto* blob = new (std::nothrow) vBlob;
    if (!blob || !blob->assign(data, size)) {
        delete blob;
        return false;
    }
    // The new blob is complete by now, so the bytes may have come from the old one.
    delete blob_;
    blob_ = blob;
    return true;
}

void vImageProp::free_blob() {
    delete blob_;
    blob_ = nullptr;
}

bool vGifProp::init_from_info(const dImageInfo* info) {
    if (!vImageProp::init_from_info(info)) return false;
    if (info->type() == dFileGIF) {
        const auto* gif = static_cast<const dGifImageInfo*>(info);
        interlace = gif->interlace != 0;
        transparent = gif->transparent != 0;
    }
    return true;
}

bool vGifProp::copy_from(const vImageProp* other) {
    if (!vImageProp::copy_from(other)) return false;
    // The base call has returned true, so other is not null here; the kind makes the cast valid.
    if (other->kind() == vPropGif) {
        const auto* gif = static_cast<const vGifProp*>(other);
        interlace = gif->interlace;
        transparent = gif->transparent;
    }
    return true;
}

bool vBmpProp::init_from_info(const dImageInfo* info) {
    if (!vImageProp::init_from_info(info)) return false;
    if (info->type() == dFileBMP) os2 = static_cast<const dBMPImageInfo*>(info)->os2 != 0;
    return true;
}

bool vBmpProp::copy_from(const vImageProp* other) {
    if (!vImageProp::copy_from(other)) return false;
    if (other->kind() == vPropBmp) os2 = static_cast<const vBmpProp*>(other)->os2;
    return true;
}
