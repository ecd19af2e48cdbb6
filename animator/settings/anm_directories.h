#pragma once
// The animator's remembered folders and dialog choices: the last preferences page, the
// folders of the image, palette and open dialogs, the Making Transition dialog's last
// choices and the preview switch of the image file dialogs. They share the section
// "Preference" with the preferences, under keys of their own.

#include <string>

#include "animator/settings/anm_settings.h"

class CAnmDirectories : public CAnmSettings {
  public:
    void LoadSectionName() override;
    void Load() override;
    void Save() override;

    /// Page of the preferences sheet when it was last closed with OK: 0 to 2.
    int32_t preference_dialog_last_page = 0;
    /// Folder (with trailing separator) of the last image file inserted.
    std::string add_image_default_directory;
    /// Start folder of the custom palette chooser.
    std::string palette_default_directory;
    /// Current folder after File Open.
    std::string file_open_default_directory;
    /// Last transition kind, length in seconds and frame count; the dialog corrects values
    /// out of its ranges itself.
    int32_t transition_type = 0;
    int32_t transition_time = 1;
    int32_t transition_frame = 20;
    /// Initial state of the preview box of the image file dialogs.
    bool dialog_preview = true;
};
