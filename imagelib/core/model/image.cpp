/*
 * Copies images together with their colormap and creates 32-bit and 16-bit pixel buffers. An image
 * deletes its own colormap, so copying, assignment and set_colormap make a new dColormap and never
 * share the pointer. A failed colormap copy shows in the image's status.
 */
#include "core/model/image.h"

#include <new>

dImage::~dImage() {
    delete colormap_;
}

dImage::dImage(const dImage& other) : dBaseImage(other) {
    copy_colormap_from(other);
}

dImage& dImage::operator=(const dImage& other) {
    if (this == &other) {
        reset_error();
        return *this;
    }
    dBaseImage::operator=(other);
    delete colormap_;
    colormap_ = nullptr;
    copy_colormap_from(other);
    return *this;
}

// Expects colormap_ to be null, as both callers leave it, because the pointer is overwritten
// without a delete. On failure the image has no colormap and an error.
void dImage::copy_colormap_from(const dImage& other) {
    greyscale_ = other.greyscale_;
    if (!other.colormap_) return;
    auto* copy = new (std::nothrow) dColormap(*other.colormap_);
    if (!copy) {
        set_error(dErrNoMemory);
        return;
    }
    if (copy->error()) {
        set_error(copy->error());
        delete copy;
        return;
    }
    colormap_ = copy;
}

int dImage::set_colormap(const dColormap& map) {
    reset_error();
    // The copy is taken before the held colormap goes, so map may be the image's own.
    auto* copy = new (std::nothrow) dColormap(map);
    // The type is read before the delete below, which may destroy map itself.
    const bool grey = map.type() == dGreyscaleColormapType;
    delete colormap_;
    colormap_ = nullptr;
    if (!copy) return set_error(dErrNoMemory);
    if (copy->error()) {
        int code = copy->error();
        delete copy;
        return set_error(code);
    }
    colormap_ = copy;
    greyscale_ = grey ? 1 : 0;
    return dOk;
}

int dDirectImage::set_dimension(int32_t width, int32_t height, unsigned char* data) {
    // Given data is passed in reference mode, null data in copy mode; set_image leaves the mode to
    // the caller.
    return create(width, height, 32, data, data ? dReferenceBuffer : dCopyBuffer);
}

int dDirectImage::set_image(int32_t width, int32_t height, unsigned char* data, int mode) {
    return create(width, height, 32, data, mode);
}

int dPseudoImage::set_dimension(int32_t width, int32_t height, unsigned char* data) {
    return create(width, height, 16, data, data ? dReferenceBuffer : dCopyBuffer);
}

int dPseudoImage::set_image(int32_t width, int32_t height, unsigned char* data, int mode) {
    return create(width, height, 16, data, mode);
}
