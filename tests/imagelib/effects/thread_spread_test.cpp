// The effects whose row-band loop runs over blocks or bands of rows cost each unit by its
// rows' work, and the palette quantizer counts and maps its rows on the loop: at the
// library's own share of work per thread (not the tests' usual 0), a 12-megapixel picture's
// loops start the whole team of eight threads, cut into at least a band for each of them,
// and do every unit once. What the loops decided is watched, not how the machine ran the
// threads, so the verdict is the same on a busy machine.

#include <gtest/gtest.h>

#include <functional>

#include "compose/quantize_image.h"
#include "core/model/monitor.h"
#include "core/parallel/row_bands.h"
#include "core/parallel/thread_count.h"
#include "effects/blur_filter.h"
#include "effects/center_focus.h"
#include "effects/mosaic_effect.h"
#include "support/image_fixtures.h"
#include "support/row_band_watch.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUOR_TEST_SANITIZED 1
#endif

namespace {

int go_on(const dMonitorCallData*, void*) {
    return 1;
}

TEST(ThreadSpread, BandedEffectsUseTheTeamAtTheDefaultShare) {
#ifdef QUOR_TEST_SANITIZED
    GTEST_SKIP() << "a 12-megapixel picture takes too long under the sanitizer";
#endif
    ASSERT_EQ(dWorkPerThread(), dDefaultWorkPerThread);
    const DirectPtr picture = noise_direct(4000, 3000, 5);
    const dMonitorArg monitor(&go_on, nullptr);
    const struct {
        const char* name;
        std::function<bool(dDirectImage*)> run;
        int team_loops; // the loops that start the whole team, at the least
    } cases[] = {
        {"center focus",
         [](dDirectImage* image) {
             return DirectPtr(dCenterFocusImage(image, {2000, 1500}, 600, 0, 12, 0)) != nullptr;
         },
         1},
        {"streamed box blur",
         [](dDirectImage* image) { return dBlurImage(image, 2, 2, dBlurBox) == dOk; }, 1},
        {"gaussian blur by blocks",
         [&](dDirectImage* image) {
             // With a monitor the blur runs its passes over blocks of rows.
             image->set_monitor_arg(&monitor);
             const bool done = dBlurImage(image, 3, 3, dBlurGaussian) == dOk;
             image->set_monitor_arg(nullptr);
             return done;
         },
         2},
        {"mosaic",
         [](dDirectImage* image) {
             return DirectPtr(dMosaicImage(image, 16, 16, dMosaicMean)) != nullptr;
         },
         1},
        {"posterize",
         [](dDirectImage* image) {
             // The palette's Posterize: an octree palette of 64 colours, nearest colour.
             dQuantizeArg arg;
             arg.max_colors = 64;
             return PseudoPtr(dQuantizeImage(image, &arg)) != nullptr;
         },
         2}};
    const int team = 8;
    dSetThreadCount(team);
    for (const auto& c : cases) {
        RowBandRecorder recorder;
        ASSERT_TRUE(c.run(picture.get())) << c.name;
        int team_loops = 0;
        for (const WatchedLoop& loop : recorder.loops()) {
            EXPECT_TRUE(loop.every_unit_once()) << c.name << ", a loop of " << loop.plan.units;
            EXPECT_GE(loop.bands, loop.plan.threads) << c.name << ": fewer bands than threads";
            EXPECT_FALSE(loop.slot_outside_team) << c.name;
            team_loops += loop.plan.threads == team;
        }
        EXPECT_GE(team_loops, c.team_loops) << c.name;
    }
    dSetThreadCount(0);
}

} // namespace
