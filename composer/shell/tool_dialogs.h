#pragma once
// The dialogs the canvas's Tool commands run on the selected picture.

#include <cstdint>
#include <functional>

#include "platform/messages/message_bus.h"

class CMainFrame;

/// The modal dialog of a canvas tool mode over the main window: Color Tone, Brightness/
/// Contrast, Shadow and Button Effect. Empty for a mode without a dialog.
std::function<void(platform::MessageTarget& view)> ToolDialogOfMode(CMainFrame& frame,
                                                                    int32_t mode);
