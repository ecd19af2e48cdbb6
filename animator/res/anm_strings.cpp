/*
 * Maps numeric string ids to the animator's fixed English texts: titles, default names, preference
 * sections and keys, palette names, messages and format names. A lookup scans one constant table
 * and hands back a fresh std::string, so callers share no mutable state and no set-up call is
 * needed. Placeholders such as %d come back unexpanded, to be filled in by whoever asked for the
 * text.
 */
#include "animator/res/anm_strings.h"

#include <algorithm>
#include <utility>

namespace {

// Entries may stand in any order as long as each id occurs once. Texts may repeat: two section ids
// both give "Preference", so changing one leaves the other as it was. A text with placeholders
// fixes the number and type of its arguments: the window section takes two ints, and 640 and 480
// make Window\640x480 with a single backslash. Long messages are adjacent literals joined without
// a separator, so the space that ends a piece is needed.
constexpr std::pair<uint32_t, const char*> kStrings[] = {
    {IDS_ANM_APP_TITLE, "Reelwright"},
    {IDS_ANM_IMAGE_NAME, "Image"},
    {IDS_ANM_TRANSITION_NAME, "Transition"},
    {IDS_ANM_SECTION_PREFERENCE, "Preference"},
    {IDS_ANM_SECTION_WINDOW, "Window\\%dx%d"},
    {IDS_ANM_SECTION_DIRECTORIES, "Preference"},
    {IDS_ANM_KEY_INTERLACE, "Interlace"},
    {IDS_ANM_KEY_DELAY, "Delay"},
    {IDS_ANM_KEY_DISPOSAL_METHOD, "Disposal Method"},
    {IDS_ANM_KEY_PLACEMENT, "Placement"},
    {IDS_ANM_KEY_PALETTE, "Palette"},
    {IDS_ANM_KEY_DITHER, "Dither"},
    {IDS_ANM_KEY_TRANSFORM_AXIS, "Transform Axis"},
    {IDS_ANM_KEY_SHOW_ACTIVE_ONLY, "Show Active Only"},
    {IDS_ANM_KEY_LAST_PAGE, "Preference Dialog Last Page"},
    {IDS_ANM_KEY_ADD_IMAGE_DIRECTORY, "AddImage Default Directory"},
    {IDS_ANM_KEY_PALETTE_DIRECTORY, "Palette Default Directory"},
    {IDS_ANM_KEY_FILE_OPEN_DIRECTORY, "FileOpen Default Directory"},
    {IDS_ANM_KEY_TRANSITION_TYPE, "Transition Type"},
    {IDS_ANM_KEY_TRANSITION_TIME, "Transition Time"},
    {IDS_ANM_KEY_TRANSITION_FRAME, "Transition Frame"},
    {IDS_ANM_KEY_DIALOG_PREVIEW, "Dialog Preview"},
    {IDS_ANM_BAR_STATE, "Bar State"},
    {IDS_ANM_KEY_MAIN_WINDOW_PLACEMENT, "Main Window Placement"},
    {IDS_ANM_KEY_GLOBAL_PALETTE_TYPE, "Global Palette Type"},
    {IDS_ANM_KEY_PRESET_PALETTE_TYPE, "Preset Palette Type"},
    {IDS_ANM_KEY_CUSTOM_PALETTE_FILENAME, "Custom Palette Filename"},
    {IDS_ANM_KEY_AUTOSIZE, "Autosize"},
    {IDS_ANM_KEY_WIDTH, "Width"},
    {IDS_ANM_KEY_HEIGHT, "Height"},
    {IDS_ANM_KEY_INFINITE_LOOP, "Infinite Loop"},
    {IDS_ANM_KEY_LOOP_COUNT, "Loop Count"},
    {IDS_ANM_KEY_GRID_WIDTH, "Grid Width"},
    {IDS_ANM_KEY_SHOW_GRID, "Show Grid"},
    {IDS_ANM_KEY_SNAP_GRID, "Snap Grid"},
    {IDS_ANM_KEY_GRID_COLOR, "Grid Color"},
    {IDS_ANM_KEY_MAX_HISTORY, "Max History"},
    {IDS_ANM_KEY_SHOW_STARTUP_DIALOG, "Show Startup Dialog"},
    {IDS_ANM_PRESET_16_COLORS, "16-colors"},
    {IDS_ANM_PRESET_27_COLORS, "27-colors - R: 3 grade G: 3 grade B: 3 grade"},
    {IDS_ANM_PRESET_64_COLORS, "64-colors - R: 4 grade G: 4 grade B: 4 grade"},
    {IDS_ANM_PRESET_125_COLORS, "125-colors - R: 5 grade G: 5 grade B: 5 grade"},
    {IDS_ANM_PRESET_216_COLORS, "216-colors - web safe"},
    {IDS_ANM_PRESET_252_COLORS, "252-colors - R: 6 grade G: 7 grade B: 6 grade"},
    {IDS_ANM_PRESET_256_COLORS, "256-colors - R: 8 grade G: 8 grade B: 4 grade"},
    {IDS_ANM_PRESET_128_GRAYS, "128-colors - gray scale"},
    {IDS_ANM_PRESET_256_GRAYS, "256-colors - gray scale"},
    {IDS_ANM_FIRST_FRAME_FILE_NAME, "frame000.gif"},
    {IDS_ANM_MSG_SELECT_GLOBAL_PALETTE, "Select the global palette settings in all frames."},
    {IDS_ANM_MSG_DISABLE_LOCAL_PALETTES,
     "The frames that have the same palette as the global palette already exist.\nDisable the "
     "local palettes settings of those frames."},
    {IDS_ANM_MSG_MOVE_COMMENTS,
     "It isn't recommend to insert comments into the middle of the animation.\nDo you want to "
     "move the comments to the end of the animation?"},
    {IDS_ANM_MSG_CUSTOM_PALETTE_FAILED,
     "Failed to load the custom palette. Confirm the options of [File] -> [Preferences] from "
     "the menu."},
    {IDS_ANM_MSG_SAVED_BYTES, "Save %d byte data."},
    {IDS_ANM_FRAME_FORMAT, "Vesk Animator Frame Format"},
    {IDS_ANM_DIMAGE_FORMAT, "WOX JAF DIMAGE FORMAT"},
};

} // namespace

std::string LoadAnmString(uint32_t id) {
    const auto* end = std::end(kStrings);
    // The scan is linear and stops at the first match, so a second entry with the same id would
    // never be returned.
    const auto* it = std::find_if(std::begin(kStrings), end,
                                  [id](const auto& entry) { return entry.first == id; });
    // An unknown id gives an empty string rather than an error. No entry in the table has an empty
    // text, so an empty result means that the id is missing from it.
    return it == end ? std::string() : std::string(it->second);
}
