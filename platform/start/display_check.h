#pragma once
// Whether a program can open its windows, as Qt itself finds out: Qt tries the platform and
// the display it was given (the command line's "-platform" and "-display", else
// QT_QPA_PLATFORM and DISPLAY, a list of platforms one after another), and when none starts
// it would end the process with an obscure message and an abort. The check holds Qt's
// messages back while the application object is made, and in place of the abort says what
// was tried, why it failed and how to get a display, and ends with status 2.

#include <string>
#include <vector>

namespace platform {

/// The environment's say in where the windows go.
struct DisplayEnvironment {
    /// QT_QPA_PLATFORM: a platform or a list of them ("wayland;xcb"), each with its options
    /// after a colon ("xcb:nograb").
    std::string qpa_platform;
    /// DISPLAY, the X display.
    std::string x11_display;
    /// WAYLAND_DISPLAY.
    std::string wayland_display;
};

/// The Qt platform the program will run on: the value given with "-platform" (or
/// "--platform") on the command line, which Qt lets override the environment, else
/// `environment_platform` (the value of QT_QPA_PLATFORM).
std::string ChosenQtPlatform(const std::vector<std::string>& arguments,
                             const std::string& environment_platform);

/// The X display the program will open its windows on: the value given with "-display" on
/// the command line, else `environment_display` (the value of DISPLAY).
std::string ChosenX11Display(const std::vector<std::string>& arguments,
                             const std::string& environment_display);

/// What a program started with `arguments` (the command first) is told when Qt could not
/// start its platform: the displays it tried and Qt's reasons (`reasons`, Qt's own words),
/// then how to start it with a virtual display, the user's arguments kept.
std::string DisplayFailureMessage(const std::vector<std::string>& arguments,
                                  const DisplayEnvironment& environment,
                                  const std::vector<std::string>& reasons);

/// From here until `EndDisplayCheck`, Qt's messages are held back; should Qt fail to start
/// its platform, the process prints `DisplayFailureMessage` for `arguments` and this
/// process's environment to standard error and ends with status 2.
void BeginDisplayCheck(const std::vector<std::string>& arguments);

/// Qt's platform runs: the messages held back go out as Qt would have written them.
void EndDisplayCheck();

} // namespace platform
