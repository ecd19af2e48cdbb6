/*
 * Saves an image into an in-memory file with the writer that fits the property object's dynamic
 * type, reads the result back into a byte vector, and decodes that vector on request for display.
 */
#include "composer/dialogs/com_encode_preview.h"

#include <limits>

#include "platform/files/cfile.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/properties/png_prop.h"

namespace {

// A property object of any other type yields 0, which Encode treats as a failed save.
int write_format(vImageHandle& handle, const vImageProp& prop, platform::CFile* file) {
    if (auto* gif = dynamic_cast<const vGifProp*>(&prop)) return handle.save_gif(file, gif);
    if (auto* jpeg = dynamic_cast<const vJpegProp*>(&prop)) return handle.save_jpeg(file, jpeg);
    if (auto* png = dynamic_cast<const vPngProp*>(&prop)) return handle.save_png(file, png);
    return 0;
}

} // namespace

int CComEncodePreview::Encode(vImageHandle& handle, const vImageProp& prop) {
    bytes_.clear();
    platform::CFile file;
    if (!file.OpenMemory() || write_format(handle, prop, &file) < 1) return 0;
    const int64_t size = file.GetPosition();
    // The position after saving serves as the size. It must fit the int that Read takes, and
    // reading has to start from the beginning again.
    if (size < 1 || size > std::numeric_limits<int>::max() ||
        file.Seek(0, platform::CFile::begin) != 0)
        return 0;
    bytes_.resize(size_t(size));
    if (file.Read(bytes_.data(), int(size)) != int(size)) {
        bytes_.clear();
        return 0;
    }
    return int(size);
}

bool CComEncodePreview::Decode(vImageHandle& display) const {
    return !bytes_.empty() &&
           display.load_memory(reinterpret_cast<const char*>(bytes_.data()), int(bytes_.size()));
}
