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
    char name[16];
    std::snprintf(name, sizeof name, "%x.html", unsigned(context));
    return folder() / name;
}

bool HelpService::WinHelp(uint32_t data, uint32_t command) {
    last_ = {command, data};
    std::filesystem::path target;
    if (command == HELP_CONTEXT)
        target = page(data);
    else if (command == HELP_FINDER)
        target = folder() / "index.html";
    else
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(target, ec) && opener_(target);
}

} // namespace platform
