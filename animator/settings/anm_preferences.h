#pragma once
// The animator's preferences: the grid, the undo depth, the start-up dialog, the defaults of
// new animations and of inserted frames, and the view switches. Section "Preference".

#include <string>

#include "animator/settings/anm_settings.h"

class CAnmPreferences : public CAnmSettings {
  public:
    void LoadSectionName() override;
    void Load() override;
    void Save() override;

    /// Grid spacing in pixels.
    int32_t grid_width = 10;
    /// Grid colour as 0x00BBGGRR.
    int32_t grid_color = 0x8080FF;
    bool show_grid = false;
    bool snap_grid = false;
    /// Undo depth of a document, taken when the document is made.
    int32_t max_history = 8;
    bool show_startup_dialog = true;
    /// Global palette of a new animation: 0 none, 1 a preset, 2 a palette file.
    int32_t global_palette_type = 1;
    /// Preset palette type 1 to 9; 5 is the web-safe cube.
    int32_t preset_palette_type = 5;
    /// The ".ctb" file used when the global palette type is 2.
    std::string custom_palette_filename;
    /// A new animation's screen is sized from its images, or is width x height.
    bool autosize = true;
    int32_t width = 64;
    int32_t height = 64;
    bool infinite_loop = true;
    /// Times a new animation plays when it does not repeat for ever.
    int32_t loop_count = 1;
    bool interlace = false;
    /// Delay of inserted frames in hundredths of a second.
    int32_t delay = 50;
    /// Disposal of inserted frames: 0 none, 1 leave, 2 background, 3 previous.
    int32_t disposal_method = 2;
    /// Cell 0 to 8 of the placement grid for inserted images; 4 is the middle.
    int32_t placement = 4;
    /// Inserted images: 0 converted to the global palette, 1 keep their own.
    int32_t palette = 1;
    /// Colour conversion: 0 error diffusion, 1 nearest colour.
    int32_t dither = 0;
    /// Axis of flip and rotate: 0 the image's centre, 1 the screen's.
    int32_t transform_axis = 1;
    /// Show only the active image; changed only by its View command.
    bool show_active_only = false;
};
