#pragma once
// The dialogs the canvas's Tool commands run on the selected picture, and the windows the
// effect operations report to (the active view, the progress target, the message box).

#include <cstdint>
#include <functional>

#include "platform/message_bus.h"

class CMainFrame;

/// The modal dialog of a canvas tool mode over the main window: Color Tone, Brightness/
/// Contrast and Button Effect. Empty for a mode without a dialog (the drop shadow's is not
/// there yet).
std::function<void(platform::MessageTarget& view)> ToolDialogOfMode(CMainFrame& frame,
                                                                    int32_t mode);

/// Gives the effect operations the active view, the frame's progress target for Escape
/// and the frame's message box.
void InstallEffectHost(CMainFrame& frame, std::function<platform::MessageTarget*()> active_view);
