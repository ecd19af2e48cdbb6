// The palette's lighting effects map a 12-megapixel picture straight from the source on the
// library's threads: their loop over the picture's rows starts the whole team of eight
// threads, cuts the rows into at least a band for each and maps every row once, and nothing
// before it passes over the picture on the calling thread. They copied the picture on the
// calling thread first, which took most of the time while the others waited: such a copy
// shows as the picture's size of memory made resident before the loop started. What the
// loop decided and the memory are watched, not how the machine ran the threads, so the
// verdict is the same on a busy machine.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/image.h"
#include "core/parallel/thread_count.h"
#include "support/row_band_watch.h"
#include "toolkit/effects/tone_effects.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUOR_TEST_SANITIZED 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_TEST_SANITIZED 1
#endif
#endif

namespace {

TEST(LightingThreads, TheLightingEffectsMapTheSourceOnTheWholeTeam) {
#ifdef QUOR_TEST_SANITIZED
    GTEST_SKIP() << "a 12-megapixel picture takes too long under the sanitizer";
#endif
    dDirectImage picture;
    ASSERT_EQ(picture.set_dimension(4000, 3000, nullptr), 0);
    uint32_t seed = 5;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.pixels(y)[x] = 0xFF000000u | ((seed = seed * 214013u + 2531011u) >> 8);
    const int64_t picture_bytes = int64_t(picture.width()) * picture.height() * 4;
    kroEffectMorning dusk;
    kroEffectFine sun;
    kroEffectCloud shade;
    kroEffectFluor fluorescent;
    kroEffectIncand incandescent;
    const struct {
        const char* name;
        kroEffect* effect;
    } cases[] = {{"Dusk/Dawn", &dusk},
                 {"Sun", &sun},
                 {"Shade/Clouds", &shade},
                 {"Fluorescent Light", &fluorescent},
                 {"Incandescent Light", &incandescent}};
    const int team = 8;
    dSetThreadCount(team);
    for (const auto& c : cases) {
        RowBandRecorder recorder;
        const int64_t resident_before = resident_bytes();
        std::unique_ptr<dDirectImage> result(c.effect->apply(&picture));
        ASSERT_TRUE(result) << c.name;
        const std::vector<WatchedLoop> loops = recorder.loops();
        ASSERT_EQ(loops.size(), 1u) << c.name << ": the rows are mapped in one loop";
        const WatchedLoop& mapping = loops.front();
        EXPECT_EQ(mapping.plan.units, picture.height()) << c.name;
        EXPECT_EQ(mapping.plan.threads, team) << c.name;
        EXPECT_GE(mapping.bands, team) << c.name << ": fewer bands than threads";
        EXPECT_TRUE(mapping.every_unit_once()) << c.name;
        EXPECT_FALSE(mapping.slot_outside_team) << c.name;
        EXPECT_LT(mapping.resident_at_plan - resident_before, picture_bytes / 2)
            << c.name << ": a pass over the picture came before the loop";
    }
    dSetThreadCount(0);
}

} // namespace
