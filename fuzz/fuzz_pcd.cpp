// Fuzz target of the Photo CD reader: the input goes to a file (the access library reads
// by path), which is described and read at the highest and at the smallest resolution. A
// read either fails cleanly or leaves an image whose pixel data size it answered.

#include <cstddef>
#include <cstdint>

#include "fuzz_input_file.h"
#include "quor105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    const FuzzInputFile input(data, size, ".pcd");
    const char* path = input.path();
    if (!path) return 0;

    dImageInfo info;
    dPCDImageFile::read_imageinfo(info, path);
    for (int resolution : {-1, 1}) {
        dPCDImageFile file;
        const int read = file.read(path, resolution);
        if ((read > 0) != (file.image() != nullptr)) __builtin_trap();
        if (read > 0 && read != file.width() * 4 * file.height()) __builtin_trap();
    }
    return 0;
}
