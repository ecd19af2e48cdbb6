/*
 * Checks how the program picks its Qt platform and whether that platform has the display it needs.
 * ChosenQtPlatform settles the name from the arguments and the environment's value, and
 * MissingDisplayMessage turns that name and the two display values into an error text, empty when
 * the program can run. The last expectation chains the two.
 */
#include <gtest/gtest.h>

#include "platform/display_check.h"

namespace {

using platform::ChosenQtPlatform;
using platform::MissingDisplayMessage;

TEST(DisplayCheck, NeedsADisplayOnlyForPlatformsThatUseOne) {
    struct Case {
        const char* platform;
        const char* x11;
        const char* wayland;
        bool ok;
    };
    // With no platform named, either display will do; xcb needs the X11 one and the wayland names
    // the Wayland one, even if the other is set. The last two need neither, with or without
    // options after the name.
    const Case cases[] = {
        {"", ":0", "", true},
        {"", "", "wayland-0", true},
        {"", "", "", false},
        {"xcb", "", "wayland-0", false},
        {"xcb", ":1", "", true},
        {"wayland", ":0", "", false},
        {"wayland-egl", "", "w", true},
        {"offscreen", "", "", true},
        {"vnc:size=800x600", "", "", true},
    };
    for (const Case& c : cases) {
        const std::string message =
            MissingDisplayMessage("/opt/t4/bin/Animator", c.platform, c.x11, c.wayland);
        EXPECT_EQ(message.empty(), c.ok) << c.platform << " " << c.x11 << " " << c.wayland;
        // The message opens with the bare file name, but the suggested command repeats the whole
        // path.
        if (!c.ok) {
            // Named as the program was started, with the command that gives it a display.
            EXPECT_EQ(message.rfind("Animator: no display found", 0), 0u) << message;
            EXPECT_NE(message.find("xvfb-run -a /opt/t4/bin/Animator\n"), std::string::npos);
        }
    }
}

TEST(DisplayCheck, APlatformOnTheCommandLineOverridesTheEnvironment) {
    EXPECT_EQ(ChosenQtPlatform({"Composer"}, "xcb"), "xcb");
    EXPECT_EQ(ChosenQtPlatform({"Composer", "-platform", "offscreen", "a.mif"}, "xcb"),
              "offscreen");
    // With vnc given first and offscreen after it, the result is offscreen.
    EXPECT_EQ(ChosenQtPlatform({"Composer", "--platform", "vnc", "-platform", "offscreen"}, ""),
              "offscreen");
    EXPECT_EQ(ChosenQtPlatform({"Composer", "-platform"}, "wayland"), "wayland"); // no value
    // Started with "-platform offscreen" and no display at all, the program still runs.
    EXPECT_TRUE(MissingDisplayMessage("Composer",
                                      ChosenQtPlatform({"Composer", "-platform", "offscreen"}, ""),
                                      "", "")
                    .empty());
}

} // namespace
