/*
 * Reads and writes the main window's placement and the bars' layout under a section named for the
 * current screen size. Both `Load` and `Save` work out that name again first, so they do not
 * depend on an earlier `LoadSectionName`.
 */
#include "animator/settings/anm_window_placement.h"

#include "animator/res/anm_strings.h"
#include "animator/settings/window_placement_text.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kBarStateValue = "State";
/// A bar layout is a few kilobytes; anything far larger is not one of ours.
constexpr size_t kMaxBarStateHex = 1 << 20;

std::string bar_state_section() {
    return GetWindowSectionName() + "\\" + LoadAnmString(IDS_ANM_BAR_STATE);
}

} // namespace

void CAnmWindowPlacement::LoadSectionName() {
    section_name_ = GetWindowSectionName();
}

void CAnmWindowPlacement::Load() {
    LoadSectionName();
    // Read through `section_name_`, so it has to follow the call above.
    main_window_placement = GetString(IDS_ANM_KEY_MAIN_WINDOW_PLACEMENT);
    bar_state = ReadAppRegistryString(bar_state_section(), kBarStateValue, "", false);
    // The limit is 1,048,576 characters; a longer text is dropped whole, since a shortened layout
    // would be of no use.
    if (bar_state.size() > kMaxBarStateHex) bar_state.clear();
}

void CAnmWindowPlacement::Save() {
    LoadSectionName();
    WriteString(IDS_ANM_KEY_MAIN_WINDOW_PLACEMENT, main_window_placement);
    WriteRegistryString(GetAppRegistryKey() + "\\" + bar_state_section(), kBarStateValue,
                        bar_state);
}
