// Fuzz target of the Photo CD reader: the input goes to a file (the access library reads
// by path), which is described and read at the highest and at the smallest resolution. A
// read either fails cleanly or leaves an image whose pixel data size it answered.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "quor105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::string path = "/tmp/fuzz_pcd_" + std::to_string(getpid()) + ".pcd";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    dImageInfo info;
    dPCDImageFile::read_imageinfo(info, path.c_str());
    for (int resolution : {-1, 1}) {
        dPCDImageFile file;
        const int read = file.read(path.c_str(), resolution);
        if ((read > 0) != (file.image() != nullptr)) __builtin_trap();
        if (read > 0 && read != file.width() * 4 * file.height()) __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
