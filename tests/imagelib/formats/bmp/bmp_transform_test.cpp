/*
 * Exercises the conversions between BMP rasters and direct or palette images, in both directions
 * and at several bit depths. Small bitmaps are built from a byte formula, converted, and compared
 * with pixel values worked out by hand or with a second route to the same result. Calls that
 * create their result give null on refusal and leave the code on the source, while calls that fill
 * a given destination return the code. Since a bottom-up bitmap stores its last picture row first,
 * many expectations depend on the sign of the height.
 */
#include <gtest/gtest.h>

#include <memory>

#include "compose/quantize_image.h"
#include "core/model/colormap_exports.h"
#include "formats/bmp/bmp_image_exports.h"
#include "formats/bmp/bmp_transform.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

// Lets BmpPtr release a bitmap through the library's own destroy function instead of a plain
// delete.
struct BmpDeleter {
    void operator()(dBMPImage* image) const { dDestroyBMPImage(image); }
};
using BmpPtr = std::unique_ptr<dBMPImage, BmpDeleter>;

// A bmp of the given header fields with every raster byte from fill(stored row, byte).
template <class Fill>
BmpPtr make_bmp(int32_t w, int32_t h, int bits, uint32_t clr_used, Fill fill,
                uint32_t compression = BI_RGB) {
    BMP_Info info{};
    auto& hd = info.header;
    hd.biSize = 40, hd.biWidth = w, hd.biHeight = h, hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bits), hd.biClrUsed = clr_used, hd.biCompression = compression;
    // RGBQUAD lists blue first, so entry i reads back as red 3i, green 2i, blue i. The casts wrap
    // at 256: entry 100 gets red 300 - 256 = 44.
    for (int i = 0; i < 256; ++i)
        info.palette[i] = RGBQUAD{uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0};
    BmpPtr bmp(dCreateBMPImage(&info, nullptr));
    for (int r = 0; r < bmp->height(); ++r)
        for (int b = 0; b < bmp->line_size(); ++b)
            bmp->row<uint8_t>(r)[b] = uint8_t(fill(r, b));
    return bmp;
}

// Packs a pixel as alpha, red, green, blue from the top byte down, so opaque(3, 2, 1) is
// 0xFF030201. Channels must stay within 0 to 255, or they spill into their neighbours.
uint32_t opaque(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r << 16 | g << 8 | b);
}

} // namespace

TEST(BMPTransform, PaletteBitmapsToImages) {
    // Bottom-up 8-bit, 2 colours used: stored row r holds indices 3 r, 3 r + 1, 3 r + 2.
    const BmpPtr bmp = make_bmp(3, 2, 8, 2, [](int r, int b) { return 3 * r + b; });
    DirectPtr direct(dBMPTransformDirectImage(bmp.get()));
    ASSERT_TRUE(direct);
    // The picture's top row is the last stored row: indices 3, 4, 5, all past the 2 used.
    const uint32_t black = 0xFF000000u;
    // The second picture row holds indices 0, 1, 2: entry 0 is black by its own palette value,
    // entry 1 is (3, 2, 1), and 2 is past the used colours and so turns black.
    EXPECT_EQ(pixels_of(*direct),
              (std::vector<uint32_t>{black, black, black, black, opaque(3, 2, 1), black}));

    PseudoPtr pseudo(dBMPTransformPseudoImage(bmp.get()));
    ASSERT_TRUE(pseudo);
    // The high byte is alpha, the low byte the index. Indices past the two used colours are kept
    // here, whereas the direct image turns them black.
    EXPECT_EQ(pixels_of(*pseudo),
              (std::vector<uint16_t>{0xFF03, 0xFF04, 0xFF05, 0xFF00, 0xFF01, 0xFF02}));
    ASSERT_EQ(pseudo->colormap()->size(), 2);
    EXPECT_EQ((*pseudo->colormap())[1].r, 3);

    const BmpPtr rgb = make_bmp(2, 2, 24, 0, [](int, int b) { return b; });
    EXPECT_EQ(dBMPTransformPseudoImage(rgb.get()), nullptr);
    EXPECT_EQ(rgb->error(), -1120);
}

TEST(BMPTransform, DirectDepthsAndBitFields) {
    // 16 bits 5-5-5 and 32 bits with 8-bit masks; 24 bits with bit fields is refused.
    const BmpPtr b16 = make_bmp(2, 1, 16, 0, [](int, int b) {
        return b == 1 ? 0x7C : b == 0 ? 0x1F : 0;
    });
    // The low byte comes first, so 0x1F, 0x7C form 0x7C1F. A full 5-bit channel becomes 31 << 3 =
    // 248, not 255.
    DirectPtr d16(dBMPTransformDirectImage(b16.get()));
    ASSERT_TRUE(d16);
    EXPECT_EQ(d16->pixels(0)[0], opaque(248, 0, 248)); // 0x7C1F: red and blue full

    BmpPtr fields = make_bmp(
        1, 1, 32, 0, [](int, int b) { return 0x10 * (b + 1); }, BI_BITFIELDS);
    dSetBMPMask(fields->info(), 0, 0x00FF0000);
    dSetBMPMask(fields->info(), 1, 0x0000FF00);
    dSetBMPMask(fields->info(), 2, 0x000000FF);
    DirectPtr d32(dBMPTransformDirectImage(fields.get()));
    ASSERT_TRUE(d32);
    // The stored bytes 0x10, 0x20, 0x30, 0x40 read as 0x40302010. The masks pick out 0x30, 0x20
    // and 0x10; the uncovered 0x40 does not become alpha, which is opaque.
    EXPECT_EQ(d32->pixels(0)[0], opaque(0x30, 0x20, 0x10));

    const BmpPtr b24f = make_bmp(
        1, 1, 24, 0, [](int, int) { return 0; }, BI_BITFIELDS);
    DirectPtr dst(dCreateDirectImage());
    dst->set_dimension(1, 1, nullptr);
    EXPECT_EQ(dBMPTransformDirectImage(dst.get(), b24f.get()), -1120); // not a silent success
    EXPECT_EQ(dBMPTransformDirectImage(nullptr, b24f.get()), -1200);
    EXPECT_EQ(dBMPTransformDirectImage(dst.get(), nullptr), -1200);
    EXPECT_EQ(dst->error(), -1200);

    // A cancel is reported, and the rows after it are left alone.
    const BmpPtr big = make_bmp(2, 4, 24, 0, [](int, int) { return 0x40; });
    DirectPtr out = make_direct(2, 4, [](int, int) { return 7; });
    ProgressRecorder rec;
    rec.cancel_at = 2;
    const dMonitorArg arg = rec.arg();
    out->set_monitor_arg(&arg);
    EXPECT_EQ(dBMPTransformDirectImage(out.get(), big.get()), -3000);
    EXPECT_EQ(out->error(), -3000);
    EXPECT_EQ(rec.calls.front().id, 16002);
    // One step for each of the 4 rows, plus one.
    EXPECT_EQ(rec.calls.front().total, 5);
    // Rows 0 and 1 were converted before the cancel took effect; row 2 still holds the 7 it was
    // filled with.
    EXPECT_EQ(out->pixels(1)[1], opaque(0x40, 0x40, 0x40));
    EXPECT_EQ(out->pixels(2)[0], 7u);
}

TEST(BMPTransform, ImagesToBitmapsAndBack) {
    const auto src = noise_direct(5, 3);
    BmpPtr b16(dTransformBMPImage(src.get(), 16, 1));
    ASSERT_TRUE(b16);
    EXPECT_EQ(b16->info().header.biHeight, -3);
    EXPECT_EQ(b16->bit_count(), 16);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t p = src->pixels(y)[x];
            // Keeps the top five bits of each channel. For 0xFF8040, red 255 gives 31, green 128
            // gives 16 and blue 64 gives 8, packed as 0x7E08.
            const uint16_t want =
                uint16_t((p >> 19 & 0x1F) << 10 | (p >> 11 & 0x1F) << 5 | (p >> 3 & 0x1F));
            const uint8_t* at = b16->row<uint8_t>(y) + 2 * x;
            EXPECT_EQ(uint16_t(at[0] | at[1] << 8), want);
        }
    // A direct image has no indices to store, so this call refuses 8 bits; dTransformBMP8Image is
    // the route that builds a palette.
    EXPECT_EQ(dTransformBMPImage(src.get(), 8, 0), nullptr);
    EXPECT_EQ(src->error(), -1120);

    for (int bits : {24, 32}) {
        BmpPtr bmp(dTransformBMPImage(src.get(), bits, 0));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->info().header.biHeight, 3);
        DirectPtr back(dBMPTransformDirectImage(bmp.get()));
        ASSERT_TRUE(back);
        // The colours must survive exactly, but alpha comes back opaque whatever the source held.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(back->pixels(y)[x], src->pixels(y)[x] | 0xFF000000u);
    }

    // Palette images: 8 bits keeps indices and palette; other depths write the colours.
    PseudoPtr pseudo = make_pseudo(4, 2, [](int x, int y) { return 0x8000 | (x + 4 * y); });
    dColormap map(8);
    for (int i = 0; i < 8; ++i)
        map.set_color(i, 30 * i, 20 * i, 10 * i, 255);
    EXPECT_EQ(dTransformBMPImage(pseudo.get(), 8, 0), nullptr);
    EXPECT_EQ(pseudo->error(), -1200); // no colormap yet
    pseudo->set_colormap(map);
    // An unsupported depth and a depth that differs from the new bitmap's fail with different
    // codes, so both are checked.
    EXPECT_EQ(dTransformBMPImage(pseudo.get(), 4, 0), nullptr);
    EXPECT_EQ(pseudo->error(), -4000);
    EXPECT_EQ(dTransformBMPImage(pseudo.get(), 24, 0), nullptr); // the new BMP is 8-bit
    EXPECT_EQ(pseudo->error(), -1120);
    BmpPtr b8(dTransformBMPImage(pseudo.get(), 8, 0));
    ASSERT_TRUE(b8);
    PseudoPtr again(dBMPTransformPseudoImage(b8.get()));
    ASSERT_TRUE(again);
    // The bitmap stores only indices, so the source's alpha of 0x80 comes back as 0xFF.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(again->pixels(y)[x], 0xFF00 | (x + 4 * y));
    EXPECT_EQ((*again->colormap())[7].r, 210);

    // With a 24-bit destination supplied, the same depth that was refused above works and writes
    // colours looked up in the colormap. Pixel (3, 1) has index 3 + 4 = 7, hence (210, 140, 70).
    BmpPtr b24p = make_bmp(4, 2, 24, 0, [](int, int) { return 0; });
    ASSERT_EQ(dTransformBMPImage(b24p.get(), pseudo.get(), 24, 0), 0);
    DirectPtr colours(dBMPTransformDirectImage(b24p.get()));
    EXPECT_EQ(colours->pixels(1)[3], opaque(210, 140, 70));
}

TEST(BMPTransform, EightBitBitmapsThroughTheDitheringEngine) {
    const auto src = noise_direct(20, 12, 11);
    ProgressRecorder rec;
    const dMonitorArg monitor = rec.arg();
    src->set_monitor_arg(&monitor);
    BmpPtr bmp(dTransformBMP8Image(src.get(), nullptr));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(rec.calls.front().id, 12000);
    // Two steps for each of the 12 rows and a final one make 25, which the last report must reach.
    EXPECT_EQ(rec.calls.front().total, 2 * 12 + 1);
    EXPECT_EQ(rec.calls.back().current, 25);
    EXPECT_EQ(bmp->info().header.biClrUsed, 0u);
    // Detaches the recorder, so the later conversions of src no longer report to it.
    src->set_monitor_arg(nullptr);

    // The same palette and indices as quantizing into a palette image.
    PseudoPtr quantized(dQuantizeImage(src.get(), nullptr));
    ASSERT_TRUE(quantized);
    PseudoPtr from_bmp(dBMPTransformPseudoImage(bmp.get()));
    ASSERT_TRUE(from_bmp);
    // Only the index byte is compared, as alpha is not part of this check. ASSERT stops at the
    // first mismatch instead of reporting up to 240.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(from_bmp->pixels(y)[x] & 0xFF, quantized->pixels(y)[x] & 0xFF);
    const dColormap& q = *quantized->colormap();
    for (int i = 0; i < q.size(); ++i)
        EXPECT_EQ(bmp->info().palette[i].rgbRed, q[i].r);

    // Method 2 is Floyd-Steinberg here; top_down makes the rows run top first.
    dTransformBMPArg fs;
    fs.method = 1;
    dTransformBMPArg carry;
    carry.method = 2;
    carry.top_down = 1;
    BmpPtr a(dTransformBMP8Image(src.get(), &fs));
    BmpPtr b(dTransformBMP8Image(src.get(), &carry));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->info().header.biHeight, -12);
    // a is bottom-up and b top-down, so picture row 0 is stored row 11 in a and row 0 in b.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(a->row<uint8_t>(11 - y)[x], b->row<uint8_t>(y)[x]);

    dTransformBMPArg pattern;
    pattern.method = 3;
    pattern.pattern = 7;
    EXPECT_EQ(dTransformBMP8Image(src.get(), &pattern), nullptr);
    EXPECT_EQ(src->error(), -1100);
    // Only the pattern changes between the two calls, which ties the refusal to the value 7.
    pattern.pattern = 0;
    BmpPtr halftone(dTransformBMP8Image(src.get(), &pattern));
    ASSERT_TRUE(halftone);
    EXPECT_EQ(halftone->info().palette[1].rgbGreen, 255);

    // The size matches src, leaving the 24-bit depth as the reason for the refusal.
    const BmpPtr wide = make_bmp(20, 12, 24, 0, [](int, int) { return 0; });
    EXPECT_EQ(dTransformBMP8Image(wide.get(), src.get(), nullptr), -1120);
}
