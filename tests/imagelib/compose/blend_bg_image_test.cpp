/*
 * Tests blending an image in place over a background colour. A per-pixel reference runs on a copy
 * of a random image, using the same arithmetic that a guard forces in the library, and both images
 * must then agree. Fixed pixels, clipping, error codes, progress and cancelling are checked on
 * tiny images, and the 16-bit pseudo form has its own test.
 */
#include <gtest/gtest.h>

#include "compose/blend_bg_image.h"
#include "core/model/cpu_features.h"
#include "support/composite_reference.h"
#include "support/progress_recorder.h"

namespace {

// The destructor restores -1 even when a failed ASSERT leaves the test early, so the forced
// arithmetic can't leak into later tests.
struct MmxGuard {
    explicit MmxGuard(int on) { dForceMMX(on); }
    ~MmxGuard() { dForceMMX(-1); }
};

// Pixel 0x80FF0000 over opaque white at opacity 255 has k = 128 and na = 255, so green becomes 255
// + (0 - 255) * 128 / 255 = 127, which gives 0xFFFF7F7F.
uint32_t blend_reference(uint32_t p, uint32_t bg, int opacity, bool mmx) {
    const int product = int(p >> 24) * opacity;
    const int k = int(mmx ? ref::d255m(product) : ref::d255(product));
    if (k == 0) return bg;
    if (k == 255) return p;
    const int ba = int(bg >> 24);
    const int na = ba + int((mmx ? ref::d255m : ref::d255)((255 - ba) * k));
    uint32_t out = uint32_t(na) << 24;
    for (int i = 0; i < 3; ++i) {
        const int b = ref::ch(bg, i), c = ref::ch(p, i);
        out |= uint32_t(mmx ? ref::clampb(b + (c * k - b * k) / na) : b + (c - b) * k / na)
               << (8 * i);
    }
    return out;
}

uint32_t blend_one(uint32_t p, const ARGB& bg, int opacity) {
    auto image = filled(1, 1, p);
    EXPECT_EQ(dBlendBGImage(image.get(), 0, 0, 1, 1, bg, opacity), 0);
    return image->pixels(0)[0];
}

} // namespace

TEST(BlendBGImage, DirectMatchesTheReference) {
    std::mt19937 gen(3);
    for (int mmx : {0, 1}) {
        MmxGuard guard(mmx);
        for (uint32_t bg : {0xFFFFFFFFu, 0x00000000u, 0x80402010u, 0x01FF00FFu})
            for (int opacity : {255, 90, 0}) {
                auto image = random_image(45, 5, gen), want = copy_of(image.get());
                // The call takes x, y, width and height, so 42 by 3 at (2, 1) covers columns 2 to
                // 43 and rows 1 to 3. The rest of the copy stays unblended, which exposes a write
                // outside the rectangle.
                for (int y = 1; y < 4; ++y)
                    for (int x = 2; x < 44; ++x)
                        want->pixels(y)[x] = blend_reference(want->pixels(y)[x], bg, opacity, mmx);
                ARGB colour;
                colour.set_xxxx(bg);
                ASSERT_EQ(dBlendBGImage(image.get(), 2, 1, 42, 3, colour, opacity), 0);
                EXPECT_TRUE(same_pixels(image.get(), want.get()))
                    << mmx << " " << bg << " " << opacity;
            }
    }
}

TEST(BlendBGImage, KnownPixelsOverWhiteAndAClearBackground) {
    const ARGB white(255, 255, 255, 255), clear(0, 10, 20, 30);
    EXPECT_EQ(blend_one(0x00123456, white, 255), 0xFFFFFFFFu);
    EXPECT_EQ(blend_one(0xFF123456, white, 255), 0xFF123456u);
    EXPECT_EQ(blend_one(0x80FF0000, white, 255), 0xFFFF7F7Fu);
    EXPECT_EQ(blend_one(0xFF123456, white, 0), 0xFFFFFFFFu);
    // With background alpha 0 the new alpha equals k, so the division cancels and the source
    // colour comes through exactly.
    EXPECT_EQ(blend_one(0x80123456, clear, 255), 0x80123456u);
}

TEST(BlendBGImage, ClipErrorsAndProgress) {
    auto image = filled(2, 3, 0x00000000);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    image->set_monitor_arg(&arg);
    // Columns -1 to 3 clip to 0 and 1, and row 2 lies below the rectangle.
    ASSERT_EQ(dBlendBGImage(image.get(), -1, 0, 5, 2, ARGB(1, 2, 3), 255), 0);
    EXPECT_EQ(image->pixels(0)[0], 0xFF010203u);
    EXPECT_EQ(image->pixels(1)[1], 0xFF010203u);
    EXPECT_EQ(image->pixels(2)[0], 0u);
    // Two clipped rows give a total of 3, one more than the rows.
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(rec.calls.back().total, 3);
    EXPECT_EQ(rec.calls.back().id, 11000);

    EXPECT_EQ(dBlendBGImage(static_cast<dDirectImage*>(nullptr), 0, 0, 1, 1, ARGB(), 255), -1200);
    EXPECT_EQ(dBlendBGImage(image.get(), 2, 0, 1, 1, ARGB(), 255), -1120);
    EXPECT_EQ(image->error(), -1120);
    rec.calls.clear();
    rec.cancel_at = 1;
    EXPECT_EQ(dBlendBGImage(image.get(), 0, 0, 2, 3, ARGB(), 255), -3000);
    EXPECT_EQ(image->error(), -3000);
}

TEST(BlendBGImage, PseudoForm) {
    dPseudoImage image;
    ASSERT_EQ(image.set_dimension(4, 1, nullptr), 0);
    const uint16_t in[4] = {0x0005, 0x8007, 0xFF09, 0x0003};
    std::copy(in, in + 4, image.pixels(0));
    // Index 51 (0x33) replaces the pixel with alpha 0. The others keep their index and become
    // opaque, and column 3 is outside the width.
    ASSERT_EQ(dBlendBGImage(&image, 0, 0, 3, 1, 51), 0);
    EXPECT_EQ(image.pixels(0)[0], 0xFF33);
    EXPECT_EQ(image.pixels(0)[1], 0xFF07);
    EXPECT_EQ(image.pixels(0)[2], 0xFF09);
    EXPECT_EQ(image.pixels(0)[3], 0x0003);
}
