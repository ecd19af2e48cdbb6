#pragma once
// F1 in any window of the program: a dialog or a floating bar answers with its own Help
// button, so that the key and the button always open the same page; a window without one
// opens the page it names (a sheet names its active page's) or else the manual's contents. Main
// windows keep their own F1 (the page of the program's main window), and a shortcut a window sets
// for F1 comes first.

#include <cstdint>

class QApplication;
class QWidget;

namespace platform {

/// A window without a Help button that has pages of its own in the manual (a sheet, a
/// wizard, a bar), or the one widget such a window holds.
class HelpContextWindow {
  public:
    virtual ~HelpContextWindow() = default;
    /// The help context of what the window shows now.
    virtual uint32_t HelpContext() const = 0;
};

/// Watches the application's key presses for F1.
void InstallHelpKey(QApplication& application);

/// What F1 does in `window`: clicks its visible, enabled Help button (of a button box's
/// help role, or a push button named "Help"), opens the page the window (or a widget it
/// holds directly) names as a HelpContextWindow, or opens the contents. False for main
/// windows, which answer F1 themselves.
bool AnswerHelpKey(QWidget* window);

} // namespace platform
