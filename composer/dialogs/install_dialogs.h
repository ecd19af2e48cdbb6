#pragma once
// Connects the frame's File > Export (Save Wizard) and Preferences commands to the dialogs.

#include <functional>

class CComposerDoc;
class QWidget;
namespace platform {
class CCmdTarget;
class MessageTarget;
} // namespace platform

/// Where the dialogs find what they work on: the open document (may be null) and the
/// window that the preferences sheet tells of canvas and grid changes (may be null).
struct ComposerDialogHosts {
    QWidget* parent = nullptr;
    platform::MessageTarget* main_window = nullptr;
    std::function<const CComposerDoc*()> document;
    std::function<platform::MessageTarget*()> active_view;
};

/// Handles the Save Wizard and Preferences commands on `target`. The Save Wizard command is
/// enabled while there is a document.
void InstallComposerDialogs(platform::CCmdTarget& target, ComposerDialogHosts hosts);
