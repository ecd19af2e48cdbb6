// The loader's Photo CD reader: the Base resolution of an image pac becomes an opaque
// toolkit image, without a property object. Photo CD files are found only by trying, so
// the reader is reached through the loader's fallback chain; the toolkit's link options
// pull this file in by vPhotoCDReaderLinked, as nothing else refers to it.

#include "core/model/image_file.h"
#include "formats/pcd/pcd_image_file.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_generic.h"

namespace {

// Transparency hint of a Photo CD image: opaque.
constexpr int kPcdOpaque = 1;
// The resolution index the loader reads: Base (768 x 512).
constexpr int kBase = 3;

bool read_photo_cd(vGeneric& loader, const char* path) {
    if (dImageFile::read_filetype(path) == dErrOpen) return false;
    dPCDImageFile file;
    file.set_monitor_arg(loader.monitor());
    // A file the library does not open is no image pac; one it opened and could not read
    // is a damaged one, whose cause stands.
    if (file.read(path, kBase) <= 0) return file.error() != dErrOpen && loader.refuse(file.error());
    return loader.take(vImageFromFile(file, kPcdOpaque, false), nullptr, vFilePhotoCD);
}

const vLoaderReaderRegistration photo_cd_reader(vLoaderPhotoCD, read_photo_cd, nullptr);

} // namespace

extern "C" const int vPhotoCDReaderLinked = 1;
