#pragma once
// The composer's user preferences: the values of the "Preference" section that the
// application object keeps in memory for the whole run. They live in the settings library,
// apart from the program's windows, because the document reads the undo depth and the
// canvas sizes and the image objects read the resampling quality.

#include <cstdint>

/// The preference members of the application object, in its order. Everything starts at
/// zero; start-up fills the stored values with `LoadPreferences`, the New commands set the
/// new canvas size just before each new document.
struct CComposerPreferences {
    int max_undo_count = 0;       ///< depth of the document's undo history, 1..20
    int canvas_width = 0;         ///< default canvas width of New and of opened documents
    int canvas_height = 0;        ///< default canvas height
    int snap_to_new_size = 0;     ///< New with Canvas Size also changes the default size
    int object_interpolation = 0; ///< 0 high speed, 1 medium, 2 high quality
    int object_show_track = 0;    ///< objects follow the tracker live
    int object_auto_fit = 0;      ///< fit size of Combine and Rasterize
    int gallery_size = 0;         ///< gallery thumbnail size index, 0..5
    int gallery_show_name = 0;    ///< gallery shows item names
    int gallery_show_status = 0;  ///< contents browser shows its status line
    int enable_twain = 0;         ///< Paste from TWAIN is available; read, never written
    int new_canvas_width = 0;     ///< size the next new document takes
    int new_canvas_height = 0;
    uint32_t grid_color = 0; ///< canvas grid colour as 0x00BBGGRR
    int grid_size = 0;       ///< grid spacing in canvas pixels, 4..100
    int grid_style = 0;      ///< grid drawing style
    int grid_state = 0;      ///< bit 0 show grid, bit 1 snap to grid
};

/// Bits of `CComposerPreferences::grid_state`.
inline constexpr int kGridShow = 1;
inline constexpr int kGridSnap = 2;

/// The grid values as they travel between the application, the canvas view and the
/// preferences sheet.
struct CComGridSettings {
    uint32_t color = 0;
    int size = 0;
    int style = 0;
    int state = 0;
};

/// The "Preference" section of the program's key.
inline constexpr const char* kPreferenceSection = "Preference";

/// Reads every stored preference (its default when missing or not a DWORD) and clamps the
/// bounded ones: below the lower bound gives the lower bound, at or above the upper bound
/// gives the upper bound. The new canvas size is left as it is.
void LoadPreferences(CComposerPreferences& preferences);
/// Writes every preference back, except "Enable Twain", which is only read. A failed write
/// is dropped.
void SavePreferences(const CComposerPreferences& preferences);

/// The program's one set of preferences (the application object's members).
CComposerPreferences& ThePreferences();

/// Copies the grid values out of / into the preferences.
CComGridSettings GetGridSettings(const CComposerPreferences& preferences);
void SetGridSettings(CComposerPreferences& preferences, const CComGridSettings& grid);
