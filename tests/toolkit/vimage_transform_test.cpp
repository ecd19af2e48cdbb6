/*
 * Checks that quarter turns, mirrors and crops keep a vImage's pixels, its place on the logical
 * screen and its crop rectangle in step. Every test runs twice, once with a palette image and once
 * with a true-colour one, whose pixels hold the same numbers so that one set of expectations
 * serves both. A test loads the fixture's image, runs the operation, and reads the result through
 * geometry and pixel_at, which hide the kind. The operations change the image in place, so the
 * loops load it again for every case.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "core/model/image_exports.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/vimage.h"

namespace {

/// A w × h palette image at (x, y) on a screen of sw × sh; pixel (i, j) holds i + 10 j.
void load_palette(vImage& v, int w, int h, int x, int y, int sw, int sh) {
    const RGBQUAD table[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    auto* dib = new kroIndex8bDib;
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the calling test.
    ASSERT_TRUE(dib->create(w, h, 2, table));
    // i + 10 * j must stay below 256 to fit the index byte; a 20 × 10 image reaches 19 + 90 = 109.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            *dib->pixel_address(i, j) = uint8_t(i + 10 * j);
    ASSERT_TRUE(v.set_image(dib, x, y, sw, sh));
}

/// The same picture in true colour: pixel (i, j) holds 0xFF000000 | i + 10 j.
void load_direct(vImage& v, int w, int h, int x, int y, int sw, int sh) {
    auto image = make_direct(w, h, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            image->pixels(j)[i] = 0xFF000000u | uint32_t(i + 10 * j);
    ASSERT_TRUE(v.set_image(dCreateDirectImage(image.get()), 1, x, y, sw, sh));
}

/// Pixel (i, j) of the image, whichever kind it holds.
uint32_t pixel_at(const vImage& v, int i, int j) {
    if (v.is_palette()) return uint32_t(v.pixel_index(i, j));
    // The mask drops alpha, so the number equals the index the palette form holds at the same
    // pixel.
    return v.direct()->pixels(j)[i] & 0xFFFFFF;
}

// The expected rows are written by position, so changing the field order changes what each number
// in them means.
struct Geometry {
    int sw, sh, w, h, x, y;
};

Geometry geometry(const vImage& v) {
    Geometry g;
    v.size(g.sw, g.sh);
    v.image_size(g.w, g.h);
    v.offset(g.x, g.y);
    return g;
}

// The parameter picks the kind: true loads a palette image. GoogleTest builds a new fixture for
// every test, so v starts empty.
class VImageTransform : public testing::TestWithParam<bool> {
  protected:
    void load(int w, int h, int x, int y, int sw, int sh) {
        if (GetParam())
            load_palette(v, w, h, x, y, sw, sh);
        else
            load_direct(v, w, h, x, y, sw, sh);
    }
    vImage v;
};

TEST_P(VImageTransform, QuarterTurnsMoveImageAndScreenTogether) {
    struct Case {
        int angle;
        Geometry after;
    };
    // On the 100 × 50 screen a turn of 90 puts x at 50 - 2 - 10 = 38 and y at the old x, 5. A turn
    // of 270 puts x at the old y, 2, and y at 100 - 5 - 20 = 75.
    const Case cases[] = {
        {0, {100, 50, 20, 10, 5, 2}},
        {90, {50, 100, 10, 20, 38, 5}},
        {180, {100, 50, 20, 10, 75, 38}},
        {270, {50, 100, 10, 20, 2, 75}},
    };
    for (const Case& c : cases) {
        load(20, 10, 5, 2, 100, 50);
        ASSERT_TRUE(v.rotate(c.angle)) << c.angle;
        const Geometry g = geometry(v);
        EXPECT_EQ(g.sw, c.after.sw) << c.angle;
        EXPECT_EQ(g.sh, c.after.sh) << c.angle;
        EXPECT_EQ(g.w, c.after.w) << c.angle;
        EXPECT_EQ(g.h, c.after.h) << c.angle;
        EXPECT_EQ(g.x, c.after.x) << c.angle;
        EXPECT_EQ(g.y, c.after.y) << c.angle;
        EXPECT_EQ(v.is_palette(), GetParam());
    }
    // Clockwise: the top-left pixel of a quarter turn ends at the top right.
    load(20, 10, 5, 2, 100, 50);
    ASSERT_TRUE(v.rotate(90));
    EXPECT_EQ(pixel_at(v, 9, 0), 0u);
    EXPECT_EQ(pixel_at(v, 0, 0), 90u);
}

TEST_P(VImageTransform, OtherAnglesAndEmptyImagesAreRefusedUnchanged) {
    // Nothing has been loaded yet, so all three operations must refuse.
    EXPECT_FALSE(v.rotate(90));
    EXPECT_FALSE(v.mirror_horizontal());
    EXPECT_FALSE(v.mirror_vertical());
    load(20, 10, 5, 2, 100, 50);
    // Angles are not normalised: -90 is not taken as 270, nor 360 as 0.
    for (int angle : {45, -90, 360})
        EXPECT_FALSE(v.rotate(angle)) << angle;
    const Geometry g = geometry(v);
    EXPECT_EQ(g.sw, 100);
    EXPECT_EQ(g.x, 5);
    EXPECT_EQ(pixel_at(v, 3, 1), 13u);
}

TEST_P(VImageTransform, MirrorsInsideTheScreen) {
    load(20, 10, 5, 2, 100, 50);
    ASSERT_TRUE(v.mirror_horizontal());
    // The gap right of the image, 100 - 5 - 20 = 75, becomes the gap left of it.
    EXPECT_EQ(geometry(v).x, 75);
    EXPECT_EQ(geometry(v).y, 2);
    EXPECT_EQ(pixel_at(v, 0, 0), 19u);
    ASSERT_TRUE(v.mirror_vertical());
    EXPECT_EQ(geometry(v).x, 75);
    EXPECT_EQ(geometry(v).y, 38);
    // The two mirrors together bring the old pixel (19, 9) here: 19 + 90 = 109.
    EXPECT_EQ(pixel_at(v, 0, 0), 109u);

    // An image that fills its screen stays at the origin.
    load(6, 4, 0, 0, 6, 4);
    ASSERT_TRUE(v.mirror_horizontal());
    ASSERT_TRUE(v.mirror_vertical());
    EXPECT_EQ(geometry(v).x, 0);
    EXPECT_EQ(geometry(v).y, 0);
    EXPECT_EQ(pixel_at(v, 0, 0), 35u);
}

TEST_P(VImageTransform, CropKeepsThePartInsideTheRectangle) {
    struct Case {
        int left, top, right, bottom;
        Geometry after;
        uint32_t first; // pixel (0, 0) afterwards
    };
    // Right and bottom are exclusive. The last case starts 2 columns and 2 rows into the image,
    // leaving 18 × 8 pixels with (2, 2) = 22 first, on a screen of 60 - 7 = 53 by 30 - 4 = 26.
    const Case cases[] = {
        // The whole screen and more: pixels kept, the screen stays the screen.
        {-10, -10, 200, 200, {100, 50, 20, 10, 5, 2}, 0},
        // Starting right of the image's left edge: left 0, the columns before it gone.
        {8, 0, 100, 50, {92, 50, 17, 10, 0, 2}, 3},
        // Cutting into the image from below and the right.
        {0, 0, 10, 5, {10, 5, 5, 3, 5, 2}, 0},
        {7, 4, 60, 30, {53, 26, 18, 8, 0, 0}, 22},
    };
    for (const Case& c : cases) {
        load(20, 10, 5, 2, 100, 50);
        ASSERT_TRUE(v.crop(c.left, c.top, c.right, c.bottom)) << c.left << "," << c.top;
        const Geometry g = geometry(v);
        EXPECT_EQ(g.sw, c.after.sw) << c.left << "," << c.top;
        EXPECT_EQ(g.sh, c.after.sh) << c.left << "," << c.top;
        EXPECT_EQ(g.w, c.after.w) << c.left << "," << c.top;
        EXPECT_EQ(g.h, c.after.h) << c.left << "," << c.top;
        EXPECT_EQ(g.x, c.after.x) << c.left << "," << c.top;
        EXPECT_EQ(g.y, c.after.y) << c.left << "," << c.top;
        EXPECT_EQ(pixel_at(v, 0, 0), c.first) << c.left << "," << c.top;
    }
}

TEST_P(VImageTransform, CropMissingTheImageOrTheScreenIsRefusedUnchanged) {
    // The image spans columns 5 to 24, so the first rectangle misses it; the second lies beyond
    // the 100-wide screen, and the third has no width.
    for (const auto& r :
         {std::array{30, 0, 100, 50}, std::array{200, 0, 300, 50}, std::array{10, 10, 10, 40}}) {
        load(20, 10, 5, 2, 100, 50);
        EXPECT_FALSE(v.crop(r[0], r[1], r[2], r[3])) << r[0];
        const Geometry g = geometry(v);
        EXPECT_EQ(g.sw, 100);
        EXPECT_EQ(g.sh, 50);
        EXPECT_EQ(g.w, 20);
        EXPECT_EQ(g.x, 5);
        EXPECT_EQ(pixel_at(v, 3, 1), 13u);
    }
}

// A 20 × 10 image at (5, 2) of a 100 × 50 screen with the crop rectangle (10, 4)-(30, 12).
TEST_P(VImageTransform, TheCropRectangleFollowsTurnsAndMirrors) {
    struct Case {
        const char* name;
        bool (*op)(vImage&);
        std::array<int, 4> crop;
    };
    // The rectangle turns by the same rule as the image: 90 gives left 50 - 12 = 38 and right 50 -
    // 4 = 46, and the old columns 10 to 30 become its rows.
    const Case cases[] = {
        {"0", [](vImage& i) { return i.rotate(0); }, {10, 4, 30, 12}},
        {"90", [](vImage& i) { return i.rotate(90); }, {38, 10, 46, 30}},
        {"180", [](vImage& i) { return i.rotate(180); }, {70, 38, 90, 46}},
        {"270", [](vImage& i) { return i.rotate(270); }, {4, 70, 12, 90}},
        {"left-right", [](vImage& i) { return i.mirror_horizontal(); }, {70, 4, 90, 12}},
        {"top-bottom", [](vImage& i) { return i.mirror_vertical(); }, {10, 38, 30, 46}},
    };
    for (const Case& c : cases) {
        load(20, 10, 5, 2, 100, 50);
        v.set_crop_rect(10, 4, 30, 12);
        // The crop rectangle picks the same pixels before and after: the image's part
        // inside it, 15 × 8 from pixel (5, 2).
        ASSERT_TRUE(c.op(v)) << c.name;
        std::array<int, 4> crop{};
        ASSERT_TRUE(v.crop_rect(crop.data())) << c.name;
        EXPECT_EQ(crop, c.crop) << c.name;
        if (!GetParam()) continue;
        std::unique_ptr<dPseudoImage, void (*)(dImage*)> part(v.copy_palette_image(),
                                                              dDestroyImage);
        ASSERT_TRUE(part) << c.name;
        // Only the area is compared, because a quarter turn makes the part 8 × 15 instead of 15 ×
        // 8.
        EXPECT_EQ(part->width() * part->height(), 15 * 8) << c.name;
    }

    // A crop consumes the rectangle; a copy carries it.
    vImage copy;
    load(20, 10, 5, 2, 100, 50);
    v.set_crop_rect(10, 4, 30, 12);
    ASSERT_TRUE(copy.assign(v));
    std::array<int, 4> crop{};
    ASSERT_TRUE(copy.crop_rect(crop.data()));
    EXPECT_EQ(crop, (std::array{10, 4, 30, 12}));
    EXPECT_EQ(geometry(copy).sw, 100);
    EXPECT_EQ(geometry(copy).x, 5);
    EXPECT_EQ(pixel_at(copy, 3, 1), 13u);
    ASSERT_TRUE(v.crop(0, 0, 50, 50));
    EXPECT_FALSE(v.crop_rect(crop.data()));
    if (GetParam()) {
        // The copy still has its own rectangle although the crop above cleared the one in v.
        std::unique_ptr<dPseudoImage, void (*)(dImage*)> part(copy.copy_palette_image(),
                                                              dDestroyImage);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->width(), 15);
        EXPECT_EQ(part->height(), 8);
        // The low byte is the palette index: 5 + 10 * 2 = 25.
        EXPECT_EQ(part->pixels(0)[0] & 0xFF, 25); // pixel (5, 2) of the image
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, VImageTransform, testing::Bool(),
                         [](const auto& info) { return info.param ? "Palette" : "TrueColour"; });

} // namespace
