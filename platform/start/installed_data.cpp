/*
 * Turns a list of InstalledPiece records into either a printed report with an exit status or a
 * single warning box. PrepareInstallationCheck has to run before the application object, because
 * Qt reads its platform variable while that is made; ReportInstalledData has to run after it,
 * because the message box needs it. Both decide by the same test of the command line.
 */
#include "platform/start/installed_data.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/help/help_service.h"
#include "platform/save/shown_text.h"

namespace platform {
namespace {

std::string line_of(const InstalledPiece& piece) {
    return piece.what + ": " + piece.found + " (" + ShownPathText(piece.place) + ")";
}

} // namespace

InstalledPiece CheckHelpPage(const std::string& what, uint32_t context) {
    const HelpService& help = HelpService::instance();
    const std::filesystem::path page = help.page(context);
    // An empty path means that no page was found. The missing piece then names the file pattern
    // looked for: context 0x1a gives "no page 1a-*.md".
    if (!page.empty()) return {what, help.folder(), "page " + page.filename().string(), true};
    // A 32-bit number takes at most eight hex digits and the closing NUL.
    char id[16];
    std::snprintf(id, sizeof id, "%x", unsigned(context));
    return {what, help.folder(), std::string("no page ") + id + "-*.md", false};
}

bool AsksForInstallationCheck(const std::vector<std::string>& arguments) {
    // Starts behind the program name; min keeps the start within an empty list.
    return std::find(arguments.begin() + std::min<size_t>(1, arguments.size()), arguments.end(),
                     kCheckInstallationOption) != arguments.end();
}

std::string DescribeInstalledData(const std::vector<InstalledPiece>& pieces) {
    std::string text;
    for (const InstalledPiece& piece : pieces)
        text += (piece.present ? "" : "MISSING ") + line_of(piece) + "\n";
    return text;
}

std::string MissingDataMessage(const std::string& program,
                               const std::vector<InstalledPiece>& pieces) {
    std::string lines;
    for (const InstalledPiece& piece : pieces)
        if (!piece.present) lines += "\n- " + line_of(piece);
    // The empty result is the signal to ReportInstalledData that no box is needed.
    if (lines.empty()) return {};
    return "Some data installed with " + program +
           " is missing, so what shows it stays empty:" + lines +
           "\nInstalling the suite again puts it back.";
}

bool AllPresent(const std::vector<InstalledPiece>& pieces) {
    // An empty list counts as complete, so a program without pieces ends the check with status 0.
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const InstalledPiece& piece) { return piece.present; });
}

void PrepareInstallationCheck(const std::vector<std::string>& arguments) {
    // The final 1 replaces a value the user has already set.
    if (AsksForInstallationCheck(arguments)) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::optional<int> ReportInstalledData(const std::vector<std::string>& arguments,
                                       const std::string& program,
                                       const std::vector<InstalledPiece>& pieces) {
    if (AsksForInstallationCheck(arguments)) {
        std::fputs(DescribeInstalledData(pieces).c_str(), stdout);
        return AllPresent(pieces) ? 0 : 1;
    }
    // Reached only without the option, so a check run from a script never waits on a message box.
    if (const std::string missing = MissingDataMessage(program, pieces); !missing.empty())
        QMessageBox::warning(nullptr, QGuiApplication::applicationDisplayName(),
                             QString::fromStdString(missing));
    return std::nullopt;
}

} // namespace platform
