/*
 * Maps the preferences to their stored keys through one table, which `LoadKeys` and `SaveKeys` of
 * the base class go through. A member left out of the table would keep its value in memory but be
 * neither read nor stored. The section name must be loaded before the first read or write.
 */
#include "animator/settings/anm_preferences.h"

#include "animator/res/anm_strings.h"

namespace {

/// Every value of the section, in the order it is written.
const AnmSettingKey<CAnmPreferences> kPreferenceKeys[] = {
    {IDS_ANM_KEY_GRID_WIDTH, &CAnmPreferences::grid_width},
    {IDS_ANM_KEY_GRID_COLOR, &CAnmPreferences::grid_color},
    {IDS_ANM_KEY_SHOW_GRID, &CAnmPreferences::show_grid},
    {IDS_ANM_KEY_SNAP_GRID, &CAnmPreferences::snap_grid},
    {IDS_ANM_KEY_MAX_HISTORY, &CAnmPreferences::max_history},
    {IDS_ANM_KEY_SHOW_STARTUP_DIALOG, &CAnmPreferences::show_startup_dialog},
    {IDS_ANM_KEY_GLOBAL_PALETTE_TYPE, &CAnmPreferences::global_palette_type},
    {IDS_ANM_KEY_PRESET_PALETTE_TYPE, &CAnmPreferences::preset_palette_type},
    {IDS_ANM_KEY_CUSTOM_PALETTE_FILENAME, &CAnmPreferences::custom_palette_filename},
    {IDS_ANM_KEY_AUTOSIZE, &CAnmPreferences::autosize},
    {IDS_ANM_KEY_WIDTH, &CAnmPreferences::width},
    {IDS_ANM_KEY_HEIGHT, &CAnmPreferences::height},
    {IDS_ANM_KEY_INFINITE_LOOP, &CAnmPreferences::infinite_loop},
    {IDS_ANM_KEY_LOOP_COUNT, &CAnmPreferences::loop_count},
    {IDS_ANM_KEY_INTERLACE, &CAnmPreferences::interlace},
    {IDS_ANM_KEY_DELAY, &CAnmPreferences::delay},
    {IDS_ANM_KEY_DISPOSAL_METHOD, &CAnmPreferences::disposal_method},
    {IDS_ANM_KEY_PLACEMENT, &CAnmPreferences::placement},
    {IDS_ANM_KEY_PALETTE, &CAnmPreferences::palette},
    {IDS_ANM_KEY_DITHER, &CAnmPreferences::dither},
    {IDS_ANM_KEY_TRANSFORM_AXIS, &CAnmPreferences::transform_axis},
    {IDS_ANM_KEY_SHOW_ACTIVE_ONLY, &CAnmPreferences::show_active_only},
};

} // namespace

void CAnmPreferences::LoadSectionName() {
    section_name_ = LoadAnmString(IDS_ANM_SECTION_PREFERENCE);
}

void CAnmPreferences::Load() {
    // Overwrites every member in the table, so unsaved changes are lost.
    LoadKeys(*this, kPreferenceKeys);
}

void CAnmPreferences::Save() {
    // Writes all 22 values even when one has changed, so values still at their defaults become
    // stored ones too.
    SaveKeys(*this, kPreferenceKeys);
}
