#pragma once
// What "--help" prints: how a program is started, the file it opens and the options it
// takes, its own and the few of Qt's that choose where its windows go. It needs no display.

#include <string>
#include <vector>

namespace platform {

/// Whether the command line (program name first) asks for the usage: "--help" or "-h".
bool AsksForUsage(const std::vector<std::string>& arguments);

/// The usage of the program started as `command` (the command line's first word), which
/// opens `file_words` ("a document (*.mif) or a picture") given on the command line.
std::string UsageText(const std::string& command, const std::string& program_words,
                      const std::string& file_words);

} // namespace platform
