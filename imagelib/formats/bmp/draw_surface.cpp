/*
 * Paints a scaled rectangle of an uncompressed bitmap into a direct image. Unusable requests are
 * turned away first. Then each destination row picks its source row, which is decoded whole to
 * ARGB in a one-row buffer, and each destination column picks a pixel from that buffer.
 */
#include "formats/bmp/draw_surface.h"

#include <cstddef>
#include <vector>

#include "formats/bmp/bmp_pixels.h"

int dImageSurface::stretch_dib_bits(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                                    int32_t sy, int32_t sw, int32_t sh, const uint8_t* bits,
                                    const BMP_Info& info, uint32_t rop) {
    const auto& header = info.header;
    if (!target_ || !target_->buffer() || !bits || rop != SRCCOPY) return 0;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
    if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) return 0;
    const dBMPRowDecoder decoder(info);
    const long long line = dBMPLineSize(header);
    if (!decoder.supported() || line <= 0 || header.biHeight == INT32_MIN) return 0;
    const int32_t width = header.biWidth;
    const bool topdown = header.biHeight < 0;
    const int32_t height = topdown ? -header.biHeight : header.biHeight;

    // The rectangle's top row as a row of the picture (0 at its top).
    const long long top = topdown ? sy : (long long)height - sy - sh;
    std::vector<uint32_t> row(std::size_t(width), 0);
    long long decoded = -1;
    for (int32_t j = 0; j < h; ++j) {
        const long long ty = (long long)y + j;
        if (ty < 0 || ty >= target_->height()) continue;
        const long long py = top + (long long)j * sh / h;
        if (py < 0 || py >= height) continue;
        const long long stored = topdown ? py : height - 1 - py;
        // Enlarging repeats source rows: h 4 and sh 2 give offsets 0, 0, 1, 1, and each is decoded
        // once.
        if (stored != decoded) {
            decoder.to_argb(bits + stored * line, row.data(), width);
            decoded = stored;
        }
        uint32_t* out = target_->pixels(int32_t(ty));
        for (int32_t i = 0; i < w; ++i) {
            const long long tx = (long long)x + i;
            const long long px = (long long)sx + (long long)i * sw / w;
            if (tx < 0 || tx >= target_->width() || px < 0 || px >= width) continue;
            out[tx] = row[std::size_t(px)];
        }
    }
    // Clipped rows count too, so 0 means a rejected request.
    return h;
}
