// Fuzz target of the FlashPix reader: the input goes to a file (the toolkit opens files by
// name), which is described and read at its smallest and at a bounded size. A read either
// fails cleanly or leaves an image whose pixel data size it answered. Inputs up to 8 MB are
// taken: a compound-file directory of tens of thousands of entries, which libgsf would read
// by as many nested calls, needs a few MB (its bounds make such files cheap to refuse).

#include <cstddef>
#include <cstdint>

#include "fuzz_input_file.h"
#include "quor105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 23)) return 0;
    const FuzzInputFile input(data, size, ".fpx");
    const char* path = input.path();
    if (!path) return 0;

    dImageInfo info;
    dFPXImageFile::read_imageinfo(info, path);
    long width = 0, height = 0;
    dFPXImageFile::get_resolutions(width, height, path);
    dFPXImageFile file;
    for (int pass = 0; pass < 2; ++pass) {
        const int read = pass == 0 ? file.read(path, 0) : file.read(path, 256ul, 256ul);
        if ((read > 0) != (file.image() != nullptr)) __builtin_trap();
        if (read > 0 && read != file.image()->size()) __builtin_trap();
    }
    file.get_summary_info(path);
    return 0;
}
