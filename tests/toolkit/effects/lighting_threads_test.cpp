// The palette's lighting effects map a 12-megapixel picture on the library's threads at
// its own share of work per thread: each keeps at least four of eight threads busy and no
// thread, the calling one included, does half the work. They copied the picture on the
// calling thread first, which took most of the time while the others waited.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/model/image.h"
#include "core/parallel/thread_count.h"
#include "support/worked_threads.h"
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

TEST(LightingThreads, TheLightingEffectsShareTheirWork) {
#ifdef QUOR_TEST_SANITIZED
    GTEST_SKIP() << "a 12-megapixel picture takes too long under the sanitizer";
#endif
    dDirectImage picture;
    ASSERT_EQ(picture.set_dimension(4000, 3000, nullptr), 0);
    uint32_t seed = 5;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.pixels(y)[x] = 0xFF000000u | ((seed = seed * 214013u + 2531011u) >> 8);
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
    dSetThreadCount(8);
    for (const auto& c : cases) {
        const auto before = thread_cpu_times();
        std::unique_ptr<dDirectImage> result(c.effect->apply(&picture));
        ASSERT_TRUE(result) << c.name;
        EXPECT_GE(threads_that_worked(before, 0.03), 4) << c.name;
        EXPECT_LT(largest_thread_share(before), 0.5) << c.name;
    }
    dSetThreadCount(0);
}

} // namespace
