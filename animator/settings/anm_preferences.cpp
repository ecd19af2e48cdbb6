#include "animator/settings/anm_preferences.h"

#include "animator/res/anm_strings.h"

void CAnmPreferences::LoadSectionName() {
    section_name_ = LoadAnmString(IDS_ANM_SECTION_PREFERENCE);
}

void CAnmPreferences::Load() {
    // The member initialisers are the defaults of a first run.
    const CAnmPreferences d;
    grid_width = GetInt(IDS_ANM_KEY_GRID_WIDTH, d.grid_width);
    grid_color = GetInt(IDS_ANM_KEY_GRID_COLOR, d.grid_color);
    show_grid = GetBool(IDS_ANM_KEY_SHOW_GRID, d.show_grid);
    snap_grid = GetBool(IDS_ANM_KEY_SNAP_GRID, d.snap_grid);
    max_history = GetInt(IDS_ANM_KEY_MAX_HISTORY, d.max_history);
    show_startup_dialog = GetBool(IDS_ANM_KEY_SHOW_STARTUP_DIALOG, d.show_startup_dialog);
    global_palette_type = GetInt(IDS_ANM_KEY_GLOBAL_PALETTE_TYPE, d.global_palette_type);
    preset_palette_type = GetInt(IDS_ANM_KEY_PRESET_PALETTE_TYPE, d.preset_palette_type);
    custom_palette_filename = GetString(IDS_ANM_KEY_CUSTOM_PALETTE_FILENAME);
    autosize = GetBool(IDS_ANM_KEY_AUTOSIZE, d.autosize);
    width = GetInt(IDS_ANM_KEY_WIDTH, d.width);
    height = GetInt(IDS_ANM_KEY_HEIGHT, d.height);
    infinite_loop = GetBool(IDS_ANM_KEY_INFINITE_LOOP, d.infinite_loop);
    loop_count = GetInt(IDS_ANM_KEY_LOOP_COUNT, d.loop_count);
    interlace = GetBool(IDS_ANM_KEY_INTERLACE, d.interlace);
    delay = GetInt(IDS_ANM_KEY_DELAY, d.delay);
    disposal_method = GetInt(IDS_ANM_KEY_DISPOSAL_METHOD, d.disposal_method);
    placement = GetInt(IDS_ANM_KEY_PLACEMENT, d.placement);
    palette = GetInt(IDS_ANM_KEY_PALETTE, d.palette);
    dither = GetInt(IDS_ANM_KEY_DITHER, d.dither);
    transform_axis = GetInt(IDS_ANM_KEY_TRANSFORM_AXIS, d.transform_axis);
    show_active_only = GetBool(IDS_ANM_KEY_SHOW_ACTIVE_ONLY, d.show_active_only);
}

void CAnmPreferences::Save() {
    WriteInt(IDS_ANM_KEY_GRID_WIDTH, grid_width);
    WriteInt(IDS_ANM_KEY_GRID_COLOR, grid_color);
    WriteBool(IDS_ANM_KEY_SHOW_GRID, show_grid);
    WriteBool(IDS_ANM_KEY_SNAP_GRID, snap_grid);
    WriteInt(IDS_ANM_KEY_MAX_HISTORY, max_history);
    WriteBool(IDS_ANM_KEY_SHOW_STARTUP_DIALOG, show_startup_dialog);
    WriteInt(IDS_ANM_KEY_GLOBAL_PALETTE_TYPE, global_palette_type);
    WriteInt(IDS_ANM_KEY_PRESET_PALETTE_TYPE, preset_palette_type);
    WriteString(IDS_ANM_KEY_CUSTOM_PALETTE_FILENAME, custom_palette_filename);
    WriteBool(IDS_ANM_KEY_AUTOSIZE, autosize);
    WriteInt(IDS_ANM_KEY_WIDTH, width);
    WriteInt(IDS_ANM_KEY_HEIGHT, height);
    WriteBool(IDS_ANM_KEY_INFINITE_LOOP, infinite_loop);
    WriteInt(IDS_ANM_KEY_LOOP_COUNT, loop_count);
    WriteBool(IDS_ANM_KEY_INTERLACE, interlace);
    WriteInt(IDS_ANM_KEY_DELAY, delay);
    WriteInt(IDS_ANM_KEY_DISPOSAL_METHOD, disposal_method);
    WriteInt(IDS_ANM_KEY_PLACEMENT, placement);
    WriteInt(IDS_ANM_KEY_PALETTE, palette);
    WriteInt(IDS_ANM_KEY_DITHER, dither);
    WriteInt(IDS_ANM_KEY_TRANSFORM_AXIS, transform_axis);
    WriteBool(IDS_ANM_KEY_SHOW_ACTIVE_ONLY, show_active_only);
}
