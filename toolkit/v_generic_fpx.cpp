// The loader's FlashPix reader: the largest stored resolution not above 800 x 800 becomes a
// toolkit image (opaque), without a property object. The loader reaches it only through its
// fallback chain for names ending in ".fpx" as it spells them; the toolkit's link options
// pull this file in by vFlashPixReaderLinked, as nothing else refers to it.

#include "formats/fpx/fpx_image_file.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_generic.h"

namespace {

// Transparency hint of a FlashPix image: opaque.
constexpr int kOpaque = 1;
// The largest size the loader asks for.
constexpr unsigned long kMaxSide = 800;

bool read_flashpix(vGeneric& loader, const char* path) {
    dFPXImageFile file;
    file.set_monitor_arg(loader.monitor());
    if (file.read(path, kMaxSide, kMaxSide) <= 0) return false;
    return loader.take(vImageFromFile(file, kOpaque, false), nullptr, vFileFlashPix);
}

const vLoaderReaderRegistration flashpix_reader(vLoaderFlashPix, read_flashpix, nullptr);

} // namespace

extern "C" const int vFlashPixReaderLinked = 1;
