/*
 * Holds each tone correction to the exact pixels that direct calls of the library's adjustment
 * functions give. A table pairs an id with a class name and a reference function; the tests walk
 * it, build the correction by id or through a CComCorrectStep record, and compare results on a
 * generated pattern. Unlisted ids, null images, cancelling and archiving have tests of their own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "compose/tone_adjust.h"
#include "platform/documents/archive.h"
#include "toolkit/effects/effect_test_images.h"
#include "toolkit/effects/kro_correct.h"

namespace {

struct StepCase {
    // The id selects the correction in CreateCorrection and in the record; the reference changes
    // its image in place, so it must be given a copy.
    int32_t id;
    const char* class_name;
    std::function<void(dDirectImage*, int)> reference;
};

const std::vector<StepCase>& Steps() {
    // Light and Deep are one call with opposite signs: strength 30 passes -30 for the first and 30
    // for the second.
    static const std::vector<StepCase> steps = {
        {1406, "kroCorrectLight", [](dDirectImage* i, int s) { dAdjustChromIntensity(i, -s); }},
        {1407, "kroCorrectDeep", [](dDirectImage* i, int s) { dAdjustChromIntensity(i, s); }},
        {1410, "kroCorrectRed", [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 0, s, 0); }},
        {1411, "kroCorrectCyan", [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 180, s, 0); }},
        {1412, "kroCorrectGreen", [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 120, s, 0); }},
        {1413, "kroCorrectBlue", [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 240, s, 0); }},
        {1414, "kroCorrectYellow", [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 60, s, 0); }},
        {1415, "kroCorrectMagenta",
         [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 300, s, 0); }},
        {1416, "kroCorrectBright", [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 0, 0, s); }},
        {1418, "kroCorrectDark", [](dDirectImage* i, int s) { dAdjustBrightChrom(i, 0, 0, -s); }},
        {1420, "kroCorrectLContBright",
         [](dDirectImage* i, int s) {
             // Brightness works on the result of the contrast call, and the pixels are compared
             // exactly, so the order counts.
             dModifyContrastImage(i, 0, s);
             dAdjustBrightChrom(i, 0, 0, s);
         }},
        {1422, "kroCorrectHContBright",
         [](dDirectImage* i, int s) {
             dModifyContrastImage(i, 1, s);
             dAdjustBrightChrom(i, 0, 0, s);
         }},
        {1433, "kroCorrectHCont", [](dDirectImage* i, int s) { dModifyContrastImage(i, 1, s); }},
        {1434, "kroCorrectLContDark",
         [](dDirectImage* i, int s) {
             dModifyContrastImage(i, 0, s);
             dAdjustBrightChrom(i, 0, 0, -s);
         }},
        {1437, "kroCorrectHContDark",
         [](dDirectImage* i, int s) {
             dModifyContrastImage(i, 1, s);
             dAdjustBrightChrom(i, 0, 0, -s);
         }},
        {1608, "kroCorrectLCont", [](dDirectImage* i, int s) { dModifyContrastImage(i, 0, s); }},
    };
    return steps;
}

TEST(CorrectStep, EveryStepIsItsLibraryCallsOnACopyOrInPlace) {
    for (const StepCase& step : Steps()) {
        SCOPED_TRACE(step.class_name);
        std::unique_ptr<kroCorrect> made(CreateCorrection(step.id, 30));
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, step.class_name);

        ImagePtr source = MakePattern(16, 12);
        const std::vector<uint32_t> before = Pixels(source.get());
        ImagePtr expected(dCreateDirectImage(source.get()));
        step.reference(expected.get(), 30);

        const CComCorrectStep record{step.id, 30};
        // With false the result is a new image that the caller owns, hence the ImagePtr.
        ImagePtr copy(record.Apply(source.get(), false));
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), source.get());
        EXPECT_EQ(Pixels(copy.get()), Pixels(expected.get()));
        EXPECT_EQ(Pixels(source.get()), before);

        // In place comes last because it overwrites the source that the checks above need. The
        // returned pointer is the source itself, so a second ImagePtr around it would delete it
        // twice.
        EXPECT_EQ(record.Apply(source.get(), true), source.get());
        EXPECT_EQ(Pixels(source.get()), Pixels(expected.get()));
    }
}

TEST(CorrectStep, UnlistedIdsAndNullImagesGiveNull) {
    ImagePtr source = MakePattern(8, 8);
    const std::vector<uint32_t> before = Pixels(source.get());
    for (int32_t id : {1408, 1409, 1417, 1419, 1421, 1423, 1432, 1435, 1436, 1438, 1607, 0}) {
        EXPECT_EQ(CreateCorrection(id, 10), nullptr) << id;
        // Asking for an in-place change gives the pixel check after the loop its point: an
        // unlisted id must leave the source alone.
        EXPECT_EQ((CComCorrectStep{id, 10}).Apply(source.get(), true), nullptr) << id;
    }
    EXPECT_EQ(Pixels(source.get()), before);
    EXPECT_EQ((CComCorrectStep{1416, 10}).Apply(nullptr, false), nullptr);
}

TEST(CorrectStep, LevelZeroStillGivesAnImage) {
    ImagePtr source = MakePattern(8, 8);
    for (const StepCase& step : Steps()) {
        // Strength zero is no failure: the caller gets an image equal to the source, not null.
        ImagePtr copy((CComCorrectStep{step.id, 0}).Apply(source.get(), false));
        ASSERT_TRUE(copy) << step.class_name;
        EXPECT_EQ(Pixels(copy.get()), Pixels(source.get())) << step.class_name;
    }
}

TEST(CorrectStep, ACancelledAdjustmentGivesNull) {
    ImagePtr source = MakePattern(8, 8);
    CountingMonitor cancel;
    cancel.go_on = 0;
    source->set_monitor_arg(&cancel.arg);
    EXPECT_EQ((CComCorrectStep{1416, 20}).Apply(source.get(), false), nullptr);
    // The call returned no image, so the reason is read from the source, which carries the
    // monitor.
    EXPECT_EQ(source->error(), dErrCancelled);
    EXPECT_EQ((CComCorrectStep{1407, 20}).Apply(source.get(), true), nullptr);
}

TEST(CorrectStep, ArchiveKeepsTheStrength) {
    kroCorrectHContDark dark;
    dark.strength = -17;
    platform::CArchive out;
    out.WriteObject(&dark);
    const std::vector<uint8_t> bytes = out.DetachBuffer();
    platform::CArchive in(bytes, EffectClasses());
    // The object is asked for as its base type; the name check then shows that the derived class
    // came back.
    std::unique_ptr<kroCorrect> loaded = in.ReadObjectOf<kroCorrect>();
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetRuntimeClass()->m_lpszClassName, "kroCorrectHContDark");
    EXPECT_EQ(loaded->strength, -17);
}

} // namespace
