#pragma once
// Whether the program can open its windows, decided before Qt is started: Qt ends the
// process with an obscure message when its platform finds no display.

#include <string>

/// Empty when a display is there for the chosen Qt platform (`qpa_platform`, the value of
/// QT_QPA_PLATFORM or empty) given the X11 and Wayland display names; otherwise the
/// message that says how to get one.
std::string MissingDisplayMessage(const std::string& qpa_platform, const std::string& x11_display,
                                  const std::string& wayland_display);
