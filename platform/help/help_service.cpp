/*
 * Turns a help request into a page file and hands that file to the opener. WinHelp and FailureText
 * both resolve a request through target, so the message agrees with the lookup as long as the
 * folder is unchanged. The folder is scanned at each request, which means UseBook or set_folder
 * takes effect at once.
 */
#include "platform/help/help_service.h"

#include <QApplication>

#include <cstdio>

#include "platform/files/install_prefix.h"
#include "platform/help/help_window.h"
#include "platform/save/shown_text.h"

namespace platform {

std::filesystem::path FindHelpPage(const std::filesystem::path& folder, uint32_t context) {
    // Eight hexadecimal digits and the closing zero are the longest case, so 16 bytes suffice.
    char id[16];
    std::snprintf(id, sizeof id, "%x", unsigned(context));
    const std::string exact = std::string(id) + ".md";
    // The dash ends the id: context 0x2008 does not match "2008d-new-canvas.md".
    const std::string prefix = std::string(id) + "-";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool named = name == exact || (name.starts_with(prefix) && name.ends_with(".md"));
        // When several files match, the first in directory order wins, and that order is
        // unspecified. An error from this test does not end the scan, since the increment resets
        // ec.
        if (named && it->is_regular_file(ec)) return it->path();
    }
    return {};
}

HelpService& HelpService::instance() {
    static HelpService service;
    return service;
}

HelpService::HelpService()
    : folder_(std::filesystem::path(InstallPrefix()) / "help"),
      opener_([](const std::filesystem::path& page) {
          // The help window needs the widgets' application; a program without one shows
          // nothing.
          if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
          HelpWindow::Shared().ShowPage(page);
          return true;
      }) {}

void HelpService::UseBook(const std::string& book) {
    folder_ = std::filesystem::path(InstallPrefix()) / "help" / book;
}

std::filesystem::path HelpService::target(uint32_t data, uint32_t command) const {
    std::error_code ec;
    if (command == HELP_CONTEXT) return page(data);
    // FindHelpPage returns only existing files, but contents() merely builds a path, so it is
    // checked here.
    if (command == HELP_FINDER && std::filesystem::is_regular_file(contents(), ec))
        return contents();
    return {};
}

bool HelpService::WinHelp(uint32_t data, uint32_t command) {
    // Stored before the lookup, so that a request without a page is remembered too.
    last_ = {command, data};
    const std::filesystem::path shown = target(data, command);
    return !shown.empty() && opener_(shown);
}

// Looks the page up again instead of using a stored result, so the caller must pass the same data
// and command as to WinHelp.
std::string HelpService::FailureText(uint32_t data, uint32_t command) const {
    const std::filesystem::path shown = target(data, command);
    if (!shown.empty()) return "The help page " + ShownPathText(shown) + " could not be shown.";
    if (command == HELP_FINDER)
        return "No help is installed: " + ShownPathText(contents()) + " is missing.";
    char id[16];
    std::snprintf(id, sizeof id, "%x", unsigned(data));
    return "No help is installed for this window: " + ShownPathText(folder()) + " holds no page " +
           id + "-*.md.";
}

} // namespace platform
