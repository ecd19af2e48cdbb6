/*
 * Checks the effect ids 1 to 41 against direct library calls, along with the effect name table and
 * the factory. For each id an effect is created, stored and read back; the original, the reloaded
 * copy and the thumbnail path must then give the same pixels as the reference call. The random
 * seed and the palette colours are global and are fixed for each comparison, since either could
 * change the result. The remaining tests cover lookups, refused ids and the moment at which
 * colours are taken.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compose/color_reduction.h"
#include "compose/quantize_image.h"
#include "compose/tone_adjust.h"
#include "compose/tone_maps.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_factory.h"
#include "composer/effects/effect_table.h"
#include "core/model/crt_random.h"
#include "core/model/image_exports.h"
#include "effects/center_focus.h"
#include "effects/displace_effect.h"
#include "effects/frame_overlay.h"
#include "effects/halftone_image.h"
#include "effects/median_filter.h"
#include "effects/mirage_effect.h"
#include "effects/mosaic_effect.h"
#include "effects/motion_blur.h"
#include "effects/oil_paint.h"
#include "effects/polarize_effect.h"
#include "effects/sepia_effect.h"
#include "effects/sharpen_filter.h"
#include "effects/sparkle.h"
#include "effects/wind_effect.h"
#include "platform/documents/archive.h"
#include "toolkit/effects/effect_test_images.h"
#include "toolkit/effects/kro_effect.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/tone_effects.h"
#include "zub/zub_distortions.h"
#include "zub/zub_filters.h"

namespace {

constexpr int32_t kSide = 64;
// These values hold red in the lowest byte, while ARGB takes alpha, red, green, blue. The two
// pairs must name the same colours, because the effects read the first and the reference calls use
// the second.
constexpr uint32_t kForeground = 0x0000FF; // red
constexpr uint32_t kBackground = 0x00FF00; // green
const ARGB kFg(255, 255, 0, 0);
const ARGB kBg(255, 0, 255, 0);

// Builds an image in which a wrong channel, direction or alpha shows up: red grows with x, green
// with y, blue with both, and alpha falls from 255 to 192. A white spot around (30, 20) adds a
// hard edge.
ImagePtr Pattern() {
    ImagePtr image(dCreateDirectImage());
    image->set_dimension(kSide, kSide, nullptr);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const uint32_t a = 255 - uint32_t(x);
            const uint32_t bright = (x - 30) * (x - 30) + (y - 20) * (y - 20) < 16 ? 255 : 0;
            // With a side of 64 the ramps end at 252, so no channel spills into the next. The
            // pixel at x 1, y 0 is FE040002.
            image->pixels(y)[x] = a << 24 | uint32_t(x * 4 | bright) << 16 |
                                  uint32_t(y * 4 | bright) << 8 | uint32_t((x + y) * 2 | bright);
        }
    return image;
}

/// The library result with the source's alpha put back.
dDirectImage* KeepAlpha(const dDirectImage* src, dDirectImage* result) {
    if (result) dCopyImage(result, src, dChannelAlpha);
    return result;
}

// Takes over the palette image and destroys it; the caller owns the returned direct image.
dDirectImage* Promote(dPseudoImage* palette) {
    dDirectImage* direct = dPromoteImage(palette);
    dDestroyPseudoImage(palette);
    return direct;
}

dDirectImage* Curves(const dDirectImage* src, double kr, double kg, double kb) {
    unsigned char r[256], g[256], b[256];
    dCreateLinearmap(r, 0, int(255 - kr * 50), 0, 255);
    dCreateLinearmap(g, 0, int(255 - kg * 50), 0, 255);
    dCreateLinearmap(b, 0, int(255 - kb * 50), 0, 255);
    dDirectImage* copy = dCreateDirectImage(src);
    dContrastImage(copy, r, g, b);
    return copy;
}

using Reference = std::function<dDirectImage*(const dDirectImage*)>;

/// What each effect id at its defaults must compute, as direct library calls.
Reference ReferenceOf(int32_t id) {
    // For a side of 64 this is 0.15625. The lambdas that use it copy it, since they run after this
    // function has returned.
    const float r = 10.0f / float(kSide);
    switch (id) {
    case 1:
        return [=](auto* s) { return dZUBBlurFilterImage(s, r, r, 0, 1); };
    case 2:
        return [=](auto* s) { return dZUBBlurFilterImage(s, r, r, 2, 1); };
    case 3:
        return [](auto* s) { return dZUBSharpenImage(s, 0.2f, 0.5f, 0.0f, 1.0f); };
    case 4:
        return [](auto* s) { return dUnsharpMaskImage(s, float(3.0 - 14 * 0.02), 2, 0); };
    case 5:
        return [](auto* s) { return KeepAlpha(s, dZUBEmbossImage(s, 0.5f, 0, 1, 0)); };
    case 6:
        return [](auto* s) { return dFrameImage(s, 30, 30, kFg, 255); };
    case 7:
        return [](auto* s) { return dZUBVortexImage(s, 0, 0, 270, 1, 0.8f, 0, 0); };
    case 8:
        return [](auto* s) { return dZUBWavesImage(s, 0, 0, 0.5f, 3, 0, 0.8f, 0, 0); };
    case 9:
        return [](auto* s) { return dZUBBubbleImage(s, 0, 0, 1, 0.5f, 1, 0.8f, 0, 0); };
    case 10:
        return [](auto* s) {
            return dZUBDropletImage(s, 0, 0, 0.5f, 3, 0, 0.5f, 0.1f, 0.4f, 0.8f, 0, 0);
        };
    case 11:
        return [](auto* s) { return dDisplaceTileImage(s, 10, 10, ARGB(0, 0, 255, 0), 3); };
    case 12:
        return [](auto* s) { return dMosaicImage(s, 10, 10, dMosaicMean); };
    case 13:
        return [](auto* s) { return dZUBAddNoiseImage(s, 0, 0.5f, 0, 0); };
    case 14:
        return [](auto* s) { return dOilPaintImage(s, 5); };
    case 15:
        return [](auto* s) { return dZUBKscopeImage(s, 0, 0, 0, 0, 1, 20, 0, 0.8f, 2, 0); };
    case 16:
        return [](auto* s) { return dDisplaceImage(s, 3); };
    case 17:
        return [](auto* s) { return KeepAlpha(s, dZUBEdgeImage(s, 0, 1, 0)); };
    case 18:
        return [](auto* s) { return dZUBPinchImage(s, 0, 0, 1.2f, 45, 0.8f, 0, 0); };
    case 19:
        return [](auto* s) { return dZUBTurbulenceImage(s, 0.2f, 1, 5, 100, 0.8f, 0, 0); };
    case 20:
        return [](auto* s) { return dZUBMirageImage(s, 0.2f, 3, 0, 0.8f, 0, 0); };
    case 21:
        return [](auto* s) {
            return dSparkleImage(s, 255, 200, 10, 4, 30, kSide / 2, 1, dSparkleSourceColor, 0,
                                 &kFg);
        };
    case 22:
        return [](auto* s) {
            return dMirageImage(s, dPoint(0, 0), dPoint(16, -16), dMirageLine, 3, 250);
        };
    case 23:
        return
            [](auto* s) { return dHalfNDImage(s, dPoint(0, 32), dPoint(kSide - 1, 32), kFg, 255); };
    case 24:
        return [](auto* s) { return dCenterFocusImage(s, dPoint(32, 32), 12, 0, 15, 1); };
    case 25:
        return [](auto* s) {
            const ARGB stain(220, 185, 195);
            return dDefreckle3x3Image(s, &stain, 32, dMedianByLuminance);
        };
    case 26:
        return [](auto* s) {
            // For a side of 64 the second argument comes to 0.78125. The order of the float
            // operations is part of the reference, because rounding could otherwise differ.
            return dZUBBlurMotionFilterImage(s, 0.1f / float(kSide) * 1.0f * 500.0f, 360, 0, 1);
        };
    case 27:
        return [](auto* s) { return dWindImage(s, dWindLeft, 51, 50); };
    case 28:
        return [](auto* s) { return dZoomBlurImage(s, dPoint(32, 32), 12, 0, 15, 1, 0, 4, 200); };
    case 29:
        return [](auto* s) { return dPolarizeImage(s, 0); };
    case 30:
        return [](auto* s) { return dPolarizeImage(s, 1); };
    case 31:
        return [](auto* s) { return dZUBMonochromeImage(s); };
    case 32:
        return [](auto* s) { return Promote(dBilevelImage(s, 127, &kFg, &kBg, 0)); };
    case 33:
        return [](auto* s) { return dSepiaImage(s); };
    case 34:
        return [](auto* s) { return KeepAlpha(s, dZUBNegateImage(s)); };
    case 35:
        return [](auto* s) {
            dPseudoImage* halftone = dHalftoneImage(s, 0, 0);
            // The two palette entries are set to the foreground and background colours before the
            // promotion, after which the pixels no longer refer to a palette.
            halftone->colormap()->set_color(0, 255, 0, 0, 255);
            halftone->colormap()->set_color(1, 0, 255, 0, 255);
            return Promote(halftone);
        };
    case 36:
        return [](auto* s) {
            dQuantizeArg arg;
            arg.palette_kind = dOctreePalette;
            arg.max_colors = 64;
            return Promote(dQuantizeImage(s, &arg));
        };
    case 37:
        return [](auto* s) { return Curves(s, 0.1, 1.0, 1.8); };
    case 38:
        return [](auto* s) { return Curves(s, 1.3, 1.2, 0.8); };
    case 39:
        return [](auto* s) { return Curves(s, 1.6, 1.2, 0.4); };
    case 40:
        return [](auto* s) { return Curves(s, 0.8, 0.1, 1.8); };
    // Within the tested range only 41 arrives here.
    default:
        return [](auto* s) { return Curves(s, 0.1, 1.3, 2.4); };
    }
}

class EffectIdTest : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override {
        SetPaletteColorSource([](uint32_t& fg, uint32_t& bg) {
            fg = kForeground;
            bg = kBackground;
        });
    }
    void TearDown() override {
        // The colour source and the seed are global and would otherwise carry over into later
        // tests.
        SetPaletteColorSource(nullptr);
        dFixTimeSeed(-1);
    }

    /// The effect's result with the generator fixed, as the reference's.
    static ImagePtr Run(const std::function<dDirectImage*(const dDirectImage*)>& run,
                        const dDirectImage* source) {
        // The seed is set again before each run. Without this, a second run of an effect that uses
        // random numbers would continue the sequence and give other pixels.
        dFixTimeSeed(1234);
        return ImagePtr(run(source));
    }
};

TEST_P(EffectIdTest, CreatesStoresReloadsAndAppliesAsTheLibraryCall) {
    const int32_t id = GetParam();
    const EffectInfo* info = FindEffectInfo(id);
    ASSERT_TRUE(info);
    std::unique_ptr<kroEffect> effect(CreateEffect(id));
    ASSERT_TRUE(effect);
    EXPECT_STREQ(effect->GetRuntimeClass()->m_lpszClassName, info->effect_class->m_lpszClassName);

    platform::CArchive out;
    out.WriteObject(effect.get());
    const std::vector<uint8_t> bytes = out.DetachBuffer();
    // The reader creates objects from the class list it is given, so an effect class missing from
    // EffectClasses() would fail here.
    platform::CArchive in(bytes, EffectClasses());
    std::unique_ptr<kroEffect> loaded = in.ReadObjectOf<kroEffect>();
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetRuntimeClass()->m_lpszClassName, info->effect_class->m_lpszClassName);

    ImagePtr source = Pattern();
    const std::vector<uint32_t> before = Pixels(source.get());
    ImagePtr expected = Run(ReferenceOf(id), source.get());
    ASSERT_TRUE(expected) << info->name;
    ImagePtr made = Run([&](auto* s) { return effect->apply(s); }, source.get());
    ImagePtr reloaded = Run([&](auto* s) { return loaded->apply(s); }, source.get());
    // This path builds its own effect from the id, so it also shows that the thumbnails use the
    // same defaults.
    ImagePtr thumbnail =
        Run([&](auto* s) { return ApplyEffectToImage(s, id, 1.0f); }, source.get());
    EXPECT_EQ(Pixels(made.get()), Pixels(expected.get())) << info->name;
    EXPECT_EQ(Pixels(reloaded.get()), Pixels(expected.get())) << info->name;
    EXPECT_EQ(Pixels(thumbnail.get()), Pixels(expected.get())) << info->name;
    // Checked after the runs: none of them may write to the source image.
    EXPECT_EQ(Pixels(source.get()), before);
    EXPECT_EQ(effect->apply(nullptr), nullptr);
}

// The upper bound of Range is excluded, so the ids run from 1 to 41.
INSTANTIATE_TEST_SUITE_P(AllIds, EffectIdTest, ::testing::Range(1, 42));

TEST(EffectTable, NamesPagesAndOptions) {
    const auto& names = EffectNameTable();
    for (int i = 0; i < 41; ++i) {
        EXPECT_EQ(names[i].name_id, 9100 + i);
        EXPECT_EQ(names[i].effect_id, i + 1);
        // Records count from 0 and ids from 1: record 28 belongs to effect 29. Both lookups must
        // agree on the page.
        EXPECT_EQ(EffectPageOfRecord(i), FindEffectInfo(i + 1)->page) << i;
    }
    EXPECT_STREQ(FindEffectInfo(29)->name, "Rectangular->Polar");
    EXPECT_STREQ(EffectPageName(kEffectPageColorTemperature), "Color Temperature");
    EXPECT_EQ(FindEffectInfo(0), nullptr);
    EXPECT_EQ(FindEffectInfo(42), nullptr);
    for (int32_t id : {0, 29, 30, 31, 33, 34})
        EXPECT_FALSE(HasEffectOptions(id)) << id;
    // Ids without a table entry, such as 42, 100 and -5, also report options, so the answer must
    // not be used to test whether an id is valid. Only 0 is refused among the ids outside the
    // table tried here.
    for (int32_t id : {1, 21, 28, 41, 42, 43, 100, -5})
        EXPECT_TRUE(HasEffectOptions(id)) << id;
}

// An unknown id gives null from both the factory and the image path, and so does a null source
// image with a valid id. Callers have to check the result.
TEST(EffectFactory, RefusesUnknownIds) {
    for (int32_t id : {0, -1, 42, 43, 1000})
        EXPECT_EQ(CreateEffect(id), nullptr) << id;
    ImagePtr source = Pattern();
    EXPECT_EQ(ApplyEffectToImage(source.get(), 42, 1.0f), nullptr);
    EXPECT_EQ(ApplyEffectToImage(nullptr, 1, 1.0f), nullptr);
}

// An effect copies the palette colours when it is created. The one made before the source was set
// stays black, and the others keep their values after the source is removed.
TEST(EffectFactory, TakesThePaletteColoursOfTheMomentItIsCalled) {
    SetPaletteColorSource(nullptr);
    std::unique_ptr<kroEffect> before(CreateEffect(6));
    uint32_t fg = 1, bg = 1;
    // The callback refers to the local variables, so the values assigned afterwards are the ones
    // it delivers. It must be removed before they go out of scope.
    SetPaletteColorSource([&](uint32_t& f, uint32_t& b) { f = fg, b = bg; });
    fg = 0x112233, bg = 0x445566;
    std::unique_ptr<kroEffect> border(CreateEffect(6));
    std::unique_ptr<kroEffect> tile(CreateEffect(11));
    std::unique_ptr<kroEffect> cross(CreateEffect(21));
    std::unique_ptr<kroEffect> half_nd(CreateEffect(23));
    std::unique_ptr<kroEffect> bilevel(CreateEffect(32));
    std::unique_ptr<kroEffect> halftone(CreateEffect(35));
    SetPaletteColorSource(nullptr);

    EXPECT_EQ(static_cast<kroEffectFrame*>(before.get())->colour, 0x000000u);
    EXPECT_EQ(static_cast<kroEffectFrame*>(border.get())->colour, 0x112233u);
    // The tile effect takes the background colour, unlike the border, cross and half ND effects,
    // which take the foreground.
    EXPECT_EQ(static_cast<kroEffectTile*>(tile.get())->colour, 0x445566u);
    EXPECT_EQ(static_cast<kroEffectCross*>(cross.get())->colour, 0x112233u);
    EXPECT_EQ(static_cast<kroEffectHalfNd*>(half_nd.get())->colour, 0x112233u);
    EXPECT_EQ(static_cast<kroEffectBiLevel*>(bilevel.get())->colour1, 0x112233u);
    EXPECT_EQ(static_cast<kroEffectBiLevel*>(bilevel.get())->colour2, 0x445566u);
    EXPECT_EQ(static_cast<kroEffectHalftone*>(halftone.get())->colour1, 0x112233u);
    EXPECT_EQ(static_cast<kroEffectHalftone*>(halftone.get())->colour2, 0x445566u);
    uint32_t f = 0, b = 0;
    // Without a source the colours fall back to black in front and white behind, replacing the
    // zeros passed in.
    GetPaletteColors(f, b);
    EXPECT_EQ(f, 0x000000u);
    EXPECT_EQ(b, 0xFFFFFFu);
}

} // namespace
