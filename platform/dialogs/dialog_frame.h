#pragma once
// Dialogs keep the size their layout gives them, as dialogs do on the desktops the programs
// come from. A window manager draws a resize handle along the bottom edge and a maximize
// button for every window whose size may change, whatever decorations the window asks for;
// a dialog whose least and greatest sizes agree gets a title bar with its close button only.
// File dialogs stay resizable: their lists are meant to be widened, and they open wide
// enough for their columns. A message box is made
// wide enough for the window manager to show its whole title beside the title bar's buttons:
// Qt leaves it room for a few more characters only, so a short message cut the title down.
// A message box shows its text as plain text: Qt would take a text that looks like markup for
// markup, and a message that names a file would then show what its path's folders say.

class QApplication;
class QDialog;
class QFileDialog;
class QMessageBox;
class QObject;
class QString;

namespace platform {

/// Gives every dialog of the program its dialog frame when it is first shown, and every
/// message box its plain text (UsePlainMessageText), Qt's own boxes too. The filter that does
/// it, which `application` owns: deleting it ends it.
QObject* InstallDialogFrames(QApplication& application);

/// The least size a file dialog opens at, within its screen: room for the name, size, kind
/// and date columns of its list beside its side bar.
inline constexpr int kFileDialogWidth = 840;
inline constexpr int kFileDialogHeight = 480;

/// Fixes `dialog` to the size of its layout (which follows the layout when its content
/// changes) and drops its size grip. Dialogs that size themselves (a layout with its own
/// constraint, or none) and file dialogs keep their size rules. Qt gives a dialog's window
/// the title, system menu and close hints only.
void UseDialogFrame(QDialog& dialog);

/// Grows a file dialog to kFileDialogWidth x kFileDialogHeight at least, within its screen;
/// done once, as the dialog is first shown.
void WidenFileDialog(QFileDialog& dialog);

/// The least width of a message box whose title is `title`: the title in the bold face
/// window managers draw titles with, and room for the icon and buttons of the title bar.
int MessageBoxWidthForTitle(const QString& title);

/// Gives a message box the least width `MessageBoxWidthForTitle` of its title (within the
/// screen) through its row of buttons, so that the box's own layout, which fixes its size as
/// it is shown and whenever its text changes, makes it that wide at least.
void FitMessageBoxTitle(QMessageBox& box);

/// Makes a message box that left its text's format to Qt (Qt::AutoText) show its texts as
/// plain text (UsePlainText); a box that chose rich text for a text of its own keeps it.
void UsePlainMessageText(QMessageBox& box);

} // namespace platform
