#pragma once
// Whether the program can open its windows, decided before Qt is started: Qt ends the
// process with an obscure message when its platform finds no display.

#include <string>
#include <vector>

/// The Qt platform the program will run on: the value given with "-platform" (or
/// "--platform") on the command line, which Qt lets override the environment, else
/// `environment_platform` (the value of QT_QPA_PLATFORM).
std::string ChosenQtPlatform(const std::vector<std::string>& arguments,
                             const std::string& environment_platform);

/// Empty when a display is there for the chosen Qt platform (`qpa_platform`, as
/// `ChosenQtPlatform` gives it, or empty) given the X11 and Wayland display names; otherwise the
/// message that says how to get one.
std::string MissingDisplayMessage(const std::string& qpa_platform, const std::string& x11_display,
                                  const std::string& wayland_display);
