#pragma once
// What the shell hands the dialogs: the Preferences command, and the save wizard that the
// document's Save Wizard command runs through its hook.

#include <functional>

class QWidget;
class dDirectImage;
namespace platform {
class CCmdTarget;
class MessageTarget;
} // namespace platform

/// Where the preferences sheet tells of canvas and grid changes: the main window and the
/// active view (either may be null).
struct ComposerDialogHosts {
    QWidget* parent = nullptr;
    platform::MessageTarget* main_window = nullptr;
    std::function<platform::MessageTarget*()> active_view;
};

/// Runs the save wizard on the two export images (either may be null; the wizard frees
/// them).
void RunSaveWizard(QWidget* parent, dDirectImage* canvas, dDirectImage* objects);

/// Handles the Preferences command on `target`.
void InstallComposerDialogs(platform::CCmdTarget& target, ComposerDialogHosts hosts);
