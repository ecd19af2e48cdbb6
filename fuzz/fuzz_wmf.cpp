// The metafile reader and player on arbitrary bytes: a header that parses must describe
// records inside the data, and playing them onto a small image must end without reading
// past the data, whatever the records ask for.

#include <QImage>

#include <cstdint>

#include "core/model/image_exports.h"
#include "offscreen_app.h"
#include "toolkit/metafile/metafile_header.h"
#include "toolkit/metafile/v_wmf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    EnsureOffscreenApplication();
    MetafileHeader header;
    if (!ParseMetafileHeader(data, size, header)) return 0;
    if (header.body_offset > size || header.body_size > size - header.body_offset) __builtin_trap();
    vWmf wmf;
    if (!wmf.set_bits(data, size)) __builtin_trap();
    dDirectImage* image = wmf.render(32, 24);
    if (!image || image->width() != 32 || image->height() != 24) __builtin_trap();
    dDestroyDirectImage(image);
    return 0;
}
