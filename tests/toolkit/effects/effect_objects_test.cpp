/*
 * Treats effects as objects: created by class name, applied to an image, stored in an archive,
 * copied and compared. The parameterised tests run each listed class through null input, an
 * archive round trip and cancellation, using default parameters. The remaining tests set fields on
 * particular classes and compare the result pixel by pixel with a direct call of the underlying
 * image function, which pins down how fields become arguments. Where random numbers are involved,
 * the same seed is set before both calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "compose/tone_adjust.h"
#include "compose/tone_maps.h"
#include "core/model/crt_random.h"
#include "effects/displace_effect.h"
#include "effects/frame_overlay.h"
#include "effects/mosaic_effect.h"
#include "effects/oil_paint.h"
#include "effects/shadow_effect.h"
#include "effects/sparkle.h"
#include "platform/documents/archive.h"
#include "toolkit/effects/button_effect.h"
#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/effect_test_images.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/kro_correct.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/shadow_effect.h"
#include "toolkit/effects/tone_effects.h"

namespace {

using platform::CArchive;

// These strings are looked up in the class registry and also compared with the class name after
// loading, so each must match the registered name exactly.
const char* const kEffectNames[] = {
    "kroEffectEqu",         "kroEffectBlur",       "kroEffectSharp",      "kroEffectUnsharpMask",
    "kroEffectEmboss",      "kroEffectFrame",      "kroEffectVortex",     "kroEffectWave",
    "kroEffectBubble",      "kroEffectDroplet",    "kroEffectTile",       "kroEffectMosaic",
    "kroEffectNoise",       "kroEffectOilPaint",   "kroEffectKscope",     "kroEffectDiffuse",
    "kroEffectEdge",        "kroEffectPinch",      "kroEffectTurbulence", "kroEffectPmirage",
    "kroEffectCross",       "kroEffectMirage",     "kroEffectHalfNd",     "kroEffectCenterFocus",
    "kroEffectRemoveStain", "kroEffectMotionBlur", "kroEffectWind",       "kroEffectZoom",
    "kroEffectPola",        "kroEffectVert",       "kroEffectGrayscale",  "kroEffectBiLevel",
    "kroEffectSepia",       "kroEffectNega",       "kroEffectHalftone",   "kroEffectColorQuantize",
    "kroEffectMorning",     "kroEffectFine",       "kroEffectCloud",      "kroEffectFluor",
    "kroEffectIncand",      "kroEffectShadow",     "kroEffectButton"};

// An unregistered name gives null, which the callers turn into a failure that can show the name.
std::unique_ptr<kroEffect> MakeByName(const char* name) {
    const platform::CRuntimeClass* cls = EffectClasses().Find(name);
    if (!cls) return nullptr;
    return std::unique_ptr<kroEffect>(dynamic_cast<kroEffect*>(cls->CreateObject()));
}

// Writing through WriteObject puts the class into the stream along with the fields, which lets
// Load create the right object from a base type.
std::vector<uint8_t> Store(const platform::CObject& object) {
    CArchive ar;
    ar.WriteObject(&object);
    return ar.DetachBuffer();
}

template <class T> std::unique_ptr<T> Load(const std::vector<uint8_t>& bytes) {
    CArchive ar(bytes, EffectClasses());
    auto object = ar.ReadObjectOf<T>();
    // Nothing may be left over: a class that reads fewer bytes than it wrote would otherwise go
    // unnoticed. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(ar.GetRemaining(), 0u);
    return object;
}

class EffectClassTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EffectClassTest, NullSourceGivesNullAndArchiveRoundTripKeepsTheClass) {
    std::unique_ptr<kroEffect> effect = MakeByName(GetParam());
    ASSERT_TRUE(effect) << GetParam();
    EXPECT_EQ(effect->apply(nullptr), nullptr);

    const std::vector<uint8_t> bytes = Store(*effect);
    std::unique_ptr<kroEffect> loaded = Load<kroEffect>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetRuntimeClass()->m_lpszClassName, GetParam());
    // Storing again and comparing bytes checks the fields without needing a comparison on the base
    // class. Since the values are defaults, a field that is dropped on loading could still pass
    // here; the tests with chosen values cover that for some classes.
    EXPECT_EQ(Store(*loaded), bytes);
}

TEST_P(EffectClassTest, CancelledProgressGivesNullAndLeavesTheSource) {
    std::unique_ptr<kroEffect> effect = MakeByName(GetParam());
    ASSERT_TRUE(effect);
    ImagePtr source = MakePattern(72, 64);
    const std::vector<uint32_t> before = Pixels(source.get());
    CountingMonitor progress;
    source->set_monitor_arg(&progress.arg);
    ImagePtr result(effect->apply(source.get()));
    // The uncancelled run comes first to show that the effect calls the monitor at all. Without a
    // call there would be no chance to cancel, and the second half would test nothing.
    EXPECT_GT(progress.calls, 0) << GetParam() << " reports no progress";

    CountingMonitor cancel;
    // A zero go_on makes the callback ask the effect to stop.
    cancel.go_on = 0;
    source->set_monitor_arg(&cancel.arg);
    ImagePtr cancelled(effect->apply(source.get()));
    EXPECT_EQ(cancelled, nullptr) << GetParam();
    EXPECT_EQ(Pixels(source.get()), before);
    if (result) {
        // The monitor is a local of this test, so a result that kept the source's callback could
        // call into it after it is gone.
        EXPECT_EQ(result->monitor_arg()->callback, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectClassTest, ::testing::ValuesIn(kEffectNames));

TEST(EffectArchive, KeepsEveryFieldInOrder) {
    kroEffectCross cross;
    // The values all differ, so two fields written in one order and read in another would not
    // compare equal.
    cross.beams = 6, cross.angle = -15, cross.density = 11, cross.size = 70;
    cross.threshold = 190, cross.colour_kind = 2, cross.luminosity = -40, cross.colour = 0x123456;
    auto loaded = Load<kroEffectCross>(Store(cross));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == cross);

    kroEffectZoom zoom;
    zoom.centre_x = -0.25f, zoom.centre_y = 0.75f, zoom.radius = 0.3f, zoom.strength = 9;
    zoom.scale = 0.5f, zoom.exact_amount = 1;
    auto zoomed = Load<kroEffectZoom>(Store(zoom));
    ASSERT_TRUE(zoomed);
    EXPECT_TRUE(*zoomed == zoom);
    // Scale and exact_amount are checked directly, so the test does not depend on the comparison
    // covering them.
    EXPECT_EQ(zoomed->scale, 0.5f);
    EXPECT_EQ(zoomed->exact_amount, 1);
}

TEST(EffectArchive, RefusesFloatsThatAreNotFinite) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        kroEffectVortex vortex;
        vortex.angle = bad;
        // Storing accepts the bad value; the refusal comes when the bytes are read, which is where
        // damaged data would arrive.
        const std::vector<uint8_t> bytes = Store(vortex);
        CArchive ar(bytes, EffectClasses());
        EXPECT_THROW(ar.ReadObjectOf<kroEffect>(), platform::CArchiveException);
    }
}

TEST(EffectArchive, RefusesACorrectionWhereAnEffectIsExpected) {
    kroCorrectBright bright;
    const std::vector<uint8_t> bytes = Store(bright);
    CArchive ar(bytes, EffectClasses());
    // The bytes hold a complete object, but of a class that is not an effect, so reading must
    // throw instead of handing back a wrong type.
    EXPECT_THROW(ar.ReadObjectOf<kroEffect>(), platform::CArchiveException);
}

TEST(EffectCopy, CopiesAndComparesParametersButNeverTheScale) {
    kroEffectUnsharpMask a;
    a.strength = 30, a.radius = 4, a.threshold = 9, a.scale = 0.25f;
    kroEffectUnsharpMask b;
    b = a;
    EXPECT_TRUE(b == a);
    // The target keeps its own scale of 1 although the source had 0.25. Scale depends on the use
    // of an effect, not its settings, so changing it below leaves the two equal.
    EXPECT_EQ(b.scale, 1.0f);
    b.set_scale(0.5f);
    EXPECT_TRUE(b == a);
    b.threshold = 10;
    EXPECT_FALSE(b == a);

    kroEffectCenterFocus focus;
    focus.strength = 7, focus.exact_amount = 1, focus.scale = 2.0f;
    kroEffectCenterFocus other;
    other = focus;
    EXPECT_TRUE(other == focus);
    // exact_amount behaves like the scale here: it is neither copied nor compared.
    EXPECT_EQ(other.exact_amount, 0);
    EXPECT_EQ(other.scale, 1.0f);

    kroEffectBiLevel bilevel;
    bilevel.colour1 = 0x0000FF, bilevel.colour2 = 0x00FF00;
    kroEffectBiLevel copy;
    copy = bilevel;
    EXPECT_EQ(copy.colour1, 0x0000FFu);
    EXPECT_EQ(copy.colour2, 0x00FF00u);
    // Changing just the second colour shows that the comparison looks at both.
    copy.colour2 = 0x0000FF;
    EXPECT_FALSE(copy == bilevel);

    kroEffectShadow shadow;
    shadow.position_x = 13;
    kroEffectShadow shadow_copy;
    shadow_copy = shadow;
    // position_x is an output that apply() fills in, so assignment leaves it at 0 and the
    // comparison ignores it.
    EXPECT_EQ(shadow_copy.position_x, 0);
    EXPECT_TRUE(shadow_copy == shadow);
}

// The factory's small rules: minimum sizes, the mosaic kinds and the scatter amount.
TEST(EffectParameters, ScaledSizesNeverFallBelowTheirMinimum) {
    ImagePtr source = MakePattern(20, 16);
    dFixTimeSeed(7);

    kroEffectMosaic mosaic;
    // Type 7 selects the bevelled mosaic with mean colours, and type 6 below the flat one with
    // medians.
    mosaic.type = 7;
    mosaic.size = 6;
    ImagePtr bevelled(mosaic.apply(source.get()));
    ImagePtr expected3d(dMosaic3DImage(source.get(), 6, 6, 2, 20, 0, dMosaicMean));
    EXPECT_EQ(Pixels(bevelled.get()), Pixels(expected3d.get()));
    mosaic.type = 6;
    // 6 * 0.01 is far below one pixel, so the cell size is raised to its minimum of 2.
    mosaic.set_scale(0.01f);
    ImagePtr flat(mosaic.apply(source.get()));
    ImagePtr expected_flat(dMosaicImage(source.get(), 2, 2, dMosaicMedian));
    EXPECT_EQ(Pixels(flat.get()), Pixels(expected_flat.get()));

    kroEffectOilPaint oil;
    oil.set_scale(0.01f);
    ImagePtr painted(oil.apply(source.get()));
    ImagePtr expected_oil(dOilPaintImage(source.get(), 1));
    EXPECT_EQ(Pixels(painted.get()), Pixels(expected_oil.get()));

    kroEffectFrame frame;
    // Effect colours keep red in the lowest byte, so 0x0000FF becomes ARGB(255, 255, 0, 0).
    frame.colour = 0x0000FF;
    frame.set_scale(0.0f);
    ImagePtr framed(frame.apply(source.get()));
    ImagePtr expected_frame(dFrameImage(source.get(), 1, 1, ARGB(255, 255, 0, 0), 255));
    EXPECT_EQ(Pixels(framed.get()), Pixels(expected_frame.get()));

    kroEffectTile tile;
    tile.set_scale(0.0f);
    // Each run uses up random numbers, so the seed is set again before the direct call; otherwise
    // the two pictures would differ even with equal arguments.
    dFixTimeSeed(3);
    ImagePtr tiled(tile.apply(source.get()));
    dFixTimeSeed(3);
    ImagePtr expected_tile(dDisplaceTileImage(source.get(), 1, 1, ARGB(0, 255, 255, 255), 1));
    EXPECT_EQ(Pixels(tiled.get()), Pixels(expected_tile.get()));

    // No strength, and a sample so small that the densest seeds fall below a pixel apart:
    // one pixel each, which leaves the picture as it was.
    kroEffectWind wind;
    wind.strength = 0;
    wind.density = 100;
    wind.set_scale(0.5f);
    ImagePtr calm(wind.apply(source.get()));
    ASSERT_TRUE(calm);
    EXPECT_EQ(Pixels(calm.get()), Pixels(source.get()));

    kroEffectDiffuse scatter;
    scatter.set_scale(0.1f);
    dFixTimeSeed(5);
    ImagePtr scattered(scatter.apply(source.get()));
    dFixTimeSeed(5);
    ImagePtr expected_scatter(dDisplaceImage(source.get(), 1));
    EXPECT_EQ(Pixels(scattered.get()), Pixels(expected_scatter.get()));
    dFixTimeSeed(-1);
}

TEST(EffectParameters, WindDirectionFollowsTheAngle) {
    const struct {
        // The directions are quarters that begin at 45, 135, 225 and 315, with the starting angle
        // included: 44 is still left and 45 is down. A negative angle is not wrapped, so -1 gives
        // up and not the left of 359.
        int32_t angle;
        dWindDirection direction;
    } cases[] = {{0, dWindLeft},    {44, dWindLeft},   {45, dWindDown}, {134, dWindDown},
                 {135, dWindRight}, {224, dWindRight}, {225, dWindUp},  {314, dWindUp},
                 {315, dWindLeft},  {359, dWindLeft},  {-1, dWindUp},   {720, dWindLeft}};
    for (const auto& c : cases)
        EXPECT_EQ(kroEffectWind::direction_of(c.angle), c.direction) << c.angle;
}

TEST(EffectParameters, CrossSizeIsAShareOfTheLongerSide) {
    // The sides differ, so a size taken from the shorter one would give another picture.
    ImagePtr source = MakePattern(300, 200);
    kroEffectCross cross;
    cross.colour = 0x00FFFF;
    dFixTimeSeed(11);
    ImagePtr result(cross.apply(source.get()));
    dFixTimeSeed(11);
    const ARGB colour(255, 255, 255, 0);
    ImagePtr expected(
        dSparkleImage(source.get(), 255, 200, 10, 4, 30, 150, 1, dSparkleSourceColor, 0, &colour));
    // The seed is shared by all callers, so it is reset before the first ASSERT, which could leave
    // the test early.
    dFixTimeSeed(-1);
    ASSERT_TRUE(result);
    EXPECT_EQ(Pixels(result.get()), Pixels(expected.get()));
}

TEST(ShadowEffect, PlacesShadowAndPictureAndReportsWhereThePictureLies) {
    ImagePtr source = MakePattern(12, 10);
    dRectangle inside(0, 0, 0, 0);
    // A shadow made on its own supplies the size of the shadow picture and, through the last
    // argument, where the source lies inside it. The expected layout is worked out from these two.
    ImagePtr probe(dCreateShadowImage(source.get(), ARGB(), 5, inside));
    ASSERT_TRUE(probe);
    const struct { int32_t offset_x, offset_y; } cases[] = {{5, 5}, {-10, 0}, {0, -7}};
    for (const auto& c : cases) {
        kroEffectShadow shadow;
        shadow.offset_x = c.offset_x;
        shadow.offset_y = c.offset_y;
        shadow.transparency = 40;
        ImagePtr result(shadow.apply(source.get()));
        ASSERT_TRUE(result);
        // d and e are the shadow's corner measured from the picture's. When one is negative the
        // shadow starts at 0 and the picture moves instead: with an inside.x of 5, an offset of
        // -10 gives d = -15 and position_x = 15.
        const int32_t d = c.offset_x - inside.x, e = c.offset_y - inside.y;
        EXPECT_EQ(shadow.position_x, std::max(-d, 0));
        EXPECT_EQ(shadow.position_y, std::max(-e, 0));
        // The result reaches to whichever ends further out, the shadow or the moved picture.
        EXPECT_EQ(result->width(),
                  std::max(std::max(d, 0) + probe->width(), shadow.position_x + source->width()));
        EXPECT_EQ(result->height(),
                  std::max(std::max(e, 0) + probe->height(), shadow.position_y + source->height()));
        // The opaque white spot of the picture lands where the picture was put.
        EXPECT_EQ(result->pixels(shadow.position_y + 5)[shadow.position_x + 6], 0xFFFFFFFFu);
    }
}

TEST(TemperatureEffect, RunsTheThreeCurvesOnACopyAndRefusesLevelsWithoutRange) {
    ImagePtr source = MakePattern(16, 8);
    kroEffectIncand warm;
    warm.level = 50;
    ImagePtr result(warm.apply(source.get()));
    ASSERT_TRUE(result);
    unsigned char r[256], g[256], b[256];
    // At level 50 the upper ends are 250, 190 and 135, so blue is stretched most and red least.
    dCreateLinearmap(r, 0, int(255 - 0.1 * 50), 0, 255);
    dCreateLinearmap(g, 0, int(255 - 1.3 * 50), 0, 255);
    dCreateLinearmap(b, 0, int(255 - 2.4 * 50), 0, 255);
    // The contrast call changes its image in place, so it works on a copy and the source stays fit
    // for the next runs.
    ImagePtr expected(dCreateDirectImage(source.get()));
    dContrastImage(expected.get(), r, g, b);
    EXPECT_EQ(Pixels(result.get()), Pixels(expected.get()));

    warm.level = -100;
    EXPECT_TRUE(ImagePtr(warm.apply(source.get())));
    // At 120 the blue end is 255 - 288 = -33, below the lower end 0, so that curve has no range
    // and the effect gives null. At -100 the ends lie above 255, which is accepted.
    warm.level = 120;
    EXPECT_EQ(warm.apply(source.get()), nullptr);
}

TEST(HalftoneEffect, DrawsThePatternInTheTwoColours) {
    ImagePtr source = MakePattern(16, 16);
    kroEffectHalftone halftone;
    halftone.colour1 = 0x0000FF; // red
    halftone.colour2 = 0xFF0000; // blue
    ImagePtr result(halftone.apply(source.get()));
    ASSERT_TRUE(result);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // Alpha is masked off. The effect's 0x0000FF is red and therefore shows up as 0xFF0000
            // in a pixel.
            const uint32_t rgb = result->pixels(y)[x] & 0xFFFFFF;
            EXPECT_TRUE(rgb == 0xFF0000 || rgb == 0x0000FF) << x << "," << y;
        }
}

TEST(EffectFailure, ARefusedParameterGivesNullWithTheCodeInTheSource) {
    ImagePtr source = MakePattern(8, 8);
    kroEffectUnsharpMask mask;
    mask.strength = 200;
    EXPECT_EQ(mask.apply(source.get()), nullptr);
    // With no result to carry it, the error code is left in the source image, where the caller can
    // still read it.
    EXPECT_EQ(source->error(), dErrInvalidArg);
}

} // namespace
