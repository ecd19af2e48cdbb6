/*
 * Maps a help request to an HTML file below the help folder and opens it with the desktop's
 * handler. The path is computed from the context id alone, without looking at the disk; WinHelp
 * and FailureText each test whether the file exists. Both get the path from target.
 */
#include "platform/help_service.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstdio>

#include "platform/registry.h"

namespace platform {

HelpService& HelpService::instance() {
    static HelpService service;
    return service;
}

HelpService::HelpService()
    : folder_(std::filesystem::path(InstallPrefix()) / "help"),
      opener_([](const std::filesystem::path& page) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
      }) {}

std::filesystem::path HelpService::page(uint32_t context) const {
    // The longest name, eight digits with ".html" and the closing zero, takes 14 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "%x.html", unsigned(context));
    return folder() / name;
}

std::filesystem::path HelpService::target(uint32_t data, uint32_t command) const {
    if (command == HELP_CONTEXT) return page(data);
    if (command == HELP_FINDER) return folder() / "index.html";
    return {};
}

bool HelpService::WinHelp(uint32_t data, uint32_t command) {
    // Stored first, so that a request that opens nothing is remembered too.
    last_ = {command, data};
    const std::filesystem::path shown = target(data, command);
    std::error_code ec;
    // The tests run from left to right, so the opener is called only for an existing file.
    return !shown.empty() && std::filesystem::is_regular_file(shown, ec) && opener_(shown);
}

std::string HelpService::FailureText(uint32_t data, uint32_t command) const {
    const std::filesystem::path shown = target(data, command);
    std::error_code ec;
    // An existing file means that the opener failed, not the installation.
    if (std::filesystem::is_regular_file(shown, ec))
        return "The help page " + shown.string() +
               " could not be shown: no program to show it was found.";
    return "No help is installed: " + shown.string() + " is missing.";
}

} // namespace platform
