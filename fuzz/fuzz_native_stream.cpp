// The native image stream readers on arbitrary bytes: the base image file (which tries a
// palette image, then a true-colour one), a colormap, and file-type detection. An image that
// reads must write and read back to the same pixels.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/model/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int length = int(size);

    dImageFile::read_filetype(data, length);
    dImageInfo info;
    dImageFile::read_imageinfo(info, data, length);

    dColormap map;
    map.read(data, length);

    dImageFile file;
    if (file.read(data, length) > 0) {
        const dImage* image = file.image();
        const int capacity = image->size() + 16 + 48 + 4 + 1028;
        auto* out = static_cast<unsigned char*>(std::malloc(size_t(capacity)));
        const int written = file.write(out, capacity);
        if (written <= 0) __builtin_trap();
        dImageFile again;
        if (again.read(out, written) != written) __builtin_trap();
        const dImage* copy = again.image();
        if (copy->size() != image->size() ||
            std::memcmp(copy->buffer(), image->buffer(), size_t(image->size())) != 0)
            __builtin_trap();
        std::free(out);
    }
    return 0;
}
