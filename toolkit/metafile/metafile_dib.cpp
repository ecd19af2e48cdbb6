/*
 * Turns the bitmaps of metafile records into QImages along two paths. Colour bitmaps with a header
 * are joined into one packed block and decoded by the image library, while 1-bit and
 * device-dependent rows are copied here straight from the record's bytes. Each path checks the
 * size against the pixel limit before it allocates an image, and a null QImage stands for every
 * failure.
 */
#include "toolkit/metafile/metafile_dib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/model/global_memory.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "formats/bmp/packed_bitmap.h"

namespace {

/// The most pixels one bitmap of a metafile may have.
constexpr int64_t kMaxDibPixels = int64_t(1) << 24;

} // namespace

QImage DecodeMetafileDib(const MetafileBytes& info, const MetafileBytes& bits) {
    int32_t width, height;
    // The product is taken in 64 bits so that large sides cannot wrap below the limit: 4096 x 4096
    // is exactly 2^24 and passes, 4096 x 4097 does not. A negative height passes too and counts by
    // its magnitude.
    if (!info.i32(4, width) || !info.i32(8, height) || width <= 0 || height == 0 ||
        height == INT32_MIN || int64_t(width) * std::abs(int64_t(height)) > kMaxDibPixels)
        return QImage();
    const size_t total = info.size() + bits.size();
    HGLOBAL block = dWin::GlobalAlloc(GMEM_MOVEABLE, total);
    if (!block) return QImage();
    auto* bytes = static_cast<uint8_t*>(dWin::GlobalLock(block));
    std::memcpy(bytes, info.data(), info.size());
    if (bits.size()) std::memcpy(bytes + info.size(), bits.data(), bits.size());
    dWin::GlobalUnlock(block);
    dDirectImage* image = dCreateDirectImage(block);
    // Freed whether or not decoding succeeded; the pixels below come from the image, not from the
    // block.
    dWin::GlobalFree(block);
    if (!image) return QImage();
    QImage out(image->width(), image->height(), QImage::Format_ARGB32);
    // A failed allocation skips the copy but still reaches the destroy call, so the decoded image
    // is released either way.
    if (!out.isNull()) {
        for (int32_t y = 0; y < image->height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
            const uint32_t* from = image->pixels(y);
            for (int32_t x = 0; x < image->width(); ++x)
                row[x] = from[x] | 0xFF000000u;
        }
    }
    dDestroyDirectImage(image);
    return out;
}

QImage DecodeMonoRows(int width, int height, size_t stride, const MetafileBytes& rows,
                      bool bottom_up) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxDibPixels ||
        stride < (size_t(width) + 7) / 8 || !rows.has(0, stride * size_t(height)))
        return QImage();
    QImage out(width, height, QImage::Format_Mono);
    if (out.isNull()) return out;
    // Only the bytes that hold pixels are copied, row by row, because the source stride and
    // QImage's row length can differ. Width 9 uses 2 bytes.
    const size_t used = (size_t(width) + 7) / 8;
    for (int y = 0; y < height; ++y) {
        // Bottom-up with height 3, output row 0 reads source row 2, at 2 * stride.
        const size_t from = size_t(bottom_up ? height - 1 - y : y) * stride;
        std::memcpy(out.scanLine(y), rows.data() + from, used);
    }
    return out;
}

QImage DecodeMetafileMonoDib(const MetafileBytes& info, const MetafileBytes& bits) {
    uint32_t header = 0, colours = 0;
    int32_t width = 0, height = 0;
    uint16_t depth = 0;
    if (!info.u32(0, header) || !info.i32(4, width) || !info.i32(8, height) ||
        !info.u16(14, depth) || !info.u32(32, colours) || depth != 1 || header < 40 ||
        height == 0 || height == INT32_MIN || width <= 0)
        return QImage();
    // Rows are padded to 32 bits: width 33 gives 8 bytes.
    const size_t stride = ((size_t(width) + 31) / 32) * 4;
    const int rows = int(std::min<int64_t>(std::abs(int64_t(height)), INT32_MAX));
    if (bits.size()) return DecodeMonoRows(width, rows, stride, bits, height > 0);
    // A packed bitmap: the rows follow the header and its colour table.
    const size_t table = size_t(colours == 0 || colours > 2 ? 2 : colours) * 4;
    // Must come before the subtraction below, which would wrap if header and table ran past
    // `info`. A 40-byte header with `colours` 0 puts the rows at byte 48.
    if (!info.has(0, size_t(header) + table)) return QImage();
    const size_t start = size_t(header) + table;
    return DecodeMonoRows(width, rows, stride, info.sub(start, info.size() - start), height > 0);
}

QImage DecodeDeviceRows(int width, int height, int depth, size_t stride,
                        const MetafileBytes& rows) {
    const size_t pixel = size_t(depth / 8);
    if ((depth != 24 && depth != 32) || width <= 0 || height <= 0 ||
        int64_t(width) * height > kMaxDibPixels || stride < size_t(width) * pixel ||
        !rows.has(0, stride * size_t(height)))
        return QImage();
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull()) return out;
    for (int y = 0; y < height; ++y) {
        // Each row starts from the stride, so padding after the last pixel is skipped. Bytes 0x10,
        // 0x20, 0x30 become 0xFF302010.
        const uint8_t* from = rows.data() + size_t(y) * stride;
        auto* to = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; ++x, from += pixel)
            to[x] = 0xFF000000u | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
    }
    return out;
}
