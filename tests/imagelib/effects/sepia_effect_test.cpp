/*
 * Checks the sepia conversion against the pair of tone adjustments whose result it must equal, and
 * fixes how it reports progress, cancellation and errors. Both forms of the call are used, the one
 * that fills a given image and the one that returns a new image. The tests then compare pixels,
 * the code kept in the source and the monitor left on the destination.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "compose/tone_adjust.h"
#include "effects/sepia_effect.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

TEST(SepiaImage, IsGreyThenTintedAndLeavesTheDestinationMonitorCleared) {
    for (auto [w, h] : {std::pair{1, 1}, {9, 1}, {1, 7}, {6, 5}}) {
        auto src = noise_direct(w, h, 21);
        DirectPtr want(dCreateDirectImage(src.get()));
        // The order matters: greying after the tint would take the tint away again.
        ASSERT_EQ(dAdjustChromIntensity(want.get(), -1000), 0);
        ASSERT_EQ(dAdjustBrightChrom(want.get(), 40, 140, 0), 0);

        // The destination starts with noise of another seed, so a pixel the call fails to write
        // shows up as a difference.
        auto dst = noise_direct(w, h, 5);
        ProgressRecorder unrelated;
        auto unrelated_arg = unrelated.arg();
        dst->set_monitor_arg(&unrelated_arg);
        ASSERT_EQ(dSepiaImage(dst.get(), src.get()), 0);
        EXPECT_EQ(pixels_of(*dst), pixels_of(*want));
        EXPECT_EQ(dst->monitor_arg()->callback, nullptr);
        EXPECT_TRUE(unrelated.calls.empty());
    }
}

TEST(SepiaImage, ReportsBothStagesAsOneRangeAndStopsOnCancel) {
    auto src = noise_direct(4, 3);
    ProgressRecorder progress;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    DirectPtr out(dSepiaImage(src.get()));
    ASSERT_TRUE(out);
    ASSERT_FALSE(progress.calls.empty());
    for (const auto& call : progress.calls) {
        EXPECT_EQ(call.id, dSepiaProgressId);
        EXPECT_EQ(call.total, 512);
    }
    // The two stages share one range with 256 as the seam, so the count must not fall back when
    // the second begins.
    auto currents = progress.currents();
    EXPECT_TRUE(std::is_sorted(currents.begin(), currents.end()));
    EXPECT_EQ(currents.back(), 512);
    EXPECT_NE(std::find(currents.begin(), currents.end(), 256), currents.end());

    // Assigning in place drops the recorded calls but keeps the recorder's address, so the
    // source's monitor still reaches it.
    progress = ProgressRecorder();
    progress.cancel_at = 2;
    auto dst = noise_direct(4, 3);
    EXPECT_EQ(dSepiaImage(dst.get(), src.get()), -3000);
    EXPECT_EQ(src->error(), -3000);
    // A cancelled run must clear the destination's monitor just as a finished one does.
    EXPECT_EQ(dst->monitor_arg()->callback, nullptr);
}

TEST(SepiaImage, CodesOfMissingAndMismatchedImages) {
    auto src = noise_direct(4, 3);
    auto larger = noise_direct(8, 8);
    auto before = pixels_of(*larger);
    EXPECT_EQ(dSepiaImage(larger.get(), nullptr), -1110);
    EXPECT_EQ(dSepiaImage(nullptr, src.get()), -1110);
    EXPECT_EQ(src->error(), -1110);
    // A destination of another size is refused before anything is copied.
    EXPECT_EQ(dSepiaImage(larger.get(), src.get()), -1120);
    EXPECT_EQ(src->error(), -1120);
    EXPECT_EQ(pixels_of(*larger), before);
    DirectPtr empty(dCreateDirectImage());
    // This form signals failure by a null image, so the reason has to be read from the source.
    EXPECT_EQ(dSepiaImage(empty.get()), nullptr);
    EXPECT_EQ(empty->error(), -1110);
}
