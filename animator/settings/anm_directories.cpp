/*
 * Ties each remembered value to the number of its key in one table that the base class walks for
 * both reading and writing, so a new value needs one entry here. `LoadSectionName` has to run
 * before `Load` or `Save`, as neither sets the section.
 */
#include "animator/settings/anm_directories.h"

#include "animator/res/anm_strings.h"

namespace {

/// Every value of the section, in the order it is written.
const AnmSettingKey<CAnmDirectories> kDirectoryKeys[] = {
    {IDS_ANM_KEY_LAST_PAGE, &CAnmDirectories::preference_dialog_last_page},
    {IDS_ANM_KEY_ADD_IMAGE_DIRECTORY, &CAnmDirectories::add_image_default_directory},
    {IDS_ANM_KEY_PALETTE_DIRECTORY, &CAnmDirectories::palette_default_directory},
    {IDS_ANM_KEY_FILE_OPEN_DIRECTORY, &CAnmDirectories::file_open_default_directory},
    {IDS_ANM_KEY_TRANSITION_TYPE, &CAnmDirectories::transition_type},
    {IDS_ANM_KEY_TRANSITION_TIME, &CAnmDirectories::transition_time},
    {IDS_ANM_KEY_TRANSITION_FRAME, &CAnmDirectories::transition_frame},
    {IDS_ANM_KEY_DIALOG_PREVIEW, &CAnmDirectories::dialog_preview},
};

} // namespace

void CAnmDirectories::LoadSectionName() {
    section_name_ = LoadAnmString(IDS_ANM_SECTION_DIRECTORIES);
}

void CAnmDirectories::Load() {
    // A value that is absent becomes that of a new object, for instance 20 for `transition_frame`.
    LoadKeys(*this, kDirectoryKeys);
}

void CAnmDirectories::Save() {
    SaveKeys(*this, kDirectoryKeys);
}
