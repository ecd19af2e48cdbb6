/*
 * Checks the tables and arithmetic behind the transitions, without making any pictures. The first
 * test maps list rows to kind codes and codes to categories, the second tries frame counts against
 * the limits of a kind and screen size, and the third checks how a duration is divided into frame
 * delays.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "animator/transitions/transition_kinds.h"
#include "animator/transitions/transition_time.h"

TEST(TransitionKinds, ListRowsMapToCodes) {
    EXPECT_EQ(KindFromIndex(0), 17);
    EXPECT_EQ(KindFromIndex(14), 1);
    EXPECT_EQ(KindFromIndex(32), 516);
    // Rows run from 0 to 32; an index on either side of that range gives 0, which stands for no
    // kind.
    EXPECT_EQ(KindFromIndex(-1), 0);
    EXPECT_EQ(KindFromIndex(33), 0);
    EXPECT_STREQ(TransitionKindTable[9].name, "Mosaic Wipe (Random)");
    EXPECT_EQ(TransitionCategory(263), 1);
    EXPECT_EQ(TransitionCategory(514), 2);
    EXPECT_EQ(TransitionCategory(515), 3);
    EXPECT_EQ(TransitionCategory(22), 0);
    EXPECT_TRUE(IsEffectKind(270));
    EXPECT_FALSE(IsEffectKind(513));
    EXPECT_TRUE(IsFilterKind(516));
}

TEST(TransitionKinds, FrameCountsAreCheckedAgainstKindAndScreen) {
    struct Case {
        int w, h, kind, frames;
        bool accepted;
        const char* message;
    };
    const char* notForImage = "Cannot create the transition for selected image.\n";
    // The upper limit depends on the screen. Kind 17 on 10 rows accepts 11 frames, the start
    // picture plus one strip for each row, and refuses 12. When the lower and upper limits meet,
    // the message names the single count allowed.
    const Case cases[] = {
        {10, 10, 1, 2, false, "Number of frames must exceed 3."},
        {10, 10, 1, 3, true, ""},
        {10, 10, 257, 2, true, ""},
        {10, 10, 514, 1, false, "Number of frames must exceed 2."},
        {10, 10, 516, 2, false, "Number of frames must exceed 3."},
        {10, 10, 17, 11, true, ""},
        {10, 10, 17, 12, false, "Number of frames must exceed 3 and not exceed 11."},
        {10, 2, 18, 3, true, ""},
        {10, 2, 18, 4, false, "Number of frames should be 3."},
        {1, 100, 19, 3, false, "Width of animation should exceed 2."},
        {1, 100, 131, 3, false, "Width of animation should exceed 2."},
        {100, 1, 129, 3, false, "Height of animation should exceed 2."},
        {1, 100, 22, 101, true, ""},
        {1, 100, 65, 100, true, ""},
        {1, 1, 66, 3, false, "Width and height of animation should exceed 2."},
        {10, 10, 33, 5, false, "Number of frames must exceed 6."},
        {10, 10, 34, 19, true, ""},
        {10, 10, 34, 20, false, "Number of frames must exceed 6 and not exceed 19."},
        {8, 12, 33, 16, true, ""},
        {12, 8, 33, 16, false, "Number of frames must exceed 6 and not exceed 15."},
        {3, 20, 33, 6, true, ""},
        {3, 20, 33, 7, false, "Number of frames should be 6."},
        {2, 20, 34, 6, false, "Width and height of animation should exceed 3."},
        {10, 10, 99, 10, false, ""},
    };
    for (const Case& c : cases) {
        const TransitionCheck check = CheckTransitionFrames(c.w, c.h, c.kind, c.frames);
        EXPECT_EQ(check.accepted, c.accepted) << c.kind << " " << c.frames;
        std::string expected = c.message;
        // Only the messages about the screen size begin with the general line, so it is added here
        // rather than repeated in the table.
        if (expected.find("of animation should") != std::string::npos)
            expected = notForImage + expected;
        EXPECT_EQ(check.message, expected) << c.kind << " " << c.frames;
    }
}

TEST(TransitionTime, DelaysAddUpAndSpreadTheRest) {
    EXPECT_EQ(TransitionDelays(3, 1), (std::vector<int>{33, 33, 34}));
    // Seven delays of 14 make 98, so the two left over go to the third and sixth frames instead of
    // piling up at the end.
    EXPECT_EQ(TransitionDelays(7, 1), (std::vector<int>{14, 14, 15, 14, 14, 15, 14}));
    // Here the base is rounded up: 6 x 17 = 102, and the third and sixth frames each give one
    // back.
    EXPECT_EQ(TransitionDelays(6, 1), (std::vector<int>{17, 17, 16, 17, 17, 16}));
    EXPECT_EQ(TransitionDelays(4, 2), (std::vector<int>{50, 50, 50, 50}));
    EXPECT_TRUE(TransitionDelays(0, 1).empty());
    // Rounding must not change the total, whatever the count: the sum has to be exactly 100
    // hundredths for each second.
    for (int count = 1; count <= 100; ++count)
        for (int seconds = 1; seconds <= 5; ++seconds) {
            const std::vector<int> d = TransitionDelays(count, seconds);
            ASSERT_EQ(int(d.size()), count);
            EXPECT_EQ(std::accumulate(d.begin(), d.end(), 0), seconds * 100)
                << count << " " << seconds;
        }
}
