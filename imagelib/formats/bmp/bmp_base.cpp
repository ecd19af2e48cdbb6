/*
 * Interprets the fields of a bitmap header and keeps one header with its palette consistent. The
 * free functions derive the mask count, palette sizes and row size from a header alone. set_info
 * uses them to decide how many palette words to take over, and the other setters adjust the
 * compression or height that depends on their flag.
 */
#include "formats/bmp/bmp_base.h"

#include <cstring>

#include "core/model/base_image.h"
#include "core/status/status.h"

int dBMPMaskCount(const BITMAPINFOHEADER& header) {
    switch (header.biCompression) {
    case BI_BITFIELDS:
        return 3;
    case BI_ALPHABITFIELDS:
        return 4;
    default:
        return 0;
    }
}

// Palette entries and masks share the same storage, and memcpy reads one as the other without
// breaking the aliasing rules.
uint32_t dBMPMask(const BMP_Info& info, int i) {
    uint32_t mask;
    std::memcpy(&mask, &info.palette[i], sizeof mask);
    return mask;
}

void dSetBMPMask(BMP_Info& info, int i, uint32_t mask) {
    std::memcpy(&info.palette[i], &mask, sizeof mask);
}

uint32_t dBMPDeclaredColors(const BITMAPINFOHEADER& header) {
    if (dBMPMaskCount(header) > 0) return 0;
    if (header.biClrUsed != 0) return header.biClrUsed;
    switch (header.biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Unlike the declared count, this never exceeds what the bit depth can index: a 4-bit header with
// 20 colours used gives 16, and one with 5 gives 5.
int dBMPPaletteColors(const BITMAPINFOHEADER& header) {
    const int bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8) return 0;
    const uint32_t full = 1u << bits;
    return header.biClrUsed >= 1 && header.biClrUsed < full ? int(header.biClrUsed) : int(full);
}

long long dBMPLineSize(const BITMAPINFOHEADER& header) {
    if (header.biWidth <= 0 || header.biBitCount == 0) return -1;
    return dBaseImage::row_bytes(header.biWidth, header.biBitCount);
}

dBMPBase::dBMPBase() {
    std::memset(&info_, 0, sizeof info_);
}

int dBMPBase::set_info(const BMP_Info* info) {
    if (!info) return dErrInvalidArg;
    // The palette area holds 256 entries; a larger count cannot be kept.
    const uint32_t colors = dBMPDeclaredColors(info->header);
    // The check precedes the first write, so a refused header leaves the old one whole.
    if (colors > uint32_t(dBMPMaxColors)) return dErrInvalidArg;
    info_.header = info->header;
    // info must not point at this object's own info_, whose palette would be cleared before it is
    // copied.
    std::memset(info_.palette, 0, sizeof info_.palette);
    const int masks = dBMPMaskCount(info->header);
    const uint32_t words = masks > 0 ? uint32_t(masks) : colors;
    std::memcpy(info_.palette, info->palette, words * sizeof(RGBQUAD));
    return dOk;
}

int dBMPBase::set_os2(int on) {
    os2_ = on;
    info_.header.biCompression = BI_RGB;
    return dOk;
}

int dBMPBase::set_dib(int on) {
    dib_ = on;
    return dOk;
}

namespace {

// Negation without overflow: the one height that has no opposite stays as it is.
int32_t negated(int32_t v) {
    // Unsigned arithmetic wraps, so INT32_MIN maps to itself instead of overflowing.
    return int32_t(0u - uint32_t(v));
}

} // namespace

int dBMPBase::set_topdown(int on) {
    auto& h = info_.header;
    // Testing the sign first makes repeated calls harmless: a second call with the same flag does
    // not flip the height back.
    if (on && h.biHeight >= 0) {
        h.biHeight = negated(h.biHeight);
        if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) h.biCompression = BI_RGB;
    } else if (!on && h.biHeight < 0) {
        h.biHeight = negated(h.biHeight);
    }
    return dOk;
}
