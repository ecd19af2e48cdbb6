#pragma once
// The application's main window as a message target: long operations deep inside the
// programs report their progress to it without knowing the window class.

#include "platform/messages/message_bus.h"

namespace platform {

/// Makes `window` the main window (null when it goes away).
void SetMainWindow(MessageTarget* window);
/// The main window, or null before one exists; messages sent to null are answered with 0.
MessageTarget* GetMainWindow();

} // namespace platform
