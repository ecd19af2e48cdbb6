/*
 * Checks filling, cropping, pasting and cutting off on direct images, which hold 32-bit ARGB
 * pixels, and on indexed ones, which hold 16-bit words with alpha above the palette index. Small
 * images are built with known pixels, one operation is run, and the resulting words are compared.
 * The failure cases check two channels: the returned status or null pointer, and the error stored
 * in the images that took part. The direct helper fills through dCreateColor1Image, so the other
 * tests rely on the behaviour that the fill test checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/crop_image.h"
#include "core/pixels/cutoff_image.h"
#include "core/pixels/fill_image.h"
#include "core/pixels/paste_image.h"
#include "support/progress_recorder.h"

namespace {

using DirectPtr = dDirectImagePtr;

DirectPtr direct(int w, int h, uint32_t pixel) {
    DirectPtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    dCreateColor1Image(image.get(), ARGB(uint8_t(pixel >> 24), uint8_t(pixel >> 16),
                                         uint8_t(pixel >> 8), uint8_t(pixel)));
    return image;
}

// Copies without a bounds check: the list must not be longer than the row.
void set_row(dPseudoImage& image, int y, const std::vector<uint16_t>& pixels) {
    std::copy(pixels.begin(), pixels.end(), image.pixels(y));
}

std::vector<uint16_t> pseudo_row_of(const dPseudoImage& image, int y) {
    return std::vector<uint16_t>(image.pixels(y), image.pixels(y) + image.width());
}

} // namespace

TEST(FillImage, DirectAndPseudo) {
    auto image = direct(3, 2, 0x11223344);
    EXPECT_EQ(image->pixels(1)[2], 0x11223344u);
    dPseudoImage pseudo;
    ASSERT_EQ(pseudo.set_dimension(3, 2, nullptr), 0);
    // Index 7 with alpha 200 (0xC8) makes the word 0xC807.
    ASSERT_EQ(dCreateColor1Image(&pseudo, 7, 200), 0);
    // The padding of each row is filled too.
    const auto* words = reinterpret_cast<const uint16_t*>(pseudo.buffer());
    for (int i = 0; i < pseudo.size() / 2; ++i)
        EXPECT_EQ(words[i], 0xC807);

    dDirectImage empty;
    // An image without dimensions has no buffer to fill. The status is returned and also stored in
    // the image.
    EXPECT_EQ(dCreateColor1Image(&empty, ARGB()), -1110);
    EXPECT_EQ(empty.error(), -1110);
    EXPECT_EQ(dCreateColor1Image(static_cast<dPseudoImage*>(nullptr), 0, 0), -1110);
}

TEST(CropImage, InPlaceAndCreating) {
    auto src = direct(6, 6, 0xFF000000);
    src->pixels(2)[3] = 0xFFABCDEF;
    DirectPtr crop(dCropImage(src.get(), 3, 2, 2, 2));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width(), 2);
    EXPECT_EQ(crop->pixels(0)[0], 0xFFABCDEFu);

    // Beyond the source: the uncovered part is transparent black, not old heap bytes.
    DirectPtr edge(dCropImage(src.get(), dRectangle(5, 5, 3, 3)));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->pixels(0)[0], 0xFF000000u);
    EXPECT_EQ(edge->pixels(2)[2], 0u);

    // The creating form returns a pointer and has no room for a status, so the reason for the null
    // result is read from the source image.
    EXPECT_EQ(dCropImage(src.get(), 5, 5, 0, 10), nullptr);
    EXPECT_EQ(src->error(), -1120);
    EXPECT_EQ(dCropImage(nullptr, 0, 0, 1, 1), nullptr);
    // With no destination to hold the error, it is stored in the source.
    EXPECT_EQ(dCropImage(nullptr, src.get(), dRectangle(0, 0, 1, 1)), -1110);
    EXPECT_EQ(src->error(), -1110);
    auto dst = direct(2, 2, 0);
    EXPECT_EQ(dCropImage(dst.get(), src.get(), 3, 2, 2, 2), 0);
    EXPECT_EQ(dst->pixels(0)[0], 0xFFABCDEFu);
}

TEST(PasteImage, MaskAndAlphaImage) {
    dPseudoImage dst, src, alpha;
    for (dPseudoImage* image : {&dst, &src, &alpha})
        ASSERT_EQ(image->set_dimension(4, 1, nullptr), 0);
    set_row(dst, 0, {0x1101, 0x1102, 0x1103, 0x1104});
    set_row(src, 0, {0x0009, 0x8008, 0xFF07, 0x4006});
    set_row(alpha, 0, {0x0000, 0x0000, 0x3300, 0x3300});

    // The source's own alpha as the mask, dst as its own alpha image.
    dPseudoImage plain(dst);
    // The first pixel has source alpha 0 and is left alone. The others have some alpha and are
    // copied as whole words, alpha included, without blending.
    ASSERT_EQ(dPasteImage(&plain, 0, 0, 4, 1, nullptr, 0, 0, &src, 0, 0, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(pseudo_row_of(plain, 0), (std::vector<uint16_t>{0x1101, 0x8008, 0xFF07, 0x4006}));

    // A separate alpha image, only where it already has alpha: dst's alpha is untouched.
    dPseudoImage masked(dst);
    // The final 1 adds the condition on the alpha image. Pixel 1 has source alpha 0x80 but alpha
    // image 0, so it stays. Pixel 2 takes index 7 under its old alpha 0x11, giving 0x1107, while
    // the source alpha 0xFF goes to the alpha image.
    ASSERT_EQ(dPasteImage(&masked, 0, 0, 4, 1, &alpha, 0, 0, &src, 0, 0, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(pseudo_row_of(masked, 0), (std::vector<uint16_t>{0x1101, 0x1102, 0x1107, 0x1106}));
    EXPECT_EQ(pseudo_row_of(alpha, 0), (std::vector<uint16_t>{0x0000, 0x0000, 0xFF00, 0x4000}));
}

TEST(PasteImage, ClipsAndRefusesUncoveredMasks) {
    dPseudoImage dst, src;
    ASSERT_EQ(dst.set_dimension(4, 2, nullptr), 0);
    ASSERT_EQ(src.set_dimension(4, 2, nullptr), 0);
    dCreateColor1Image(&dst, 1, 0);
    dCreateColor1Image(&src, 2, 255);
    // x = -1 moves the source origin and the mask's origin by one.
    auto mask = direct(3, 1, 0xFF000000);
    // Clipping leaves three columns, and the mask origin moves from -1 to 0, so a mask three
    // pixels wide is just enough. The last destination column is not reached and keeps 0x0001.
    ASSERT_EQ(dPasteImage(&dst, -1, 0, 4, 1, nullptr, 0, 0, &src, 0, 0, mask.get(), -1, 0, 0), 0);
    EXPECT_EQ(pseudo_row_of(dst, 0), (std::vector<uint16_t>{0xFF02, 0xFF02, 0xFF02, 0x0001}));

    // A mask too small for the clipped block would be read past its end.
    EXPECT_EQ(dPasteImage(&dst, 0, 0, 4, 2, nullptr, 0, 0, &src, 0, 0, mask.get(), 0, 0, 0), -1120);
    EXPECT_EQ(src.error(), -1120);
    EXPECT_EQ(mask->error(), -1120);
    // The block starts at column 9 of a destination 4 wide, so nothing is left after clipping, and
    // that is an error rather than an empty success.
    EXPECT_EQ(dPasteImage(&dst, 9, 0, 4, 2, nullptr, 0, 0, &src, 0, 0, nullptr, 0, 0, 0), -1120);
    EXPECT_EQ(dPasteImage(nullptr, 0, 0, 4, 2, nullptr, 0, 0, &src, 0, 0, mask.get(), 0, 0, 0),
              -1200);
    EXPECT_EQ(mask->error(), -1200);
    EXPECT_EQ(dPasteImage(&dst, 0, 0, 4, 2, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, 0), -1200);

    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src.set_monitor_arg(&arg);
    // Cancelling at the first progress report makes the paste return -3000. The reported total of
    // 2 equals the number of rows in the block.
    rec.cancel_at = 1;
    EXPECT_EQ(dPasteImage(&dst, 0, 0, 4, 2, nullptr, 0, 0, &src, 0, 0, nullptr, 0, 0, 0), -3000);
    EXPECT_EQ(rec.calls[0].id, 11000);
    EXPECT_EQ(rec.calls[0].total, 2);
}

TEST(CutoffImage, LowersAlphaAndFills) {
    auto image = direct(3, 1, 0);
    image->pixels(0)[0] = 0x3C112233; // alpha 60
    image->pixels(0)[1] = 0xA0112233; // alpha 160
    image->pixels(0)[2] = 0x3C445566;
    auto mask = direct(3, 1, 0x64000000); // alpha 100
    // The mask's alpha is subtracted and stops at 0: 60 - 100 gives 0 and 160 - 100 gives 60
    // (0x3C). Without a fill colour the RGB bytes survive even under alpha 0.
    ASSERT_EQ(dCutoffImage(image.get(), 0, 0, 2, 1, mask.get(), 0, 0, nullptr), 0);
    EXPECT_EQ(image->pixels(0)[0], 0x00112233u);
    EXPECT_EQ(image->pixels(0)[1], 0x3C112233u);
    const ARGB fill(0x12, 0xAA, 0xBB, 0xCC);
    // Here 60 - 100 also ends at 0, and the fill colour replaces the whole pixel, including its
    // alpha.
    ASSERT_EQ(dCutoffImage(image.get(), 2, 0, 1, 1, mask.get(), 0, 0, &fill), 0);
    EXPECT_EQ(image->pixels(0)[2], 0x12AABBCCu);

    dPseudoImage pseudo, pseudo_mask;
    ASSERT_EQ(pseudo.set_dimension(3, 1, nullptr), 0);
    ASSERT_EQ(pseudo_mask.set_dimension(3, 1, nullptr), 0);
    set_row(pseudo, 0, {0x3C05, 0xA005, 0x3C05});
    dCreateColor1Image(&pseudo_mask, 0, 100);
    // For indexed images -1 means no fill, since 0 is a valid index. In the next call index 9
    // replaces the pixel's index and its alpha stays 0.
    ASSERT_EQ(dCutoffImage(&pseudo, 0, 0, 2, 1, &pseudo_mask, 0, 0, -1), 0);
    ASSERT_EQ(dCutoffImage(&pseudo, 2, 0, 1, 1, &pseudo_mask, 0, 0, 9), 0);
    EXPECT_EQ(pseudo_row_of(pseudo, 0), (std::vector<uint16_t>{0x0005, 0x3C05, 0x0009}));

    // Column 5 lies outside an image 3 wide. The mask gets the error too, though it is itself
    // large enough.
    EXPECT_EQ(dCutoffImage(image.get(), 5, 0, 1, 1, mask.get(), 0, 0, nullptr), -1120);
    EXPECT_EQ(mask->error(), -1120);
    EXPECT_EQ(
        dCutoffImage(static_cast<dDirectImage*>(nullptr), 0, 0, 1, 1, mask.get(), 0, 0, nullptr),
        -1200);
    EXPECT_EQ(mask->error(), -1200);
    EXPECT_EQ(dCutoffImage(image.get(), 0, 0, 1, 1, nullptr, 0, 0, nullptr), -1200);
}
