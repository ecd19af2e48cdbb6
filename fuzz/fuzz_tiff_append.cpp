// The TIFF writer appending a page to arbitrary existing bytes: it must either refuse them
// or walk their directory chain to its end, never loop or read out of bounds.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/tiff/tiff_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* block = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(block, data, size);
    struct Owner {
        unsigned char* block;
    } owner{block};
    {
        OTiffWtr w;
        w.procs.set_memory(
            block, long(size), long(size), &owner,
            [](void* user, void* old, long n) {
                void* grown = std::realloc(old, size_t(n));
                if (grown) static_cast<Owner*>(user)->block = static_cast<unsigned char*>(grown);
                return grown;
            },
            4096);
        uint8_t pixel[4] = {1, 2, 3, 4};
        if (w.open() && w.set_rgba_layout(1, 1, 5, 64) && w.write_directory())
            w.write_rgba_rows(pixel, 1, 1) && w.finish_directory();
        w.close();
    }
    std::free(owner.block);
    return 0;
}
