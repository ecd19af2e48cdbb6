/*
 * Checks the texts a program prints when it cannot open a display or is asked for help, and the
 * choices of platform and display behind them. Arguments, environment and failure reasons are all
 * passed in as plain values, so no test needs a display or changes the process environment. The
 * message tests run over tables and compare only the part each is about: the first line, or the
 * suggested command.
 */
#include <gtest/gtest.h>

#include "platform/start/display_check.h"
#include "platform/start/program_usage.h"

namespace {

using platform::ChosenQtPlatform;
using platform::ChosenX11Display;
using platform::DisplayEnvironment;
using platform::DisplayFailureMessage;

TEST(DisplayCheck, TheMessageNamesWhatWasTriedAsQtTriesIt) {
    struct Case {
        std::vector<std::string> arguments;
        // The fields are, in order, the Qt platform, the X display and the Wayland display; an
        // empty string counts as not set.
        DisplayEnvironment environment;
        const char* first_line;
    };
    // The reason is copied into the message as it stands, which is why even the Wayland row ends
    // with display :77.
    const std::vector<std::string> reasons = {"could not connect to display :77"};
    // The platform decides which variable matters: with xcb, a set Wayland display does not help.
    // For "wayland;xcb" with only :77 set, Wayland is passed over and mentioned in parentheses,
    // and the X display is the one reported.
    const Case cases[] = {
        {{"Animator"},
         {},
         "Animator: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)."},
        {{"Animator"},
         {"xcb", "", "wayland-0"},
         "Animator: no display found (DISPLAY is not set)."},
        {{"Animator"},
         {"", ":77", ""},
         "Animator: cannot open its windows on the X display \":77\": could not connect to "
         "display :77."},
        // Options after the platform's name, and the Wayland platforms of other names.
        {{"Animator"},
         {"xcb:nograb", ":77", ""},
         "Animator: cannot open its windows on the X display \":77\": could not connect to "
         "display :77."},
        {{"Animator"},
         {"wayland-egl", ":0", ""},
         "Animator: no display found (WAYLAND_DISPLAY is not set)."},
        {{"Animator"},
         {"wayland-egl", "", "w"},
         "Animator: cannot open its windows on the Wayland display \"w\": could not connect to "
         "display :77."},
        // A list is tried entry by entry.
        {{"Animator"},
         {"wayland;xcb", ":77", ""},
         "Animator: cannot open its windows on the X display \":77\" (WAYLAND_DISPLAY is not "
         "set): could not connect to display :77."},
        // The command line's choices count over the environment's.
        {{"Animator", "-display", ":77"},
         {"", ":0", ""},
         "Animator: cannot open its windows on the X display \":77\": could not connect to "
         "display :77."},
        {{"Animator", "--platform", "eglfs"},
         {"xcb", ":0", ""},
         "Animator: cannot open its windows on the Qt platform \"eglfs\": could not connect to "
         "display :77."},
    };
    for (const Case& c : cases) {
        const std::string message = DisplayFailureMessage(c.arguments, c.environment, reasons);
        // Without a line break, find returns npos and substr yields the whole message, so a
        // one-line message is compared too.
        EXPECT_EQ(message.substr(0, message.find('\n')), c.first_line) << message;
    }
}

TEST(DisplayCheck, SaysHowToStartWithAVirtualDisplayKeepingTheArguments) {
    struct Case {
        std::vector<std::string> arguments;
        std::string environment_platform;
        const char* command;
    };
    // Arguments are quoted only where a shell needs it; for it's.mif the quote is closed, an
    // escaped apostrophe added and the quote opened again. Display and platform options are
    // dropped together with their values. The QT_QPA_PLATFORM=xcb prefix appears only when the
    // environment's platform offers no xcb: "wayland" needs it, "wayland;xcb" does not.
    const Case cases[] = {
        {{"/opt/t4/bin/Animator"}, "", "    xvfb-run -a /opt/t4/bin/Animator\n"},
        {{"/opt/t4/bin/Composer", "my picture.png", "it's.mif"},
         "",
         "    xvfb-run -a /opt/t4/bin/Composer 'my picture.png' 'it'\\''s.mif'\n"},
        // The virtual display takes the place of the display and platform chosen.
        {{"Composer", "-display", ":77", "-platform", "wayland", "a.mif"},
         "xcb",
         "    xvfb-run -a Composer a.mif\n"},
        {{"Composer"}, "wayland;xcb", "    xvfb-run -a Composer\n"},
        {{"Composer"}, "wayland", "    QT_QPA_PLATFORM=xcb xvfb-run -a Composer\n"},
    };
    for (const Case& c : cases) {
        const std::string message =
            DisplayFailureMessage(c.arguments, {c.environment_platform, "", ""}, {});
        // The indent and line break in the expected text pin both ends of the command, so an
        // unwanted prefix or a leftover argument fails the match.
        EXPECT_NE(message.find(c.command), std::string::npos) << message;
    }
}

TEST(DisplayCheck, APlatformOrDisplayOnTheCommandLineOverridesTheEnvironment) {
    EXPECT_EQ(ChosenQtPlatform({"Composer"}, "xcb"), "xcb");
    EXPECT_EQ(ChosenQtPlatform({"Composer", "-platform", "offscreen", "a.mif"}, "xcb"),
              "offscreen");
    // Both spellings count as the same option, and the last one given wins.
    EXPECT_EQ(ChosenQtPlatform({"Composer", "--platform", "vnc", "-platform", "offscreen"}, ""),
              "offscreen");
    // An option at the end with nothing after it is ignored, and the environment's platform
    // stands.
    EXPECT_EQ(ChosenQtPlatform({"Composer", "-platform"}, "wayland"), "wayland"); // no value
    EXPECT_EQ(ChosenX11Display({"Composer", "-display", ":3"}, ":0"), ":3");
    EXPECT_EQ(ChosenX11Display({"Composer", "a.mif"}, ":0"), ":0");
}

TEST(ProgramUsage, HelpIsAskedByEitherSpellingAnywhereAfterTheProgram) {
    using platform::AsksForUsage;
    EXPECT_TRUE(AsksForUsage({"Composer", "--help"}));
    EXPECT_TRUE(AsksForUsage({"Composer", "a.mif", "-h"}));
    EXPECT_FALSE(AsksForUsage({"Composer", "a.mif"}));
    // The first element is skipped as the program's name, and the empty list below must not be
    // read at all.
    EXPECT_FALSE(AsksForUsage({"--help"})); // the program's own name
    EXPECT_FALSE(AsksForUsage({}));
    const std::string text = platform::UsageText("/opt/t4/bin/Composer", "the Composer",
                                                 "a document (*.mif) or a picture");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The folder of the program's path must not appear in the usage line.
    EXPECT_EQ(text.rfind("Usage: Composer [options] [file]\n", 0), 0u) << text;
    for (const char* option : {"--help", "--check-installation", "-display", "-platform"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
