/*
 * Pins the text form of a window placement, ten hexadecimal fields parted by colons, and the
 * section name built from the screen size. Text without ten readable fields is refused, yet the
 * record has then been cleared and may hold the fields read so far.
 */
#include <gtest/gtest.h>

#include "animator/settings/window_placement_text.h"
#include "platform/drawing/screen_size.h"

using platform::WindowPlacement;

namespace {

TEST(WindowSectionName, NamesTheScreenSize) {
    platform::ScopedScreenSize screen({1024, 768});
    EXPECT_EQ(GetWindowSectionName(), "Window\\1024x768");
    // Set on top of the first size, so the name must be worked out on each call.
    platform::ScopedScreenSize wide({2560, 1440});
    EXPECT_EQ(GetWindowSectionName(), "Window\\2560x1440");
}

TEST(PlacementText, WritesTenLowerCaseFieldsWithNegativesAsTwosComplement) {
    WindowPlacement p;
    p.flags = 2;
    p.show_command = 3;
    p.min_x = -1;
    p.min_y = -1;
    // Gives fffffff8; 26 gives 1a, and 0 a single digit, without padding.
    p.max_x = -8;
    p.max_y = -8;
    p.normal_left = 10;
    p.normal_top = 26;
    p.normal_right = 0xABC;
    p.normal_bottom = 0;
    EXPECT_EQ(PlacementToText(p), "2:3:ffffffff:ffffffff:fffffff8:fffffff8:a:1a:abc:0");

    WindowPlacement back;
    // A stale value that parsing must overwrite.
    back.flags = 99;
    ASSERT_TRUE(TextToPlacement(PlacementToText(p), back));
    EXPECT_EQ(back, p);
    // The length is not in the text; parsing sets it.
    EXPECT_EQ(back.length, sizeof(WindowPlacement));
}

TEST(PlacementText, RefusesTextWithoutTenFields) {
    struct Case {
        const char* text;
        uint32_t flags; // what the record holds afterwards
    };
    const Case cases[] = {
        {"", 0},
        {"1:2:3:4:5:6:7:8:9", 1},           // nine fields
        {"1:2:3:4:5:6:7:8:9:", 1},          // the tenth is missing
        {"1:2:3:4:5:6:7:8:9:100000000", 1}, // the tenth does not fit 32 bits
        {"1;2:3:4:5:6:7:8:9:a", 1},         // wrong separator
        {"zz:2:3:4:5:6:7:8:9:a", 0},
    };
    for (const Case& c : cases) {
        WindowPlacement p;
        p.normal_bottom = 77;
        EXPECT_FALSE(TextToPlacement(c.text, p)) << c.text;
        EXPECT_EQ(p.flags, c.flags) << c.text;
        EXPECT_EQ(p.length, sizeof(WindowPlacement)) << c.text;
        EXPECT_EQ(p.normal_bottom, 0) << c.text; // cleared first
    }
}

} // namespace
