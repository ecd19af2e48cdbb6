/*
 * Stores raw values, loads them into a CComposerPreferences and checks the defaults, the bounds
 * and the round trip through SavePreferences. Values sit under the "Preference" section of the
 * application's own key, so the application title has to be set before anything is written or
 * read. Loading falls back to a default where a value is absent, mistyped or beyond an int, and
 * otherwise limits it to the bounds of its field, if it has them.
 */
#include <gtest/gtest.h>

#include "composer/settings/com_preferences.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

// A new fixture is made for each test. The sandbox member is constructed before SetUp runs and
// destroyed after the test body, so it encloses every access to the settings made here.
class Preferences : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetApplicationTitle("Glyphon Designer");
        // Retries of a settings access then follow without a wait, which keeps the tests quick.
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
    }
    SettingsSandbox sandbox;
};

TEST_F(Preferences, NothingStoredGivesTheDefaults) {
    CComposerPreferences p;
    p.new_canvas_width = 33; // not a stored preference: left alone
    LoadPreferences(p);
    EXPECT_EQ(p.max_undo_count, 8);
    EXPECT_EQ(p.canvas_width, 640);
    EXPECT_EQ(p.canvas_height, 480);
    EXPECT_EQ(p.snap_to_new_size, 1);
    EXPECT_EQ(p.object_interpolation, 2);
    EXPECT_EQ(p.object_show_track, 1);
    EXPECT_EQ(p.object_auto_fit, 0);
    EXPECT_EQ(p.gallery_size, 4);
    EXPECT_EQ(p.gallery_show_name, 1);
    EXPECT_EQ(p.gallery_show_status, 0);
    EXPECT_EQ(p.enable_twain, 1);
    EXPECT_EQ(p.grid_color, 0x8080FFu);
    EXPECT_EQ(p.grid_size, 10);
    EXPECT_EQ(p.grid_style, 0);
    EXPECT_EQ(p.grid_state, 0);
    EXPECT_EQ(p.new_canvas_width, 33);
}

// The member pointer lets one loop check fields of different names. It fits int members, so the
// unsigned grid_color cannot be listed.
struct ClampCase {
    const char* key;
    uint32_t stored;
    int expected;
    int CComposerPreferences::*member;
};

TEST_F(Preferences, StoredValuesAreClampedToTheirBounds) {
    // Two steps show here. 0x80000000 does not fit an int, so Canvas Height takes its default 480,
    // while 0x7FFFFFFF does fit and is limited to 2048. Grid Size skips the first step: compared
    // unsigned, 0xFFFFFFFF is simply too large and gives 100.
    const ClampCase cases[] = {
        {"Canvas Width", 0, 1, &CComposerPreferences::canvas_width},
        {"Canvas Width", 5000, 2048, &CComposerPreferences::canvas_width},
        {"Canvas Width", 2048, 2048, &CComposerPreferences::canvas_width},
        {"Canvas Width", 2047, 2047, &CComposerPreferences::canvas_width},
        // Beyond any int: the default, as for an unreadable value.
        {"Canvas Width", 0xFFFFFFFF, 640, &CComposerPreferences::canvas_width},
        {"Canvas Height", 0x80000000, 480, &CComposerPreferences::canvas_height},
        {"Canvas Height", 0x7FFFFFFF, 2048, &CComposerPreferences::canvas_height},
        {"Max Undo Count", 0, 1, &CComposerPreferences::max_undo_count},
        {"Max Undo Count", 50, 20, &CComposerPreferences::max_undo_count},
        {"Grid Size", 2, 4, &CComposerPreferences::grid_size},
        {"Grid Size", 0xFFFFFFFF, 100, &CComposerPreferences::grid_size}, // unsigned compare
        {"Grid Size", 100, 100, &CComposerPreferences::grid_size},
        {"Gallery Size", 9, 5, &CComposerPreferences::gallery_size},
        {"Object Interpolation", 0xFFFFFFFF, 2, &CComposerPreferences::object_interpolation},
        {"Object Interpolation", 1, 1, &CComposerPreferences::object_interpolation},
        {"Grid Style", 0xFFFFFFFF, -1, &CComposerPreferences::grid_style}, // no bounds
    };
    for (const ClampCase& c : cases) {
        // Values of earlier rows stay in the store, which does no harm because each row reads back
        // the one member it names.
        WriteAppRegistryDword("Preference", c.key, c.stored);
        CComposerPreferences p;
        LoadPreferences(p);
        EXPECT_EQ(p.*c.member, c.expected) << c.key << " stored " << c.stored;
    }
}

TEST_F(Preferences, AMistypedValueGivesItsDefault) {
    // The text "800" is not converted to a number, although it would lie within the bounds.
    WriteRegistryString(GetAppRegistryKey() + "\\Preference", "Canvas Width", "800");
    CComposerPreferences p;
    LoadPreferences(p);
    EXPECT_EQ(p.canvas_width, 640);
}

TEST_F(Preferences, SaveWritesEverythingButEnableTwainAndReadsBack) {
    CComposerPreferences saved;
    // Loading first gives the fields not set below their defaults. Those set below differ from
    // their defaults and lie within bounds, so neither a lost write nor a clamp could go unseen.
    LoadPreferences(saved);
    saved.max_undo_count = 3;
    saved.canvas_width = 300;
    saved.canvas_height = 200;
    saved.snap_to_new_size = 0;
    saved.object_interpolation = 1;
    saved.object_auto_fit = 1;
    saved.gallery_size = 2;
    saved.gallery_show_status = 1;
    saved.enable_twain = 0;
    SetGridSettings(saved, {0x00FF00, 16, 1, kGridShow | kGridSnap});
    SavePreferences(saved);

    // 77 is the fallback passed in, so getting it back proves that no value was stored. That is
    // also why enable_twain loads as 1 further down, although 0 was set before saving.
    EXPECT_EQ(ReadAppRegistryDword("Preference", "Enable Twain", 77, false), 77u);
    EXPECT_EQ(ReadAppRegistryDword("Preference", "Grid Color", 0, false), 0x00FF00u);

    CComposerPreferences loaded;
    LoadPreferences(loaded);
    EXPECT_EQ(loaded.enable_twain, 1);
    // Colour, size, style and state travel as one CComGridSettings but are stored as fields of the
    // preferences, so this checks both conversions as well as the store.
    const CComGridSettings grid = GetGridSettings(loaded);
    EXPECT_EQ(grid.color, 0x00FF00u);
    EXPECT_EQ(grid.size, 16);
    EXPECT_EQ(grid.style, 1);
    EXPECT_EQ(grid.state, kGridShow | kGridSnap);
    EXPECT_EQ(loaded.max_undo_count, 3);
    EXPECT_EQ(loaded.canvas_width, 300);
    EXPECT_EQ(loaded.canvas_height, 200);
    EXPECT_EQ(loaded.snap_to_new_size, 0);
    EXPECT_EQ(loaded.object_interpolation, 1);
    EXPECT_EQ(loaded.object_auto_fit, 1);
    EXPECT_EQ(loaded.gallery_size, 2);
    EXPECT_EQ(loaded.gallery_show_status, 1);
}

} // namespace
