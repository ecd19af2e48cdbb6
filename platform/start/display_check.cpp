/*
 * Swaps Qt's message handler for one that stores messages in a single static state, then either
 * replays them or ends the process. BeginDisplayCheck must run before the application object is
 * made and EndDisplayCheck after it. Between the two, a fatal message makes hold_message pick Qt's
 * reasons out of the stored warnings, build the text with DisplayFailureMessage and exit. The
 * functions that build the text work from their parameters alone; only hold_message reads the
 * environment.
 */
#include "platform/start/display_check.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

// An unset variable reads as empty, so it looks the same as one set to nothing; the wording below
// takes both as "not set".
std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// The program's name as messages on standard error begin with it: the command's last part.
std::string program_name(const std::string& command) {
    const size_t slash = command.rfind('/');
    return slash == std::string::npos ? command : command.substr(slash + 1);
}

/// The value of the last `option` (or its "--" form) on the command line; the program name
/// is not an option. As in Qt's own scan, the last one counts.
std::optional<std::string> option_value(const std::vector<std::string>& arguments,
                                        const std::string& option) {
    // The bound i + 1 keeps an option that is the last word, with no value after it, from
    // counting. Taking the value moves i past it, so a value that looks like an option is not read
    // as one. With "-platform xcb -platform wayland" the result is "wayland".
    std::optional<std::string> value;
    for (size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == option || arguments[i] == "-" + option) value = arguments[++i];
    return value;
}

// Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
// Callers drop what they don't want.
std::vector<std::string> split_list(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

/// The platforms Qt tries in turn, without their options ("xcb:nograb" is "xcb"); an empty
/// choice is Qt's default, the X display.
std::vector<std::string> tried_platforms(const std::string& choice) {
    // "wayland;xcb:nograb" gives "wayland" and "xcb". Entries with no name are skipped, so the
    // result is empty for a choice such as ";" as well as for an empty one.
    std::vector<std::string> names;
    for (const std::string& entry : split_list(choice, ';'))
        if (std::string name = entry.substr(0, entry.find(':')); !name.empty())
            names.push_back(std::move(name));
    return names;
}

bool is_wayland(const std::string& platform) {
    return platform.rfind("wayland", 0) == 0; // wayland, wayland-egl, wayland-brcm...
}

// The words are a noun phrase that follows "cannot open its windows on" when named is true, and a
// complete remark for the parentheses when it is false.
struct TriedDisplay {
    std::string words;
    bool named; ///< false when the variable that would name the display is not set
};

TriedDisplay tried_display(const std::string& platform, const std::string& x11,
                           const std::string& wayland) {
    if (platform == "xcb")
        return x11.empty() ? TriedDisplay{"DISPLAY is not set", false}
                           : TriedDisplay{"the X display \"" + x11 + "\"", true};
    if (is_wayland(platform))
        return wayland.empty() ? TriedDisplay{"WAYLAND_DISPLAY is not set", false}
                               : TriedDisplay{"the Wayland display \"" + wayland + "\"", true};
    return {"the Qt platform \"" + platform + "\"", true};
}

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : between) + part;
    return text;
}

/// What was tried, as the message's first line says it.
std::string tried_words(const std::string& platform_choice, const std::string& x11,
                        const std::string& wayland, const std::vector<std::string>& reasons) {
    // With the choice "wayland;xcb", DISPLAY ":0" and no WAYLAND_DISPLAY, the X display goes to
    // named and the Wayland remark to unset. The line then reads: cannot open its windows on the X
    // display ":0" (WAYLAND_DISPLAY is not set), followed by Qt's reasons.
    std::vector<std::string> platforms = tried_platforms(platform_choice);
    if (platforms.empty()) {
        if (x11.empty() && wayland.empty())
            return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        // With no platform chosen but one of the variables set, only the X display is described.
        // If just WAYLAND_DISPLAY is set, the message therefore says that DISPLAY is not set.
        platforms = {"xcb"};
    }
    std::vector<std::string> named, unset;
    for (const std::string& platform : platforms) {
        const TriedDisplay tried = tried_display(platform, x11, wayland);
        (tried.named ? named : unset).push_back(tried.words);
    }
    // Without a named display Qt's reasons are left out, since the unset variables already explain
    // the failure.
    if (named.empty()) return "no display found (" + joined(unset, ", ") + ")";
    std::string words = "cannot open its windows on " + joined(named, " or ");
    if (!unset.empty()) words += " (" + joined(unset, ", ") + ")";
    return words + ": " +
           (reasons.empty() ? std::string("Qt could not start its platform")
                            : joined(reasons, "; "));
}

/// `word` as a shell reads it back unchanged.
std::string shell_word(const std::string& word) {
    // Only words made up entirely of these characters go unquoted. An empty word must be quoted,
    // or it would vanish from the command line.
    const bool plain =
        !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789_./:=@%+,-") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

/// The command that starts the program again on a virtual X display: the user's arguments
/// without their choice of platform and display, which the virtual display replaces.
std::string virtual_display_command(const std::vector<std::string>& arguments,
                                    const std::string& environment_platform) {
    // Only the environment's platform matters here, because a "-platform" on the command line is
    // dropped below. If the environment's list lacks xcb, as "wayland" does, the command must set
    // it, or Qt would not use the virtual X display.
    const std::vector<std::string> platforms = tried_platforms(environment_platform);
    bool xcb_tried = platforms.empty();
    for (const std::string& platform : platforms)
        xcb_tried = xcb_tried || platform == "xcb";
    std::string command = xcb_tried ? "" : "QT_QPA_PLATFORM=xcb ";
    command += "xvfb-run -a";
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const bool choice = word == "-platform" || word == "--platform" || word == "-display" ||
                            word == "--display";
        // Skips the option together with its value. The first word is the command and always
        // stays; an option without a value stays too.
        if (i > 0 && choice && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        command += ' ';
        command += shell_word(word);
    }
    return command;
}

/// What the check holds while Qt starts.
struct HeldMessage {
    QtMsgType type;
    // Copies, because Qt's message context holds only pointers, which need not stay valid until
    // the replay.
    std::string category, file, function;
    int line;
    QString text;
};

struct DisplayCheckState {
    std::vector<std::string> arguments;
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
};

// A Qt message handler is a plain function without a user argument, so what it needs has to be
// reachable from a static object.
DisplayCheckState& check_state() {
    static DisplayCheckState state;
    return state;
}

/// Qt's own words for why its platform did not start: the platform plugins' warnings.
std::vector<std::string> platform_reasons(const std::vector<HeldMessage>& held) {
    // The category is matched by prefix, so "qt.qpa.xcb" counts as well as "qt.qpa.plugin". Debug
    // and info messages are passed over.
    std::vector<std::string> reasons;
    for (const HeldMessage& message : held)
        if (message.category.rfind("qt.qpa", 0) == 0 &&
            (message.type == QtWarningMsg || message.type == QtCriticalMsg))
            reasons.push_back(message.text.trimmed().toStdString());
    return reasons;
}

void hold_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DisplayCheckState& state = check_state();
    if (type != QtFatalMsg) {
        // The context's pointers may be null, and a std::string must not be built from a null
        // pointer.
        state.held.push_back({type, context.category ? context.category : "",
                              context.file ? context.file : "",
                              context.function ? context.function : "", context.line, text});
        return;
    }
    // Qt would abort after this message: no platform could be started.
    const std::string message =
        DisplayFailureMessage(state.arguments,
                              {environment_value("QT_QPA_PLATFORM"), environment_value("DISPLAY"),
                               environment_value("WAYLAND_DISPLAY")},
                              platform_reasons(state.held));
    std::fputs(message.c_str(), stderr);
    // _Exit runs no destructors or exit handlers and need not flush streams, so the text is
    // flushed first.
    std::fflush(stderr);
    std::_Exit(2);
}

} // namespace

std::string ChosenQtPlatform(const std::vector<std::string>& arguments,
                             const std::string& environment_platform) {
    // A value given on the command line wins even when it is empty; the environment counts only
    // when the option is absent.
    return option_value(arguments, "-platform").value_or(environment_platform);
}

std::string ChosenX11Display(const std::vector<std::string>& arguments,
                             const std::string& environment_display) {
    return option_value(arguments, "-display").value_or(environment_display);
}

std::string DisplayFailureMessage(const std::vector<std::string>& arguments,
                                  const DisplayEnvironment& environment,
                                  const std::vector<std::string>& reasons) {
    const std::string command = arguments.empty() ? std::string() : arguments.front();
    // The failure is described with the platform Qt really used, command line first, whereas the
    // suggested command gets the environment's value, which is what will still apply when it is
    // run.
    return program_name(command) + ": " +
           tried_words(ChosenQtPlatform(arguments, environment.qpa_platform),
                       ChosenX11Display(arguments, environment.x11_display),
                       environment.wayland_display, reasons) +
           ".\nStart it from a desktop session, or give it a virtual display:\n    " +
           virtual_display_command(arguments, environment.qpa_platform) +
           "\n(Debian package xvfb), or connect with 'ssh -X' to forward your display.\n";
}

void BeginDisplayCheck(const std::vector<std::string>& arguments) {
    DisplayCheckState& state = check_state();
    state.arguments = arguments;
    state.held.clear();
    state.previous = qInstallMessageHandler(hold_message);
}

void EndDisplayCheck() {
    DisplayCheckState& state = check_state();
    // The earlier handler must be back before the loop: otherwise each replayed message would
    // return to hold_message and be appended to the very list being walked.
    qInstallMessageHandler(state.previous);
    for (const HeldMessage& message : state.held) {
        // The context points into the held strings, so the list may be cleared only after the
        // loop.
        const QMessageLogContext context(message.file.c_str(), message.line,
                                         message.function.c_str(), message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
    state.held.clear();
}

} // namespace platform
