// The layered Wox reader on arbitrary bytes. A page that reads must write as a page of the
// same kind without crashing, and read back with that kind and size.

#include <cstdint>
#include <cstdio>

#include "core/model/image_file.h"
#include "formats/wox/wox_image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int length = int(size);
    dImageInfo info;
    dImageFile::read_imageinfo(info, data, length);
    for (int page = 0; page < 2; ++page) {
        dWOXImageFile file;
        if (file.read(data, length, page) <= 0) continue;
        FILE* out = std::tmpfile();
        if (!out) continue;
        if (file.write(out) > 0) {
            std::rewind(out);
            dWOXImageFile again;
            if (again.read(out, 0) <= 0 || again.wox_type() != file.wox_type() ||
                again.width() != file.width() || again.height() != file.height())
                __builtin_trap();
        }
        std::fclose(out);
    }
    return 0;
}
