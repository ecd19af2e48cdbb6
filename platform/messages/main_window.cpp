/*
 * Keeps one process-wide pointer to the main window, without owning it.
 */
#include "platform/messages/main_window.h"

namespace platform {

namespace {
MessageTarget* g_main_window = nullptr;
}

void SetMainWindow(MessageTarget* window) {
    g_main_window = window;
}

MessageTarget* GetMainWindow() {
    return g_main_window;
}

} // namespace platform
