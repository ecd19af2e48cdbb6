// The loader's FlashPix reader: the largest stored resolution not above 800 x 800 becomes a
// toolkit image (opaque), without a property object. The loader reaches it only through its
// fallback chain for names ending in ".fpx" as it spells them; the toolkit's link options
// pull this file in by vFlashPixReaderLinked, as nothing else refers to it.

#include <cstring>

#include "core/io/file_primitives.h"
#include "core/io/outside_file.h"
#include "formats/fpx/fpx_image_file.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_generic.h"

namespace {

// Transparency hint of a FlashPix image: opaque.
constexpr int kOpaque = 1;
// The largest size the loader asks for.
constexpr unsigned long kMaxSide = 800;

/// The first bytes of every structured-storage file, which a FlashPix file is.
constexpr unsigned char kStorageSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool structured_storage(const char* path) {
    unsigned char head[sizeof kStorageSignature] = {};
    // Opened without waiting, and read only when it is a regular file.
    const int file = dOpenForReading(path);
    if (file < 0) return false;
    const int got = dReadFile(file, head, int(sizeof head));
    dCloseDescriptor(file);
    return got == int(sizeof head) && std::memcmp(head, kStorageSignature, sizeof head) == 0;
}

bool read_flashpix(vGeneric& loader, const char* path) {
    dFPXImageFile file;
    file.set_monitor_arg(loader.monitor());
    // A structured storage the library cannot open or read as a FlashPix image is a damaged
    // one (the loader opened the file itself); any other file is left to its other readers.
    if (file.read(path, kMaxSide, kMaxSide) <= 0)
        return structured_storage(path) &&
               loader.refuse(file.error() == dErrOpen ? dErrMalformed : file.error());
    return loader.take(vImageFromFile(file, kOpaque, false), nullptr, vFileFlashPix);
}

const vLoaderReaderRegistration flashpix_reader(vLoaderFlashPix, read_flashpix, nullptr);

} // namespace

extern "C" const int vFlashPixReaderLinked = 1;
