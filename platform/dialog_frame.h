#pragma once
// Dialogs keep the size their layout gives them, as dialogs do on the desktops the programs
// come from. A window manager draws a resize handle along the bottom edge and a maximize
// button for every window whose size may change, whatever decorations the window asks for;
// a dialog whose least and greatest sizes agree gets a title bar with its close button only.
// File dialogs stay resizable: their lists are meant to be widened.

class QApplication;
class QDialog;

namespace platform {

/// Gives every dialog of the program its dialog frame when it is first shown.
void InstallDialogFrames(QApplication& application);

/// Fixes `dialog` to the size of its layout (which follows the layout when its content
/// changes) and drops its size grip. Dialogs that size themselves (a layout with its own
/// constraint, or none) and file dialogs keep their size rules. Qt gives a dialog's window
/// the title, system menu and close hints only.
void UseDialogFrame(QDialog& dialog);

} // namespace platform
