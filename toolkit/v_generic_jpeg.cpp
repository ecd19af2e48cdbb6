// The loader's JPEG side: the reader, whose file's pixels become a toolkit image (opaque)
// and whose settings and Exif records a vJpegProp, and the JPEG save. The reader binds
// itself here, which the image handle's save links in.

#include <climits>
#include <new>

#include "core/model/image_exports.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "toolkit/file_kind.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_generic_cfile.h"
#include "toolkit/vimage.h"

namespace {

// Transparency hint of a JPEG image: opaque.
constexpr int kJpegOpaque = 1;

// Exactly one source is used: a non-null path wins, otherwise data and size are read. The loader
// receives nothing but an error code until take at the end, so each earlier exit has to free what
// was built so far.
bool read_jpeg(vGeneric& loader, const char* path, const unsigned char* data, int size) {
    dJPGImageFile file;
    file.set_monitor_arg(loader.monitor());
    if ((path ? file.read(path) : file.read(data, size)) <= 0) return loader.refuse(file.error());
    dJPGImageInfo info;
    auto* props = new (std::nothrow) vJpegProp;
    file.get_imageinfo(info);
    // The settings are converted before the pixels change hands; on failure here file still owns
    // its image, and deleting a null props does nothing.
    if (!props || !props->init_from_info(&info)) {
        delete props;
        return false;
    }
    // The pointer is fetched while file still holds the image, because it is needed after
    // ownership has been given up.
    auto* image = static_cast<dDirectImage*>(file.image());
    auto* held = new (std::nothrow) vImage;
    if (!held || !file.remove_image_ownership(false) ||
        !held->set_image(image, kJpegOpaque, 0, 0, image->width(), image->height())) {
        // This test decides who frees the pixels. While file still answers an image, its own
        // cleanup covers them; once it answers none, the pointer saved above is the last one and
        // must be destroyed here.
        if (!file.image()) dDestroyImage(image);
        delete held;
        delete props;
        return false;
    }
    // From here take owns held and props and destroys both if it refuses them, so no cleanup
    // follows.
    return loader.take(held, props, vFileJPEG, file.data_ended_early());
}

bool read_jpeg_path(vGeneric& loader, const char* path) {
    return read_jpeg(loader, path, nullptr, 0);
}

bool read_jpeg_memory(vGeneric& loader, const unsigned char* data, int size) {
    return read_jpeg(loader, nullptr, data, size);
}

const vLoaderReaderRegistration jpeg_reader(vLoaderJPEG, read_jpeg_path, read_jpeg_memory);

} // namespace

int vGeneric::save_jpeg(const char* path, const vJpegProp* prop) {
    return path ? save_jpeg_to(Target::Path, path, prop) : 0;
}

int vGeneric::save_jpeg(platform::CFile* file, const vJpegProp* prop) {
    return file ? save_jpeg_to(Target::File, file, prop) : 0;
}

// ready_to_save comes first because it turns an alias-held image into a toolkit image; image_ is
// used below without a null check on the strength of that.
int vGeneric::save_jpeg_to(Target target, const void* where, const vJpegProp* prop) {
    if (!ready_to_save()) return 0;
    vJpegProp merged;
    // The order sets the precedence: merged starts with the defaults, the loader's own object is
    // laid over them, and the caller's prop comes last and so wins.
    if ((properties_ && !merged.copy_from(properties_)) || (prop && !merged.copy_from(prop)))
        return 0;
    dJPGImageInfo info;
    info.x_resolution = merged.x_resolution;
    info.y_resolution = merged.y_resolution;
    const vBlob* blob = merged.blob();
    if (blob && blob->size() > 0 &&
        !info.set_comment(reinterpret_cast<const char*>(blob->data()), blob->size()))
        return 0;
    info.h_sample_factor = merged.h_sampling;
    info.v_sample_factor = merged.v_sampling;
    info.set_q_level_Y(merged.y_level);
    info.set_q_level_C(merged.c_level);
    info.progressive_mode = merged.progressive;
    // The Exif records are passed on only when merged has both the TIFF part and the Exif part;
    // with one alone, neither is written.
    if (merged.tiff_info() && merged.exif() &&
        (!info.set_tiff_info(merged.tiff_info()) || !info.Set_exif(merged.exif())))
        return 0;

    dJPGImageFile file;
    if (file.set_imageinfo(info) != 0) return 0;
    file.set_monitor_arg(monitor_);
    // A palette image is written from a temporary true-colour copy, so the loader keeps its
    // palette image. A true-colour image is used directly and made stays null.
    dDirectImage* made = image_->is_palette() ? image_->to_direct() : nullptr;
    const dDirectImage* source = made ? made : image_->direct();
    long written = 0;
    if (source && file.set_image(source, false) == 0) {
        if (target == Target::Path) {
            written = file.write(static_cast<const char*>(where));
        } else {
            // The const_cast only undoes the const of the shared where parameter: the File target
            // is passed by the overload that takes a non-const CFile.
            dVFile out = vCFileStream(static_cast<platform::CFile*>(const_cast<void*>(where)));
            written = file.write(&out);
        }
    }
    if (made) dDestroyImage(made);
    // Only the upper end is clamped: where long has 64 bits, 3000000000 bytes are answered as
    // 2147483647, while 0 and negative codes pass unchanged.
    return written > INT_MAX ? INT_MAX : int(written);
}
