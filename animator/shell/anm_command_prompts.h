#pragma once
// The prompt of each command: the line that pane 0 of the status bar shows while the
// command's menu item or toolbar button is highlighted.

#include <QString>

#include <cstdint>

/// The command's prompt; empty for a command without one.
QString CommandPrompt(uint32_t id);
