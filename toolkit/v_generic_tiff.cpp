// The loader's TIFF reader: page 0 of a TIFF or layered file through the library's TIFF
// file class, extra samples taken as alpha, with the file's records as properties.

#include <cstdint>
#include <memory>
#include <new>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/tiff/tiff_image_info.h"
#include "toolkit/properties/tiff_prop.h"
#include "toolkit/v_generic.h"
#include "toolkit/vimage.h"

namespace {

// The kind the loader records for TIFF files.
constexpr int kTiffKind = 5;

// Whether a pseudo image's pixels carry an alpha below opaque: pages of grey or palette
// samples with an extra sample put it in each pixel's high byte, other pages 0xFF.
bool has_pixel_alpha(const dPseudoImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uint16_t* row = image.pixels(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] >> 8 != 0xFF) return true;
    }
    return false;
}

// The file's image as a toolkit image: a true-colour image is taken over, a pseudo image
// copied as a palette image, or as true colour when its pixels carry their own alpha.
// Null on failure.
vImage* take_image(dTIFImageFile& file) {
    dImage* image = file.image();
    if (!image) return nullptr;
    auto held = std::unique_ptr<vImage>(new (std::nothrow) vImage);
    if (!held) return nullptr;
    const int w = image->width(), h = image->height();
    if (image->color_class() == dPseudoImageClass) {
        const auto* pseudo = static_cast<const dPseudoImage*>(image);
        if (has_pixel_alpha(*pseudo)) return vImageWithPixelAlpha(file);
        return held->set_image(pseudo, 0, false, 0, 0, w, h) ? held.release() : nullptr;
    }
    if (!file.remove_image_ownership(false)) return nullptr;
    if (held->set_image(static_cast<dDirectImage*>(image), 0, 0, 0, w, h)) return held.release();
    dDestroyImage(image);
    return nullptr;
}

// Takes what the file read (its result `read`); false, with the file's code recorded in the
// loader, when the read or the taking failed.
bool take_file(vGeneric& loader, dTIFImageFile& file, int read) {
    if (read <= 0) return loader.refuse(file.error());
    dTIFImageInfo info;
    auto props = std::unique_ptr<vTiffProp>(new (std::nothrow) vTiffProp);
    if (!props) return loader.refuse(dErrNoMemory);
    if (const int code = file.get_imageinfo(info); code != 0) return loader.refuse(code);
    if (!props->init_from_info(&info)) return false;
    vImage* image = take_image(file);
    return image && loader.take(image, props.release(), kTiffKind);
}

bool read_tiff_path(vGeneric& loader, const char* path) {
    dTIFImageFile file;
    file.set_extrasample_as_alpha(true);
    file.set_monitor_arg(loader.monitor());
    return take_file(loader, file, file.read(path, 0));
}

bool read_tiff_memory(vGeneric& loader, const unsigned char* data, int size) {
    dTIFImageFile file;
    file.set_extrasample_as_alpha(true);
    file.set_monitor_arg(loader.monitor());
    return take_file(loader, file, file.read(data, size, 0));
}

const vLoaderReaderRegistration tiff_reader(vLoaderTIFF, read_tiff_path, read_tiff_memory);

} // namespace

// Named by the toolkit's link options, so that programs keep this file's registration
// although nothing calls into it.
extern "C" const int vTiffLoaderAnchor = 1;
