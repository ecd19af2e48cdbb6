#pragma once
// Whether a program can open its windows, decided before Qt is started: without a display
// Qt's platform plugin ends the process with an obscure message and an abort.

#include <string>
#include <vector>

namespace platform {

/// The Qt platform the program will run on: the value given with "-platform" (or
/// "--platform") on the command line, which Qt lets override the environment, else
/// `environment_platform` (the value of QT_QPA_PLATFORM).
std::string ChosenQtPlatform(const std::vector<std::string>& arguments,
                             const std::string& environment_platform);

/// Empty when a display is there for the chosen Qt platform (`qpa_platform`, as
/// `ChosenQtPlatform` gives it, or empty) given the X11 and Wayland display names; otherwise
/// the message that says so and how to get one, for the program started as `command` (the
/// command line's first word).
std::string MissingDisplayMessage(const std::string& command, const std::string& qpa_platform,
                                  const std::string& x11_display,
                                  const std::string& wayland_display);

/// The same for this process: its command line and its environment.
std::string MissingDisplayMessage(const std::vector<std::string>& arguments);

} // namespace platform
