#pragma once
// What a program found of the data installed with it (gallery, samples, help pages). Each
// program checks its pieces at start: the missing ones are reported once, in a message that
// names where the program looked, and the option --check-installation prints every piece
// with what was found and ends the program, so that an installation can be checked from a
// shell or a script.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The command-line option that prints the check and ends the program.
inline constexpr const char* kCheckInstallationOption = "--check-installation";

/// One piece of installed data: what it is for, the folder or file the program looked at,
/// and what it found there (for a missing piece, what is missing).
struct InstalledPiece {
    std::string what;
    std::filesystem::path place;
    std::string found;
    bool present = false;
};

/// The help page of `context` in the program's manual (help_service.h): what F1 opens.
InstalledPiece CheckHelpPage(const std::string& what, uint32_t context);

/// Whether the command line (program name first) holds --check-installation.
bool AsksForInstallationCheck(const std::vector<std::string>& arguments);

/// One line per piece: "<what>: <found> (<place>)", a missing piece's line starting with
/// "MISSING".
std::string DescribeInstalledData(const std::vector<InstalledPiece>& pieces);

/// The start-up message of `program` ("the Composer") for its missing pieces, one line each;
/// empty when nothing is missing.
std::string MissingDataMessage(const std::string& program,
                               const std::vector<InstalledPiece>& pieces);

/// Whether every piece is present.
bool AllPresent(const std::vector<InstalledPiece>& pieces);

/// Before the application object exists: the check shows no window, so when the command
/// line asks for it Qt runs on the offscreen platform and no display is needed.
void PrepareInstallationCheck(const std::vector<std::string>& arguments);

/// At start, after the application object exists: with --check-installation in `arguments`,
/// prints the pieces to standard output and gives the program's exit status (0 when every
/// piece is present); otherwise shows the missing pieces of `program` once in a message box
/// and gives nothing, and the program goes on.
std::optional<int> ReportInstalledData(const std::vector<std::string>& arguments,
                                       const std::string& program,
                                       const std::vector<InstalledPiece>& pieces);

} // namespace platform
