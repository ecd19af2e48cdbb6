#pragma once
// The composer's command ids: menu items, toolbar buttons and accelerators send these
// numbers through the command router.

#include <cstdint>

// File
inline constexpr uint32_t ID_FILE_NEW = 57600;
inline constexpr uint32_t ID_FILE_OPEN = 57601;
inline constexpr uint32_t ID_FILE_CLOSE = 57602;
inline constexpr uint32_t ID_FILE_SAVE = 57603;
inline constexpr uint32_t ID_FILE_SAVE_AS = 57604;
inline constexpr uint32_t ID_FILE_MRU_FILE1 = 57616; ///< first of the recent-file entries
inline constexpr uint32_t ID_FILE_MRU_LAST = 57631;  ///< last id a recent-file entry may take
inline constexpr uint32_t ID_APP_EXIT = 57665;
inline constexpr uint32_t ID_FILE_NEW_CANVAS = 33000;
inline constexpr uint32_t ID_FILE_SAVE_WIZARD = 33002;
inline constexpr uint32_t ID_FILE_PREFERENCES = 33003;

// Edit
inline constexpr uint32_t ID_EDIT_CLEAR = 33100;
inline constexpr uint32_t ID_EDIT_COPY = 57634;
inline constexpr uint32_t ID_EDIT_CUT = 57635;
inline constexpr uint32_t ID_EDIT_PASTE = 57637;
inline constexpr uint32_t ID_EDIT_SELECT_ALL = 57642;
inline constexpr uint32_t ID_EDIT_UNDO = 57643;
inline constexpr uint32_t ID_EDIT_REDO = 57644;
inline constexpr uint32_t ID_EDIT_DUPLICATE = 33101;
inline constexpr uint32_t ID_EDIT_OBJECT = 33107;
inline constexpr uint32_t ID_OBJECT_PROPERTIES = 33108;
inline constexpr uint32_t ID_PASTE_TWAIN = 33103;

// View
inline constexpr uint32_t ID_VIEW_GALLERY = 104;
inline constexpr uint32_t ID_VIEW_OBJECT_STACK = 106;
inline constexpr uint32_t ID_GALLERY_DOCKING = 6028;
// The gallery view's context menu: thumbnail sizes 32, 48, 64, 80, 96 and 128, and titles.
inline constexpr uint32_t ID_GALLERY_SIZE_32 = 6019;
inline constexpr uint32_t ID_GALLERY_SIZE_128 = 6024;
inline constexpr uint32_t ID_GALLERY_SHOW_TITLE = 6027;
inline constexpr uint32_t ID_STACK_DOCKING = 6102;
inline constexpr uint32_t ID_VIEW_TOOLBAR = 59392;
inline constexpr uint32_t ID_VIEW_STATUS_BAR = 59393;
inline constexpr uint32_t ID_VIEW_IMAGE_TOOLBAR = 33209;
inline constexpr uint32_t ID_VIEW_COLOR_PALETTE = 33210;
inline constexpr uint32_t ID_VIEW_SHOW_GRID = 33200;
inline constexpr uint32_t ID_VIEW_SNAP_TO_GRID = 33201;
inline constexpr uint32_t ID_ZOOM_2 = 33202;
inline constexpr uint32_t ID_ZOOM_3 = 33203;
inline constexpr uint32_t ID_ZOOM_4 = 33204;
inline constexpr uint32_t ID_ZOOM_1_2 = 33205;
inline constexpr uint32_t ID_ZOOM_1_3 = 33206;
inline constexpr uint32_t ID_ZOOM_1_4 = 33207;
inline constexpr uint32_t ID_ZOOM_ACTUAL = 33208;
/// One zoom level in or out around the window's centre (Ctrl++, Ctrl+=, Ctrl+-); the menus
/// name the levels themselves.
inline constexpr uint32_t ID_ZOOM_STEP_IN = 33211;
inline constexpr uint32_t ID_ZOOM_STEP_OUT = 33212;

// Object
inline constexpr uint32_t ID_OBJECT_ALIGN = 33312;
inline constexpr uint32_t ID_STACK_TOP = 33303;
inline constexpr uint32_t ID_STACK_UP = 33305;
inline constexpr uint32_t ID_STACK_DOWN = 33306;

// Tool
inline constexpr uint32_t ID_TOOL_PAINT = 33400;
inline constexpr uint32_t ID_TOOL_EFFECT = 33401;
inline constexpr uint32_t ID_TOOL_CROP = 33402;
inline constexpr uint32_t ID_TOOL_COLOR_TONE = 33403;
inline constexpr uint32_t ID_TOOL_BRIGHTNESS = 33404;
inline constexpr uint32_t ID_TOOL_RED_EYES = 33405;
inline constexpr uint32_t ID_TOOL_SHADOW = 33406;
inline constexpr uint32_t ID_TOOL_BUTTON = 33407;
inline constexpr uint32_t ID_TOOL_ANIMATOR = 33408;
inline constexpr uint32_t ID_TOOL_GRADATION = 34005;

// Region (the canvas's region menu and the Crop bar)
inline constexpr uint32_t ID_REGION_CROP = 33109;
inline constexpr uint32_t ID_REGION_CANCEL = 33110;

// Help
inline constexpr uint32_t ID_HELP_FINDER = 57667;
inline constexpr uint32_t ID_APP_ABOUT = 57664;

/// Help context of the main window (WM_HELP): the help base plus the frame's resource id.
inline constexpr uint32_t kHelpContextBase = 0x20000;
inline constexpr uint32_t kHelpContextMainFrame = kHelpContextBase + 128;
