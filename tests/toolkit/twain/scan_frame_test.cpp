/*
 * Tests the packing of one scanned frame into a bitmap block: a header followed by 24-bit rows
 * stored from the bottom up. Each case packs raw rows given top first, unpacks the block again and
 * compares the first pixel of the top and bottom rows. The second test covers formats and frames
 * that yield no block.
 */
#include "toolkit/twain/scan_frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/model/dib_types.h"

namespace {

/// The header and the bottom-up pixel bytes of a packed bitmap.
struct Unpacked {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> pixels;
};

// Takes over the block and frees it after copying, so the handle is dead afterwards. The pixels
// are read from directly behind the header, as a 24-bit bitmap here has no colour table.
Unpacked unpack(HGLOBAL block) {
    Unpacked out;
    const auto* bytes = static_cast<const uint8_t*>(dWin::GlobalLock(block));
    std::memcpy(&out.header, bytes, sizeof out.header);
    out.pixels.assign(bytes + sizeof out.header, bytes + dWin::GlobalSize(block));
    dWin::GlobalUnlock(block);
    dWin::GlobalFree(block);
    return out;
}

} // namespace

TEST(ScanFrame, PacksGreyAndColourRowsBottomUp) {
    struct Case {
        ScanFrameFormat format;
        std::vector<uint8_t> data;
        std::vector<uint8_t> top_left_bgr; // first pixel of the top row
        std::vector<uint8_t> bottom_left_bgr;
    };
    // Packing keeps the high byte of each sample, so 0xFF00, 0x1000, 0 becomes 0xFF, 0x10, 0 and
    // is stored as blue, green, red.
    uint16_t red16[3] = {0xFF00, 0x1000, 0x0000};
    std::vector<uint8_t> colour16(6 * 2);
    std::memcpy(colour16.data(), red16, 6);
    std::memcpy(colour16.data() + 6, red16, 6);
    // In the one-bit case a set bit is black: the top row starts with 1 and gives 0, the bottom
    // row starts with 0 and gives 255.
    const Case cases[] = {
        {{false, 8, 2, 2}, {10, 20, 30, 40}, {10, 10, 10}, {30, 30, 30}},
        {{false, 1, 3, 1}, {0b10100000, 0b01000000}, {0, 0, 0}, {255, 255, 255}},
        {{true, 8, 1, 3}, {1, 2, 3, 4, 5, 6}, {3, 2, 1}, {6, 5, 4}},
        {{true, 16, 1, 6}, colour16, {0, 0x10, 0xFF}, {0, 0x10, 0xFF}},
    };
    for (const Case& c : cases) {
        const Unpacked out = unpack(PackScanFrame(c.format, c.data));
        const int rows = int(c.data.size()) / c.format.bytes_per_line;
        EXPECT_EQ(out.header.biWidth, c.format.pixels_per_line);
        EXPECT_EQ(out.header.biHeight, rows);
        EXPECT_EQ(out.header.biBitCount, 24);
        // Bitmap rows are padded to a multiple of four bytes: 2 pixels take 6 bytes and fill 8.
        const size_t stride = (size_t(c.format.pixels_per_line) * 3 + 3) & ~size_t(3);
        const auto pixel = [&](int row_from_bottom) {
            const auto* p = out.pixels.data() + size_t(row_from_bottom) * stride;
            return std::vector<uint8_t>(p, p + 3);
        };
        EXPECT_EQ(pixel(rows - 1), c.top_left_bgr);
        EXPECT_EQ(pixel(0), c.bottom_left_bgr);
    }
}

TEST(ScanFrame, RefusesUnreadableFormatsAndEmptyFrames) {
    const ScanFrameFormat bad[] = {
        {true, 1, 4, 4},  // colour line art is not read
        {false, 4, 4, 4}, // unknown depth
        {false, 8, 0, 4}, // no width
        {false, 8, 8, 4}, // a row shorter than its width
        {false, 8, 70000, 70000},
    };
    for (const ScanFrameFormat& format : bad) {
        EXPECT_FALSE(IsReadableScanFormat(format));
        // 80000 bytes hold at least one row of each format, even the 70000-byte one, so the null
        // comes from the format and not from missing data.
        EXPECT_EQ(PackScanFrame(format, std::vector<uint8_t>(80000)), nullptr);
    }
    EXPECT_EQ(PackScanFrame({false, 8, 4, 4}, {1, 2, 3}), nullptr); // no whole row
}
