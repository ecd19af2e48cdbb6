// Fuzz target of the QuickDraw picture reader: a read either fails cleanly or leaves an
// image whose size is the picture frame's; anything else traps.

#include <cstddef>
#include <cstdint>

#include "quor105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    dPICTImageFile file;
    const int read = file.read(data, int(size));
    if ((read == 0) != (file.image() != nullptr)) __builtin_trap();
    if (read == 0 && size >= 522) {
        const int height =
            int16_t(data[518] << 8 | data[519]) - int16_t(data[514] << 8 | data[515]);
        const int width = int16_t(data[520] << 8 | data[521]) - int16_t(data[516] << 8 | data[517]);
        if (file.width() != width || file.height() != height) __builtin_trap();
    }
    return 0;
}
