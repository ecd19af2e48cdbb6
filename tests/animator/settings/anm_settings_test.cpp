/*
 * Checks that the animator's settings objects load their defaults, survive a save and a reload,
 * and land in the registry store under fixed key names and value types. The tests reach the values
 * two ways: loaded() builds an object through its own LoadSectionName and Load, while store() and
 * stored() touch the raw values beneath it. A mistake that Save and Load make alike would cancel
 * out in the first view and still show in the second. The fixture supplies a settings sandbox and
 * a pretended screen of 1024 x 768, from which the window placement takes its section name.
 */
#include <gtest/gtest.h>

#include <optional>

#include "animator/res/anm_strings.h"
#include "animator/settings/anm_directories.h"
#include "animator/settings/anm_preferences.h"
#include "animator/settings/anm_window_placement.h"
#include "platform/drawing/screen_size.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

// CAnmPreferences and CAnmDirectories both save here. The path is spelled out instead of being
// asked of the objects, so a change of where they save fails the tests.
constexpr const char* kPreferenceKey = "Software\\Norvane\\Vesk4W\\Reelwright\\Preference";

// Creates the key before opening it, as a fresh sandbox may not hold it yet. An ASSERT that fails
// here leaves this helper and marks the test failed, but the calling test runs on.
void store(const std::string& path, const std::string& name, const RegistryValue& value) {
    ASSERT_EQ(platform::RegistryCreateKey(RegistryRoot::CurrentUser, path),
              platform::ERROR_SUCCESS);
    platform::RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, path, platform::KEY_ALL_ACCESS),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(key.set_value(name, value), platform::ERROR_SUCCESS);
}

// Turns a non-zero status of either call into nullopt, so an absent value cannot be mistaken for a
// blank one. The || stops after a failed open, and query_value is then not tried.
std::optional<RegistryValue> stored(const std::string& path, const std::string& name) {
    platform::RegistryKey key;
    RegistryValue value;
    if (key.open(RegistryRoot::CurrentUser, path, platform::KEY_READ) ||
        key.query_value(name, value))
        return std::nullopt;
    return value;
}

// The section name must come before Load, because it decides where the values are read. For the
// window placement it follows the screen size of that moment.
template <class Settings> Settings loaded() {
    Settings settings;
    settings.LoadSectionName();
    settings.Load();
    return settings;
}

class AnmSettings : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetApplicationTitle(LoadAnmString(IDS_ANM_APP_TITLE));
        // This setting is shared by the whole process; the zero takes the waiting out of retries,
        // and nothing here puts the old pause back.
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
    }
    // The sandbox and the screen size are members, so both are in force before SetUp runs and stay
    // until the test body is done.
    SettingsSandbox sandbox;
    platform::ScopedScreenSize screen{{1024, 768}};
};

TEST_F(AnmSettings, FirstRunYieldsTheDefaults) {
    const auto p = loaded<CAnmPreferences>();
    EXPECT_EQ(p.section_name(), "Preference");
    EXPECT_EQ(p.grid_width, 10);
    EXPECT_EQ(p.grid_color, 0x8080FF);
    EXPECT_FALSE(p.show_grid);
    EXPECT_FALSE(p.snap_grid);
    EXPECT_EQ(p.max_history, 8);
    EXPECT_TRUE(p.show_startup_dialog);
    EXPECT_EQ(p.global_palette_type, 1);
    EXPECT_EQ(p.preset_palette_type, 5);
    EXPECT_EQ(p.custom_palette_filename, "");
    EXPECT_TRUE(p.autosize);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 64);
    EXPECT_TRUE(p.infinite_loop);
    EXPECT_EQ(p.loop_count, 1);
    EXPECT_FALSE(p.interlace);
    EXPECT_EQ(p.delay, 50);
    EXPECT_EQ(p.disposal_method, 2);
    EXPECT_EQ(p.placement, 4);
    EXPECT_EQ(p.palette, 1);
    EXPECT_EQ(p.dither, 0);
    EXPECT_EQ(p.transform_axis, 1);
    EXPECT_FALSE(p.show_active_only);

    const auto d = loaded<CAnmDirectories>();
    // The same section as the preferences, so the key names of the two objects must stay distinct.
    EXPECT_EQ(d.section_name(), "Preference");
    EXPECT_EQ(d.preference_dialog_last_page, 0);
    EXPECT_EQ(d.add_image_default_directory, "");
    EXPECT_EQ(d.palette_default_directory, "");
    EXPECT_EQ(d.file_open_default_directory, "");
    EXPECT_EQ(d.transition_type, 0);
    EXPECT_EQ(d.transition_time, 1);
    EXPECT_EQ(d.transition_frame, 20);
    EXPECT_TRUE(d.dialog_preview);

    const auto w = loaded<CAnmWindowPlacement>();
    EXPECT_EQ(w.section_name(), "Window\\1024x768");
    EXPECT_EQ(w.main_window_placement, "");
}

TEST_F(AnmSettings, SavedValuesComeBackAndAreStoredUnderTheirKeysAndTypes) {
    CAnmPreferences p = loaded<CAnmPreferences>();
    p.grid_width = 24;
    p.grid_color = 0x00FF00;
    p.show_grid = true;
    p.max_history = 20;
    p.custom_palette_filename = "/home/u/web.ctb";
    p.autosize = false;
    p.loop_count = 65535;
    // Zero is a real value: it must come back as 0 and not pass for a missing entry, which would
    // give the default of 50.
    p.delay = 0;
    p.transform_axis = 0;
    p.show_active_only = true;
    p.Save();

    CAnmDirectories d = loaded<CAnmDirectories>();
    d.preference_dialog_last_page = 2;
    d.add_image_default_directory = "/pictures/";
    d.transition_frame = 100;
    d.dialog_preview = false;
    d.Save();

    // Read after both saves, so this also shows that saving the directories left the preferences
    // in the shared section alone.
    const auto p2 = loaded<CAnmPreferences>();
    EXPECT_EQ(p2.grid_width, 24);
    EXPECT_EQ(p2.grid_color, 0x00FF00);
    EXPECT_TRUE(p2.show_grid);
    EXPECT_EQ(p2.max_history, 20);
    EXPECT_EQ(p2.custom_palette_filename, "/home/u/web.ctb");
    EXPECT_FALSE(p2.autosize);
    EXPECT_EQ(p2.loop_count, 65535);
    EXPECT_EQ(p2.delay, 0);
    EXPECT_EQ(p2.transform_axis, 0);
    EXPECT_TRUE(p2.show_active_only);
    // Untouched values keep their defaults through the round trip.
    EXPECT_EQ(p2.preset_palette_type, 5);

    const auto d2 = loaded<CAnmDirectories>();
    EXPECT_EQ(d2.preference_dialog_last_page, 2);
    EXPECT_EQ(d2.add_image_default_directory, "/pictures/");
    EXPECT_EQ(d2.transition_frame, 100);
    EXPECT_FALSE(d2.dialog_preview);

    // Both objects share one section, each under its own key names and value types.
    EXPECT_EQ(stored(kPreferenceKey, "Grid Width"), RegistryValue::dword(24));
    EXPECT_EQ(stored(kPreferenceKey, "Show Grid"), RegistryValue::dword(1));
    // Not assigned above: Save writes untouched values as well, here the default false as 0.
    EXPECT_EQ(stored(kPreferenceKey, "Snap Grid"), RegistryValue::dword(0));
    EXPECT_EQ(stored(kPreferenceKey, "Custom Palette Filename"),
              RegistryValue::string("/home/u/web.ctb"));
    EXPECT_EQ(stored(kPreferenceKey, "Preference Dialog Last Page"), RegistryValue::dword(2));
    EXPECT_EQ(stored(kPreferenceKey, "AddImage Default Directory"),
              RegistryValue::string("/pictures/"));
    EXPECT_EQ(stored(kPreferenceKey, "Dialog Preview"), RegistryValue::dword(0));
}

TEST_F(AnmSettings, StoredValuesAreReadAsTheyAreWithoutRangeChecks) {
    store(kPreferenceKey, "Show Grid", RegistryValue::dword(5));
    store(kPreferenceKey, "Grid Color", RegistryValue::dword(0xFFFFFFFF));
    store(kPreferenceKey, "Delay", RegistryValue::string("70"));
    store(kPreferenceKey, "Custom Palette Filename", RegistryValue::dword(3));
    store(kPreferenceKey, "Transition Time", RegistryValue::dword(9));

    CAnmPreferences p = loaded<CAnmPreferences>();
    EXPECT_TRUE(p.show_grid);
    // The 32 set bits land in a signed int, hence -1; the save below must write the same bits
    // back.
    EXPECT_EQ(p.grid_color, -1);
    // A value of the wrong type reads as if it were missing.
    EXPECT_EQ(p.delay, 50);
    EXPECT_EQ(p.custom_palette_filename, "");
    // Out-of-range numbers reach the consumer, which corrects them itself.
    EXPECT_EQ(loaded<CAnmDirectories>().transition_time, 9);

    p.Save();
    // The stored 5 became true on loading, so saving writes 1 and the 5 is gone.
    EXPECT_EQ(stored(kPreferenceKey, "Show Grid"), RegistryValue::dword(1));
    EXPECT_EQ(stored(kPreferenceKey, "Grid Color"), RegistryValue::dword(0xFFFFFFFF));
}

TEST_F(AnmSettings, WindowPlacementFollowsTheScreenSize) {
    CAnmWindowPlacement w = loaded<CAnmWindowPlacement>();
    w.main_window_placement = "0:1:ffffffff:ffffffff:0:0:10:20:810:620";
    w.Save();

    {
        // Hides the fixture's screen size until the end of this block, after which 1024 x 768
        // applies again.
        platform::ScopedScreenSize larger({1280, 1024});
        CAnmWindowPlacement other = loaded<CAnmWindowPlacement>();
        EXPECT_EQ(other.section_name(), "Window\\1280x1024");
        // A size without a saved placement yields an empty text, not the one stored for 1024 x
        // 768.
        EXPECT_EQ(other.main_window_placement, "");
        // Saving after the screen changed goes to the new size's section.
        w.main_window_placement = "0:3:0:0:0:0:0:0:1280:1024";
        w.Save();
        EXPECT_EQ(w.section_name(), "Window\\1280x1024");
        EXPECT_EQ(loaded<CAnmWindowPlacement>().main_window_placement, "0:3:0:0:0:0:0:0:1280:1024");
    }

    // The save made at 1280 x 1024 left this size's own entry as it was.
    EXPECT_EQ(loaded<CAnmWindowPlacement>().main_window_placement,
              "0:1:ffffffff:ffffffff:0:0:10:20:810:620");
    EXPECT_EQ(
        stored("Software\\Norvane\\Vesk4W\\Reelwright\\Window\\1024x768", "Main Window Placement"),
        RegistryValue::string("0:1:ffffffff:ffffffff:0:0:10:20:810:620"));
}

} // namespace
