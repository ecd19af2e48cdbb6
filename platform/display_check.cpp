/*
 * Judges from the command line and three environment values whether a display can be expected,
 * without trying to connect to one. The chosen platform decides which display variable counts, and
 * an empty result means the program may go on.
 */
#include "platform/display_check.h"

#include <cstdlib>

namespace platform {

namespace {

// getenv gives null for an unset name, which a std::string must not be built from; unset and empty
// look alike to the callers.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// The program's name as messages on standard error begin with it: the command's last part.
std::string program_name(const std::string& command) {
    const size_t slash = command.rfind('/');
    return slash == std::string::npos ? command : command.substr(slash + 1);
}

} // namespace

std::string ChosenQtPlatform(const std::vector<std::string>& arguments,
                             const std::string& environment_platform) {
    // The last one counts, as in Qt's own scan; the program name is not an option.
    std::string chosen = environment_platform;
    // The bound leaves out an option at the end with no value and copes with an empty list.
    // Stepping over the value keeps it from being read as an option itself.
    for (size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-platform" || arguments[i] == "--platform") chosen = arguments[++i];
    return chosen;
}

std::string MissingDisplayMessage(const std::string& command, const std::string& qpa_platform,
                                  const std::string& x11_display,
                                  const std::string& wayland_display) {
    // Plugin options follow a colon: "xcb:name=value" is judged as "xcb", and a name without a
    // colon is kept whole.
    const std::string platform = qpa_platform.substr(0, qpa_platform.find(':'));
    bool found;
    if (platform.empty())
        found = !x11_display.empty() || !wayland_display.empty();
    else if (platform == "xcb")
        found = !x11_display.empty();
    else if (platform.rfind("wayland", 0) == 0)
        found = !wayland_display.empty();
    else
        found = true; // offscreen, vnc, eglfs...: the platform brings its own screen
    if (found) return {};
    return program_name(command) + ": no display found (" +
           std::string(platform.empty()
                           ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                           : "the Qt platform \"" + platform + "\" has no display to connect to") +
           ").\nStart it from a desktop session, or give it a virtual display:\n"
           "    xvfb-run -a " +
           command + "\n(Debian package xvfb), or connect with 'ssh -X' to forward your display.\n";
}

std::string MissingDisplayMessage(const std::vector<std::string>& arguments) {
    // front() on an empty vector is undefined, so an empty command stands in.
    return MissingDisplayMessage(arguments.empty() ? std::string() : arguments.front(),
                                 ChosenQtPlatform(arguments, environment("QT_QPA_PLATFORM")),
                                 environment("DISPLAY"), environment("WAYLAND_DISPLAY"));
}

} // namespace platform
