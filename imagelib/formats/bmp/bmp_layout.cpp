#include "formats/bmp/bmp_layout.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/io/byte_order.h"
#include "core/status/status.h"

namespace {

constexpr int max_info_header = 256;
// An RLE stream may describe blank areas with a few bytes (deltas, an early end), so its
// raster is bounded by its bytes only beyond this many pixels.
constexpr long long rle_free_pixels = 1 << 20;
// Pixels an RLE byte may stand for beyond that bound; a run of 255 in 2 bytes is 128.
constexpr long long rle_pixels_per_byte = 256;
// Headers from 52 bytes on (the V2 to V5 kinds) carry the colour masks themselves, from
// 56 bytes on (V3 to V5) the alpha mask too.
constexpr uint32_t header_with_masks = 52;
constexpr uint32_t header_with_alpha_mask = 56;
// OS/2 2.x headers run from 16 to 64 bytes: the Windows header's fields (32-bit width and
// height first) as far as they reach. Below 16 bytes only the 12-byte core header fits.
constexpr uint32_t os2_v2_header = 16;
// No pixel has more bits than this; a larger count is a damaged header.
constexpr int max_bit_count = 32;

bool read_exactly(InputData* in, unsigned char* buffer, int n) {
    return in->read(buffer, n) == n;
}

bool write_exactly(OutputData* out, const unsigned char* buffer, int n) {
    return out->write(buffer, n) == n;
}

uint32_t u32(const unsigned char* p) {
    const unsigned char* cursor = p;
    int remaining = 4;
    return dLoadLSBFirstInt32(&cursor, &remaining);
}

uint16_t u16(const unsigned char* p) {
    const unsigned char* cursor = p;
    int remaining = 2;
    return dLoadLSBFirstInt16(&cursor, &remaining);
}

// Writes little-endian values into a fixed buffer whose size the caller has counted.
class Packer {
  public:
    explicit Packer(unsigned char* buffer, int size) : cursor_(buffer), remaining_(size) {}
    Packer& u32(uint32_t v) {
        dStoreLSBFirstInt32(v, &cursor_, &remaining_);
        return *this;
    }
    Packer& u16(uint16_t v) {
        dStoreLSBFirstInt16(v, &cursor_, &remaining_);
        return *this;
    }

  private:
    unsigned char* cursor_;
    int remaining_;
};

void parse_windows_header(const unsigned char* b, uint32_t size, dBMPHeaders& out) {
    auto& h = out.info.header;
    h.biWidth = int32_t(u32(b + 4));
    h.biHeight = int32_t(u32(b + 8));
    h.biPlanes = u16(b + 12);
    h.biBitCount = u16(b + 14);
    h.biCompression = u32(b + 16);
    h.biSizeImage = u32(b + 20);
    h.biXPelsPerMeter = int32_t(u32(b + 24));
    h.biYPelsPerMeter = int32_t(u32(b + 28));
    h.biClrUsed = u32(b + 32);
    h.biClrImportant = u32(b + 36);
    out.os2 = 0;
    const int masks = dBMPMaskCount(h);
    out.masks_in_header =
        masks > 0 && size >= (masks == 4 ? header_with_alpha_mask : header_with_masks);
    if (out.masks_in_header)
        for (int i = 0; i < masks; ++i)
            dSetBMPMask(out.info, i, u32(b + 40 + 4 * i));
}

void parse_core_header(const unsigned char* b, dBMPHeaders& out) {
    auto& h = out.info.header;
    h = BITMAPINFOHEADER{};
    h.biWidth = u16(b + 4);
    h.biHeight = u16(b + 6);
    h.biPlanes = u16(b + 8);
    h.biBitCount = u16(b + 10);
    out.os2 = 1;
    out.masks_in_header = false;
}

} // namespace

int dReadBMPFileHeader(InputData* in, dBMPHeaders& out) {
    unsigned char b[dBMPFileHeaderSize];
    if (!read_exactly(in, b, sizeof b)) return dErrRead;
    if (b[0] == 'B' && b[1] == 'A') {
        // An OS/2 bitmap array: the file header of its first bitmap follows; nested arrays
        // are not followed.
        if (!read_exactly(in, b, sizeof b)) return dErrRead;
        if (b[0] == 'B' && b[1] == 'A') return dErrMalformed;
    }
    if (b[0] != 'B' || b[1] != 'M') return dErrMalformed;
    out.pixel_offset = u32(b + 10);
    return dOk;
}

int dReadBMPInfoHeader(InputData* in, dBMPHeaders& out) {
    unsigned char b[max_info_header];
    if (!read_exactly(in, b, 4)) return dErrRead;
    const uint32_t size = u32(b);
    if (size < uint32_t(dBMPCoreHeaderSize) || size > uint32_t(max_info_header))
        return dErrMalformed;
    if (!read_exactly(in, b + 4, int(size) - 4)) return dErrRead;
    std::memset(&out.info, 0, sizeof out.info);
    if (size >= os2_v2_header) {
        // The fields a short header leaves out read as 0.
        std::memset(b + size, 0, sizeof b - size);
        parse_windows_header(b, size, out);
    } else {
        parse_core_header(b, out);
    }
    out.info.header.biSize = dBMPInfoHeaderSize;
    return dOk;
}

int dReadBMPPalette(InputData* in, dBMPHeaders& out) {
    auto& info = out.info;
    if (const int masks = dBMPMaskCount(info.header)) {
        if (out.masks_in_header) return dOk;
        unsigned char b[16];
        if (!read_exactly(in, b, 4 * masks)) return dErrRead;
        for (int i = 0; i < masks; ++i)
            dSetBMPMask(info, i, u32(b + 4 * i));
        return dOk;
    }
    const uint32_t colors = dBMPDeclaredColors(info.header);
    if (colors > uint32_t(dBMPMaxColors)) return dErrMalformed;
    const int entry = out.os2 ? 3 : 4;
    unsigned char b[dBMPMaxColors * 4];
    if (!read_exactly(in, b, int(colors) * entry)) return dErrRead;
    for (uint32_t i = 0; i < colors; ++i) {
        const unsigned char* e = b + i * entry;
        info.palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
    }
    return dOk;
}

int dReadBMPHeaders(InputData* in, bool dib, long stream_length, dBMPHeaders& out) {
    const long start = in->tell();
    if (!dib)
        if (int rc = dReadBMPFileHeader(in, out)) return rc;
    if (int rc = dReadBMPInfoHeader(in, out)) return rc;
    if (int rc = dReadBMPPalette(in, out)) return rc;
    out.header_bytes = in->tell() - start;
    if (dib) return dOk;
    if (long(out.pixel_offset) < out.header_bytes) return dErrMalformed;
    if (stream_length >= 0 && long(out.pixel_offset) > stream_length) return dErrMalformed;
    return dOk;
}

long dMeasureStream(InputData* in, long start) {
    if (in->seek(0, 2) < 0) {
        in->seek(start, 0);
        return -1;
    }
    const long end = in->tell();
    if (in->seek(start, 0) < 0 || end < start) return -1;
    return end - start;
}

int dBMPInfoHeaderBytes(int os2) {
    return os2 ? dBMPCoreHeaderSize : dBMPInfoHeaderSize;
}

int dBMPWrittenColors(const BITMAPINFOHEADER& header, int os2) {
    if (os2) {
        // The core header keeps no colour count: readers expect the full palette.
        const int bits = header.biBitCount;
        return bits == 1 || bits == 4 || bits == 8 ? 1 << bits : 0;
    }
    const uint32_t colors = dBMPDeclaredColors(header);
    return colors > uint32_t(dBMPMaxColors) ? -1 : int(colors);
}

int dBMPPaletteBytes(const BMP_Info& info, int os2) {
    const int colors = std::max(0, dBMPWrittenColors(info.header, os2));
    return colors * (os2 ? 3 : 4) + 4 * dBMPMaskCount(info.header);
}

int dWriteBMPInfoHeader(OutputData* out, const BMP_Info& info, int os2) {
    const auto& h = info.header;
    unsigned char b[dBMPInfoHeaderSize];
    Packer p(b, sizeof b);
    if (os2) {
        p.u32(dBMPCoreHeaderSize).u16(uint16_t(h.biWidth)).u16(uint16_t(h.biHeight));
        p.u16(1).u16(h.biBitCount);
    } else {
        p.u32(dBMPInfoHeaderSize).u32(uint32_t(h.biWidth)).u32(uint32_t(h.biHeight));
        p.u16(1).u16(h.biBitCount).u32(h.biCompression).u32(h.biSizeImage);
        p.u32(uint32_t(h.biXPelsPerMeter)).u32(uint32_t(h.biYPelsPerMeter));
        p.u32(h.biClrUsed).u32(h.biClrImportant);
    }
    return write_exactly(out, b, dBMPInfoHeaderBytes(os2)) ? dOk : dErrWrite;
}

int dWriteBMPPalette(OutputData* out, const BMP_Info& info, int os2) {
    unsigned char b[dBMPMaxColors * 4 + 16];
    const int colors = std::max(0, dBMPWrittenColors(info.header, os2));
    const int entry = os2 ? 3 : 4;
    for (int i = 0; i < colors; ++i) {
        const RGBQUAD& c = info.palette[i];
        unsigned char* e = b + i * entry;
        e[0] = c.rgbBlue, e[1] = c.rgbGreen, e[2] = c.rgbRed;
        if (!os2) e[3] = 0;
    }
    if (const int masks = dBMPMaskCount(info.header)) {
        Packer p(b + colors * entry, 4 * masks);
        for (int i = 0; i < masks; ++i)
            p.u32(dBMPMask(info, i));
    }
    const int n = dBMPPaletteBytes(info, os2);
    return write_exactly(out, b, n) ? dOk : dErrFailure;
}

int dWriteBMPFileHeader(OutputData* out, uint32_t file_size, uint32_t pixel_offset) {
    unsigned char b[dBMPFileHeaderSize] = {'B', 'M'};
    Packer p(b + 2, sizeof b - 2);
    p.u32(file_size).u16(0).u16(0).u32(pixel_offset);
    return write_exactly(out, b, sizeof b) ? dOk : dErrFailure;
}

int dBeginBMPRead(InputData* in, bool dib, dStreamProgress& progress, dBMPReadPlan& plan) {
    plan.start = in->tell();
    plan.length = dMeasureStream(in, plan.start);
    if (in->tell() != plan.start) return dErrRead;
    progress.set_total(plan.length > 0 ? int(std::min<long>(plan.length, INT_MAX)) : 0);
    progress.begin();

    auto& headers = plan.headers;
    if (int rc = dReadBMPHeaders(in, dib, plan.length, headers)) return rc;
    progress.step();
    const auto& h = headers.info.header;
    if (h.biHeight == INT32_MIN || h.biBitCount > max_bit_count) return dErrMalformed;
    plan.width = h.biWidth;
    plan.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    plan.line = dBMPLineSize(h);
    // A header's size of no pixels is a damaged header, as any other impossible field.
    if (plan.width <= 0 || plan.height == 0 || plan.line <= 0) return dErrMalformed;

    const long pixels_at = dib ? headers.header_bytes : long(headers.pixel_offset);
    const long long available = plan.length >= 0 ? plan.length - pixels_at : -1;
    if (plan.rle()) {
        if (h.biBitCount != 4 && h.biBitCount != 8) return dErrMalformed;
        const long long pixels = (long long)plan.width * plan.height;
        if (available >= 0 && pixels > rle_free_pixels && pixels > available * rle_pixels_per_byte)
            return dErrMalformed;
    } else if (available >= 0 && plan.line * plan.height > available) {
        // The file holds less pixel data than its header states: it is damaged.
        return dErrMalformed;
    }
    if (!dib && in->seek(plan.start + long(headers.pixel_offset), 0) < 0) return dErrRead;
    progress.step();
    return dOk;
}
