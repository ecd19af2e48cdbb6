// The JPEG reader on arbitrary bytes, with its Exif and comment handlers, through the file
// class and the file-type table. A file that reads must write without crashing, and what
// it writes must read back with the same size.

#include <cstdint>
#include <cstdlib>

#include "core/model/image_file.h"
#include "formats/jpeg/jpeg_image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int length = int(size);

    dJPGImageInfo info;
    dImageFile::read_imageinfo(info, data, length);

    dJPGImageFile file;
    // Every eighth input decodes at a reduced scale.
    if (size > 0 && data[size - 1] % 8 == 7) file.set_dec_scale(1 + data[size - 1] / 32);
    if (file.read(data, long(size)) <= 0) return 0;
    const dImage* image = file.image();
    const long long capacity = 4LL * image->width() * image->height() + 70000 + 65536;
    if (capacity > (64 << 20)) return 0;
    auto* out = static_cast<unsigned char*>(std::malloc(size_t(capacity)));
    const long written = file.write(out, int(capacity));
    if (written > 0) {
        dJPGImageFile again;
        if (again.read(out, written) <= 0) __builtin_trap();
        if (again.image()->width() != image->width() || again.image()->height() != image->height())
            __builtin_trap();
    }
    std::free(out);
    return 0;
}
