/*
 * Finds the one-line description of a command by its id in a constant table and passes it through
 * Qt's translation. The table joins ids from two headers, the animator's own commands and the
 * child frame's zoom and frame-view commands, so one call serves both groups. The text stays in
 * the table as plain characters and becomes a QString when a command is asked for. Nothing is
 * cached or changed between calls, so they need no order among themselves.
 */
#include "animator/shell/anm_command_prompts.h"

#include <QCoreApplication>

#include "animator/shell/anm_command_ids.h"
#include "animator/views/child_frame.h"

namespace {

// One row of the table. The text is the English source and also the key under which Qt looks for a
// translation, so a reworded row shows in English until the translation files follow.
struct Prompt {
    uint32_t id;
    const char* text;
};

// The order of the rows matters only if an id occurs twice, in which case the first row wins. Of
// the recent files just the first id has a row: 57616 gets a prompt, while 57617 to 57619 get an
// empty one unless the caller maps them to the first.
constexpr Prompt kPrompts[] = {
    {ID_ANM_FILE_NEW, "Create a new animation"},
    {ID_ANM_FILE_OPEN, "Open an existing animation"},
    {ID_ANM_FILE_CLOSE, "Close the active animation"},
    {ID_ANM_FILE_SAVE, "Save the active animation"},
    {ID_ANM_FILE_SAVE_AS, "Save the active animation under a new name"},
    {ID_ANM_SAVE_FRAME, "Save the selected frame as a picture file"},
    {ID_ANM_WIZARD, "Make a new animation from picture files, step by step"},
    {ID_ANM_OPEN_SAMPLE, "Open one of the sample animations"},
    {ID_ANM_PREFERENCES, "Change the preferences of the program"},
    {ID_ANM_EXIT, "Quit the program; it asks to save changed animations"},
    {ID_ANM_UNDO, "Undo the last change"},
    {ID_ANM_REDO, "Redo the change undone last"},
    {ID_ANM_CUT, "Cut the selected frames and put them on the clipboard"},
    {ID_ANM_COPY, "Copy the selected frames to the clipboard"},
    {ID_ANM_PASTE, "Insert the frames or the picture on the clipboard"},
    {ID_ANM_DELETE, "Delete the selected frames"},
    {ID_ANM_DUPLICATE, "Insert a copy of the selected frames"},
    {ID_ANM_SELECT_ALL, "Select every frame"},
    {ID_ANM_REVERSE_SELECTION, "Select the frames not selected, and no others"},
    {ID_ANM_INVERT_ORDER, "Play the selected frames in the opposite order"},
    {ID_ANM_INSERT_IMAGE, "Insert frames from picture files"},
    {ID_ANM_TWAIN_ACQUIRE, "Insert a frame from a scanner or camera"},
    {ID_ANM_INSERT_COMMENTS, "Insert a comment frame"},
    {ID_ANM_ADD_EFFECT, "Insert a transition from the selected frame to the next"},
    {ID_ANM_FLIP_VERTICAL, "Turn the selected frames upside down"},
    {ID_ANM_FLIP_HORIZONTAL, "Mirror the selected frames from left to right"},
    {ID_ANM_ROTATE_LEFT, "Turn the selected frames 90 degrees to the left"},
    {ID_ANM_ROTATE_RIGHT, "Turn the selected frames 90 degrees to the right"},
    {ID_ANM_ROTATE_180, "Turn the selected frames half round"},
    {ID_ANM_MOVE_RESIZE, "Move or resize the frame with the mouse"},
    {ID_ANM_TOTAL_TIME, "Make the whole animation play faster or slower"},
    {ID_ANM_CHANGE_PROPERTIES, "Set properties of every selected frame together"},
    {ID_ZOOM_OUT_4, "Show the animation at a quarter of its size"},
    {ID_ZOOM_OUT_3, "Show the animation at a third of its size"},
    {ID_ZOOM_OUT_2, "Show the animation at half its size"},
    {ID_ZOOM_ACTUAL, "Show the animation at its actual size"},
    {ID_ZOOM_IN_2, "Show the animation at twice its size"},
    {ID_ZOOM_IN_3, "Show the animation at three times its size"},
    {ID_ZOOM_IN_4, "Show the animation at four times its size"},
    {ID_FRAME_BY_LIST, "List the frames with their properties"},
    {ID_FRAME_BY_THUMBNAIL, "Show the frames as small pictures"},
    {ID_THUMBNAIL_64, "Show small pictures of 64 pixels"},
    {ID_THUMBNAIL_80, "Show small pictures of 80 pixels"},
    {ID_THUMBNAIL_96, "Show small pictures of 96 pixels"},
    {ID_THUMBNAIL_128, "Show small pictures of 128 pixels"},
    {ID_ANM_SHOW_GRID, "Show or hide the grid over the animation"},
    {ID_ANM_SNAP_GRID, "Make moved frames stick to the grid"},
    {ID_ANM_SHOW_ACTIVE_ONLY, "Show only the current frame, without the frames before it"},
    {ID_ANM_STANDARD_TOOLBAR, "Show or hide the standard toolbar"},
    {ID_ANM_PROPERTIES_BAR, "Show or hide the properties bar"},
    {ID_ANM_PLAY_TOOLBAR, "Show or hide the play toolbar"},
    {ID_ANM_STATUS_BAR, "Show or hide the status bar"},
    {ID_ANM_PLAY_START, "Play the animation"},
    {ID_ANM_PLAY_STOP, "Stop playing"},
    {ID_ANM_PLAY_FIRST, "Show the first frame"},
    {ID_ANM_PLAY_PREVIOUS, "Show the frame before"},
    {ID_ANM_PLAY_NEXT, "Show the frame after"},
    {ID_ANM_PLAY_LAST, "Show the last frame"},
    {ID_ANM_WINDOW_CASCADE, "Arrange the animation windows so that they overlap"},
    {ID_ANM_WINDOW_TILE, "Arrange the animation windows side by side"},
    {ID_ANM_HELP_FINDER, "List the topics of the help"},
    {ID_ANM_ABOUT, "Show the program's name, version and copyright"},
    {ID_ANM_DRAG_STARTER, "Drag the animation's file to another program"},
    {ID_ANM_MRU_FILE1, "Open this animation"},
};

} // namespace

// The context "CMainFrame" is part of the translation key, so it has to stay the same as in the
// translation files. Without a matching translation Qt gives back the English text.
QString CommandPrompt(uint32_t id) {
    for (const Prompt& prompt : kPrompts)
        if (prompt.id == id) return QCoreApplication::translate("CMainFrame", prompt.text);
    // An id without a row, such as ID_ANM_PLAY_SLIDER, ends here with a null QString, for which
    // isEmpty() is true.
    return {};
}
