/*
 * Recognizes a request for help and builds the usage text from the command and the program's own
 * words; it needs no Qt object, so it can be answered before Qt starts.
 */
#include "platform/start/program_usage.h"

#include <algorithm>

#include "platform/start/installed_data.h"

namespace platform {

bool AsksForUsage(const std::vector<std::string>& arguments) {
    // The program name is skipped, and an empty list is searched from its own beginning.
    return std::any_of(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                       [](const std::string& word) { return word == "--help" || word == "-h"; });
}

std::string UsageText(const std::string& command, const std::string& program_words,
                      const std::string& file_words) {
    const size_t slash = command.rfind('/');
    const std::string name = slash == std::string::npos ? command : command.substr(slash + 1);
    // The option's name comes from the constant that the check itself compares with. Its 20
    // characters and the two spaces on either side fill the 24 columns before the descriptions.
    return "Usage: " + name + " [options] [file]\n" + "Starts " + program_words +
           " and opens the file given: " + file_words + ".\n\nOptions:\n" +
           "  -h, --help            print this text and end\n" + "  " + kCheckInstallationOption +
           "  print what the program found of its installed data (gallery,\n"
           "                        samples, manual) and end; no display needed\n"
           "  -display NAME         open the windows on the X display NAME (else DISPLAY)\n"
           "  -platform NAME        run on the Qt platform NAME: xcb, wayland, offscreen...\n"
           "                        (else QT_QPA_PLATFORM)\n"
           "Qt's other options (-style, -geometry, -reverse...) are taken as well.\n";
}

} // namespace platform
