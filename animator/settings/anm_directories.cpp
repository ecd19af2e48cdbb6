#include "animator/settings/anm_directories.h"

#include "animator/res/anm_strings.h"

void CAnmDirectories::LoadSectionName() {
    section_name_ = LoadAnmString(IDS_ANM_SECTION_DIRECTORIES);
}

void CAnmDirectories::Load() {
    // The member initialisers are the defaults of a first run.
    const CAnmDirectories d;
    preference_dialog_last_page = GetInt(IDS_ANM_KEY_LAST_PAGE, d.preference_dialog_last_page);
    add_image_default_directory = GetString(IDS_ANM_KEY_ADD_IMAGE_DIRECTORY);
    palette_default_directory = GetString(IDS_ANM_KEY_PALETTE_DIRECTORY);
    file_open_default_directory = GetString(IDS_ANM_KEY_FILE_OPEN_DIRECTORY);
    transition_type = GetInt(IDS_ANM_KEY_TRANSITION_TYPE, d.transition_type);
    transition_time = GetInt(IDS_ANM_KEY_TRANSITION_TIME, d.transition_time);
    transition_frame = GetInt(IDS_ANM_KEY_TRANSITION_FRAME, d.transition_frame);
    dialog_preview = GetBool(IDS_ANM_KEY_DIALOG_PREVIEW, d.dialog_preview);
}

void CAnmDirectories::Save() {
    WriteInt(IDS_ANM_KEY_LAST_PAGE, preference_dialog_last_page);
    WriteString(IDS_ANM_KEY_ADD_IMAGE_DIRECTORY, add_image_default_directory);
    WriteString(IDS_ANM_KEY_PALETTE_DIRECTORY, palette_default_directory);
    WriteString(IDS_ANM_KEY_FILE_OPEN_DIRECTORY, file_open_default_directory);
    WriteInt(IDS_ANM_KEY_TRANSITION_TYPE, transition_type);
    WriteInt(IDS_ANM_KEY_TRANSITION_TIME, transition_time);
    WriteInt(IDS_ANM_KEY_TRANSITION_FRAME, transition_frame);
    WriteBool(IDS_ANM_KEY_DIALOG_PREVIEW, dialog_preview);
}
