#pragma once
// Command ids of the animator's menus, toolbars and accelerators (the child frame's zoom and
// frame-view commands are its own).

#include <cstdint>

enum AnmCommand : uint32_t {
    ID_ANM_PLAY_START = 32777,
    ID_ANM_PLAY_STOP = 32778,
    ID_ANM_PLAY_FIRST = 32779,
    ID_ANM_PLAY_PREVIOUS = 32780,
    ID_ANM_PLAY_NEXT = 32781,
    ID_ANM_PLAY_LAST = 32782,
    ID_ANM_PLAY_SLIDER = 32786,
    ID_ANM_PROPERTIES_BAR = 32791,
    ID_ANM_PLAY_TOOLBAR = 32792,
    ID_ANM_INSERT_IMAGE = 32793,
    ID_ANM_PREFERENCES = 32795,
    ID_ANM_INSERT_COMMENTS = 32796,
    ID_ANM_ADD_EFFECT = 32800,
    ID_ANM_FLIP_VERTICAL = 32802,
    ID_ANM_FLIP_HORIZONTAL = 32803,
    ID_ANM_ROTATE_RIGHT = 32804,
    ID_ANM_ROTATE_LEFT = 32805,
    ID_ANM_ROTATE_180 = 32806,
    ID_ANM_CHANGE_PROPERTIES = 32807,
    ID_ANM_REVERSE_SELECTION = 32809,
    ID_ANM_SHOW_GRID = 32810,
    ID_ANM_SNAP_GRID = 32811,
    ID_ANM_WIZARD = 32812,
    ID_ANM_DUPLICATE = 32814,
    ID_ANM_SAVE_FRAME = 32824,
    ID_ANM_MOVE_RESIZE = 32825,
    ID_ANM_TOTAL_TIME = 32829,
    ID_ANM_TWAIN_ACQUIRE = 32832,
    ID_ANM_OPEN_SAMPLE = 32842,
    ID_ANM_DRAG_STARTER = 32846,
    ID_ANM_SHOW_ACTIVE_ONLY = 32847,
    ID_ANM_INVERT_ORDER = 32848,
    ID_ANM_FILE_NEW = 57600,
    ID_ANM_FILE_OPEN = 57601,
    ID_ANM_FILE_CLOSE = 57602,
    ID_ANM_FILE_SAVE = 57603,
    ID_ANM_FILE_SAVE_AS = 57604,
    /// The recent files: 57616 to 57619.
    ID_ANM_MRU_FILE1 = 57616,
    ID_ANM_DELETE = 57632,
    ID_ANM_COPY = 57634,
    ID_ANM_CUT = 57635,
    ID_ANM_PASTE = 57637,
    ID_ANM_SELECT_ALL = 57642,
    ID_ANM_UNDO = 57643,
    ID_ANM_REDO = 57644,
    ID_ANM_WINDOW_CASCADE = 57650,
    ID_ANM_WINDOW_TILE = 57651,
    ID_ANM_ABOUT = 57664,
    ID_ANM_EXIT = 57665,
    ID_ANM_HELP_FINDER = 57667,
    ID_ANM_HELP = 57670,
    ID_ANM_STANDARD_TOOLBAR = 59392,
    ID_ANM_STATUS_BAR = 59393,
    ID_ANM_TOTAL_PANE = 60400,
};

/// Help contexts: the help base plus a dialog's template id or the main frame's resource id.
inline constexpr uint32_t kAnmHelpContextBase = 0x20000;
/// The help context of the main window: the help base plus its menu resource.
inline constexpr uint32_t kAnmHelpContextMainFrame = kAnmHelpContextBase + 128;
