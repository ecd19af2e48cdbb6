// The TIFF reader on arbitrary bytes, through the file class and the file-type table. A page
// that reads must write without crashing, and what it writes must read back at the same
// size.

#include <cstdint>
#include <cstdlib>

#include "core/model/image_file.h"
#include "formats/tiff/tiff_image_file.h"

namespace {

void* grow(void*, void* block, long size) {
    return std::realloc(block, size_t(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int length = int(size);
    dTIFImageInfo info;
    dImageFile::read_imageinfo(info, data, length);
    for (int page = 0; page < 2; ++page) {
        dTIFImageFile file;
        file.set_extrasample_as_alpha(page == 1);
        if (file.read(data, length, page) <= 0) continue;
        auto* out = static_cast<unsigned char*>(std::malloc(1));
        struct Holder {
            unsigned char* block;
            static void* grow(void* user, void* block, long n) {
                void* moved = ::grow(nullptr, block, n);
                if (moved) static_cast<Holder*>(user)->block = static_cast<unsigned char*>(moved);
                return moved;
            }
        } holder{out};
        file.set_compression(page == 0 ? 1 : 5);
        file.set_tiff_type(0);
        const int written = file.write(out, 1, 0, &holder, Holder::grow, 4096);
        if (written > 0) {
            dTIFImageFile again;
            if (again.read(holder.block, written, 0) <= 0 || again.width() != file.width() ||
                again.height() != file.height())
                __builtin_trap();
        }
        std::free(holder.block);
    }
    return 0;
}
