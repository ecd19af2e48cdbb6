#pragma once
// F1 in any window of the program: a window that names its help context (a sheet or a
// wizard, whose context follows the page shown) opens that page; a dialog or a floating bar
// answers with its own Help button, so that the key and the button always open the same
// page; a window with neither opens the manual's contents. Main windows keep their own F1
// (the page of the program's main window), and a shortcut a window sets for F1 comes first.

#include <cstdint>
#include <functional>

class QApplication;
class QWidget;

namespace platform {

/// Watches the application's key presses for F1.
void InstallHelpKey(QApplication& application);

/// Gives `window` its own help context for F1, asked at each press.
void SetHelpContext(QWidget* window, std::function<uint32_t()> context);

/// What F1 does in `window`: opens the page of its help context, else clicks its visible,
/// enabled Help button (of a button box's help role, or a push button named "Help"), else
/// opens the contents. False for main windows, which answer F1 themselves.
bool AnswerHelpKey(QWidget* window);

} // namespace platform
