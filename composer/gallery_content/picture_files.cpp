/*
 * Saves a picture by creating its folder first and then passing it to the writer for the format.
 * The JPEG, GIF and BMP writers work on a handle filled by hold, while WriteTiff gives the picture
 * to the TIFF file object directly.
 */
#include "composer/gallery_content/picture_files.h"

#include "core/model/image_exports.h"
#include "formats/tiff/tiff_image_file.h"
#include "toolkit/display/transparency_kind.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/v_image_handle.h"

namespace fs = std::filesystem;

namespace {

bool make_folder(const fs::path& path) {
    // A bare file name has no folder to create.
    if (path.parent_path().empty()) return true;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // The error code decides, since create_directories also returns false for a folder that
    // already exists.
    return !error;
}

/// A handle that owns a copy of the picture.
bool hold(vImageHandle& handle, const dDirectImage& image, int transparency) {
    dDirectImage* copy = dCreateDirectImage(&image);
    if (!copy) return false;
    // On success the copy belongs to the handle; only a refused copy is destroyed here.
    if (handle.set_image(copy, transparency, 0, 0, 0, 0)) return true;
    dDestroyDirectImage(copy);
    return false;
}

} // namespace

bool WriteTiff(const fs::path& path, const dDirectImage& image) {
    if (!make_folder(path)) return false;
    dTIFImageFile file;
    file.set_compression(5);
    return file.set_image(&image, true) == 0 && file.write(path.c_str()) > 0;
}

bool WriteJpeg(const fs::path& path, const dDirectImage& image) {
    vImageHandle handle;
    vJpegProp properties;
    properties.set_quality(90);
    // The order matters: saving is tried only when the folder exists and the handle holds the
    // picture.
    return make_folder(path) && hold(handle, image, vTransparencyOpaque) &&
           handle.save_jpeg(path.c_str(), &properties) > 0;
}

bool WriteGif(const fs::path& path, const dDirectImage& image) {
    vImageHandle handle;
    vGifProp properties;
    return make_folder(path) && hold(handle, image, vTransparencyOpaque) &&
           handle.save_gif(path.c_str(), &properties) > 0;
}

bool WriteBmp(const fs::path& path, const dDirectImage& image) {
    vImageHandle handle;
    vImageProp properties;
    return make_folder(path) && hold(handle, image, vTransparencyOpaque) &&
           handle.save_bmp(path.c_str(), &properties) > 0;
}
