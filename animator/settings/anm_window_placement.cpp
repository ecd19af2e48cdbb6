#include "animator/settings/anm_window_placement.h"

#include "animator/res/anm_strings.h"
#include "animator/settings/window_placement_text.h"

void CAnmWindowPlacement::LoadSectionName() {
    section_name_ = GetWindowSectionName();
}

void CAnmWindowPlacement::Load() {
    LoadSectionName();
    main_window_placement = GetString(IDS_ANM_KEY_MAIN_WINDOW_PLACEMENT);
}

void CAnmWindowPlacement::Save() {
    LoadSectionName();
    WriteString(IDS_ANM_KEY_MAIN_WINDOW_PLACEMENT, main_window_placement);
}
