// Fuzz target of the FlashPix reader: the input goes to a file (the toolkit opens files by
// name), which is described and read at its smallest and at a bounded size. A read either
// fails cleanly or leaves an image whose pixel data size it answered.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "quor105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::string path = "/tmp/fuzz_fpx_" + std::to_string(getpid()) + ".fpx";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    dImageInfo info;
    dFPXImageFile::read_imageinfo(info, path.c_str());
    long width = 0, height = 0;
    dFPXImageFile::get_resolutions(width, height, path.c_str());
    dFPXImageFile file;
    for (int pass = 0; pass < 2; ++pass) {
        const int read =
            pass == 0 ? file.read(path.c_str(), 0) : file.read(path.c_str(), 256ul, 256ul);
        if ((read > 0) != (file.image() != nullptr)) __builtin_trap();
        if (read > 0 && read != file.image()->size()) __builtin_trap();
    }
    file.get_summary_info(path.c_str());
    std::remove(path.c_str());
    return 0;
}
