/*
 * Converts the raw rows of a scan into a 24-bit DIB in a global memory block. PackScanFrame has
 * the format checked first, derives the row count from the amount of data, and fetches pixel
 * values through sample, which reduces each depth to 8 bits. The block is returned unlocked and
 * belongs to the caller; null means failure.
 */
#include "toolkit/twain/scan_frame.h"

#include <cstring>

#include "core/model/dib_types.h"

namespace {

/// One sample of a row as an 8-bit value.
uint8_t sample(const ScanFrameFormat& format, const uint8_t* row, int index) {
    switch (format.depth) {
    case 1:
        // The leftmost pixel is the highest bit, and a set bit is black. Index 10 is in byte 1,
        // shifted right by 5.
        return (row[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;
    case 16: {
        uint16_t value;
        // Copied bytewise because the row pointer need not be aligned for 16-bit access.
        std::memcpy(&value, row + 2 * index, 2); // host byte order
        return uint8_t(value >> 8);
    }
    default:
        return row[index];
    }
}

} // namespace

bool IsReadableScanFormat(const ScanFrameFormat& format) {
    const bool depth_ok = format.colour
                              ? format.depth == 8 || format.depth == 16
                              : format.depth == 1 || format.depth == 8 || format.depth == 16;
    if (!depth_ok || format.pixels_per_line < 1 || format.pixels_per_line > kMaxScanSide)
        return false;
    const int64_t samples = int64_t(format.pixels_per_line) * (format.colour ? 3 : 1);
    // Bits are rounded up to whole bytes: 10 pixels of depth 1 need (10 + 7) / 8 = 2. Longer lines
    // are accepted as padded. The test also makes bytes_per_line at least 1, which the division in
    // PackScanFrame relies on.
    return format.bytes_per_line >= (samples * format.depth + 7) / 8;
}

HGLOBAL PackScanFrame(const ScanFrameFormat& format, const std::vector<uint8_t>& data) {
    if (!IsReadableScanFormat(format)) return nullptr;
    // An incomplete last row is dropped: 250 bytes at 100 per line give 2 rows.
    const size_t rows = data.size() / size_t(format.bytes_per_line);
    if (rows == 0 || rows > size_t(kMaxScanSide)) return nullptr;
    const int width = format.pixels_per_line;
    // DIB rows are padded to multiples of 4 bytes: width 5 gives 15, rounded up to 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    HGLOBAL block = dWin::GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + stride * rows);
    auto* bytes = static_cast<uint8_t*>(dWin::GlobalLock(block));
    if (!bytes) {
        dWin::GlobalFree(block);
        return nullptr;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = int32_t(rows);
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = uint32_t(stride * rows);
    std::memcpy(bytes, &header, sizeof header);
    uint8_t* pixels = bytes + sizeof header;
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = data.data() + y * size_t(format.bytes_per_line);
        uint8_t* out = pixels + (rows - 1 - y) * stride; // bottom-up
        for (int x = 0; x < width; ++x) {
            uint8_t r, g, b;
            if (format.colour) {
                r = sample(format, row, 3 * x);
                g = sample(format, row, 3 * x + 1);
                b = sample(format, row, 3 * x + 2);
            } else {
                r = g = b = sample(format, row, x);
            }
            // A 24-bit DIB stores blue first.
            out[3 * x] = b;
            out[3 * x + 1] = g;
            out[3 * x + 2] = r;
        }
    }
    dWin::GlobalUnlock(block);
    return block;
}
