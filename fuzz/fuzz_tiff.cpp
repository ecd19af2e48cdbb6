// The TIFF reader on arbitrary bytes, through the file class and the file-type table. A page
// that reads must write without crashing, and what it writes must read back at the same
// size.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/model/image_file.h"
#include "formats/tiff/tiff_image_file.h"

namespace {

// The writer's growing target. The writer asks for every next 4096 bytes; the block doubles
// instead, so that a large page costs a few copies rather than one per step (quadratic, and
// slow under the sanitizers).
struct Holder {
    unsigned char* block = static_cast<unsigned char*>(std::malloc(1));
    long capacity = 1;

    static void* grow(void* user, void* block, long size) {
        auto& h = *static_cast<Holder*>(user);
        if (size <= h.capacity) return block;
        const long doubled = std::max(size, 2 * h.capacity);
        void* moved = std::realloc(block, size_t(doubled));
        if (!moved) return nullptr;
        h.block = static_cast<unsigned char*>(moved);
        h.capacity = doubled;
        return moved;
    }
};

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
        Holder holder;
        file.set_compression(page == 0 ? 1 : 5);
        file.set_tiff_type(0);
        const int written = file.write(holder.block, 1, 0, &holder, Holder::grow, 4096);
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
