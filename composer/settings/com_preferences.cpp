/*
 * Moves the user's preferences between the registry section and an in-memory object. A constant
 * table pairs each integer member with its stored name, default and bounds, so loading and saving
 * are each a loop over it; the grid colour, being unsigned, is handled apart. Values are clamped
 * on load but not on save, so whoever changes a member in between must keep it in range. The grid
 * functions copy four of the members as a group.
 */
#include "composer/settings/com_preferences.h"

#include <cstdint>

#include "platform/settings/settings_store.h"

namespace {

enum class Clamp { None, Signed, Unsigned };

/// One stored preference: its key, default, bounds and member.
struct PreferenceKey {
    const char* name;
    uint32_t default_value;
    Clamp clamp;
    int low;
    int high;
    // False leaves the key out of saving; it is still loaded.
    bool written;
    int CComposerPreferences::*member;
};

// A new integer preference needs a member and a row here. The bounds are zero and unused where the
// clamp is None.
constexpr PreferenceKey kKeys[] = {
    {"Max Undo Count", 8, Clamp::Signed, 1, 20, true, &CComposerPreferences::max_undo_count},
    {"Canvas Width", 640, Clamp::Signed, 1, 2048, true, &CComposerPreferences::canvas_width},
    {"Canvas Height", 480, Clamp::Signed, 1, 2048, true, &CComposerPreferences::canvas_height},
    {"Snap To New Size", 1, Clamp::None, 0, 0, true, &CComposerPreferences::snap_to_new_size},
    {"Object Interpolation", 2, Clamp::Signed, 0, 2, true,
     &CComposerPreferences::object_interpolation},
    {"Object Show Track", 1, Clamp::None, 0, 0, true, &CComposerPreferences::object_show_track},
    {"Object Auto Fit", 0, Clamp::None, 0, 0, true, &CComposerPreferences::object_auto_fit},
    {"Gallery Size", 4, Clamp::Signed, 0, 5, true, &CComposerPreferences::gallery_size},
    {"Gallery Show Name", 1, Clamp::None, 0, 0, true, &CComposerPreferences::gallery_show_name},
    {"Gallery Show Status", 0, Clamp::None, 0, 0, true, &CComposerPreferences::gallery_show_status},
    {"Grid Size", 10, Clamp::Unsigned, 4, 100, true, &CComposerPreferences::grid_size},
    {"Grid Style", 0, Clamp::None, 0, 0, true, &CComposerPreferences::grid_style},
    {"Grid State", 0, Clamp::None, 0, 0, true, &CComposerPreferences::grid_state},
    {"Enable Twain", 1, Clamp::None, 0, 0, false, &CComposerPreferences::enable_twain},
};

constexpr const char* kGridColorKey = "Grid Color";
constexpr uint32_t kDefaultGridColor = 0x8080FF;

// Turns a stored DWORD into the member's value. Canvas Width shows the signed case: 0 gives 1,
// 5000 gives 2048, and 0xFFFFFFFF gives the default 640 rather than the lower bound 1.
int clamped(const PreferenceKey& key, uint32_t stored) {
    switch (key.clamp) {
    case Clamp::Signed: {
        // A value beyond any int is no number of this key, whatever it was meant to be: it
        // gives the default, as a value that cannot be read does.
        if (stored > uint32_t(INT32_MAX)) return static_cast<int>(key.default_value);
        const int value = static_cast<int>(stored);
        return value < key.low ? key.low : value >= key.high ? key.high : value;
    }
    case Clamp::Unsigned:
        // The default plays no part here: Grid Size stored as 0xFFFFFFFF compares as huge and
        // gives 100.
        return stored < static_cast<uint32_t>(key.low)     ? key.low
               : stored >= static_cast<uint32_t>(key.high) ? key.high
                                                           : static_cast<int>(stored);
    case Clamp::None:
        break;
    }
    // Unbounded values pass as stored, so readers of those members may meet any int.
    return static_cast<int>(stored);
}

} // namespace

void LoadPreferences(CComposerPreferences& preferences) {
    for (const PreferenceKey& key : kKeys)
        preferences.*key.member = clamped(
            key, ReadAppRegistryDword(kPreferenceSection, key.name, key.default_value, false));
    preferences.grid_color =
        ReadAppRegistryDword(kPreferenceSection, kGridColorKey, kDefaultGridColor, false);
}

void SavePreferences(const CComposerPreferences& preferences) {
    for (const PreferenceKey& key : kKeys)
        if (key.written)
            WriteAppRegistryDword(kPreferenceSection, key.name,
                                  static_cast<uint32_t>(preferences.*key.member));
    WriteAppRegistryDword(kPreferenceSection, kGridColorKey, preferences.grid_color);
}

CComposerPreferences& ThePreferences() {
    // Built on the first call with every member zero; until LoadPreferences runs on it, readers
    // see those zeros, not the table's defaults.
    static CComposerPreferences preferences;
    return preferences;
}

CComGridSettings GetGridSettings(const CComposerPreferences& preferences) {
    return {preferences.grid_color, preferences.grid_size, preferences.grid_style,
            preferences.grid_state};
}

void SetGridSettings(CComposerPreferences& preferences, const CComGridSettings& grid) {
    preferences.grid_color = grid.color;
    preferences.grid_size = grid.size;
    preferences.grid_style = grid.style;
    preferences.grid_state = grid.state;
}
