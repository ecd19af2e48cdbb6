// The X bitmap reader on arbitrary text: a parse that holds bits must give a DIB whose rows
// are exactly those bits.

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "toolkit/display/kro_dib.h"
#include "toolkit/xbitmap/w_xbitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    wXbitmap xbm;
    if (!xbm.parse(in)) {
        if (xbm.bits()) __builtin_trap();
        return 0;
    }
    std::unique_ptr<kroIndex1bDib> dib(NewXbitmapDib(xbm));
    if (!dib) return 0;
    if (int64_t(xbm.row_bytes()) * xbm.height() > xbm.bits_size()) __builtin_trap();
    for (int y = 0; y < xbm.height(); ++y)
        if (std::memcmp(dib->pixel_address(0, y), xbm.bits() + int64_t(y) * xbm.row_bytes(),
                        size_t(xbm.row_bytes())) != 0)
            __builtin_trap();
    return 0;
}
