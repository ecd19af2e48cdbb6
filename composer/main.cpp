// The Composer program: starts the application object on a Qt application and runs the
// event loop until the main window closes.
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "composer/shell/composer_app.h"
#include "composer/shell/display_check.h"
#include "composer/shell/installed_data_check.h"
#include "core/parallel/quiet_wait.h"
#include "platform/dialog_frame.h"
#include "platform/help_key.h"
#include "platform/help_service.h"
#include "platform/installed_data.h"
#include "platform/settings_store.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    // Idle library threads sleep rather than spin, unless the user chose otherwise.
    dChooseQuietThreadWait(argv);
    const std::vector<std::string> arguments(argv, argv + argc);
    platform::PrepareInstallationCheck(arguments);
    const std::string missing =
        MissingDisplayMessage(ChosenQtPlatform(arguments, environment("QT_QPA_PLATFORM")),
                              environment("DISPLAY"), environment("WAYLAND_DISPLAY"));
    if (!missing.empty()) {
        std::fputs(missing.c_str(), stderr);
        return 2;
    }
    QApplication app(argc, argv);
    // The desktop matches the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName("tramlight4-composer");
    QApplication::setWindowIcon(QIcon::fromTheme(
        "tramlight4-composer",
        QIcon(QString::fromStdString(GetTopFolder() +
                                     "/share/icons/hicolor/48x48/apps/tramlight4-composer.png"))));
    // The program's own manual, and F1 in its dialogs.
    platform::HelpService::instance().UseBook("composer");
    platform::InstallHelpKey(app);
    platform::InstallDialogFrames(app);
    if (const auto status =
            platform::ReportInstalledData(arguments, "the Composer", CheckComposerData()))
        return *status;
    CComposerApp composer;
    if (!composer.InitInstance(QApplication::arguments())) return 1;
    const int result = QApplication::exec();
    composer.ExitInstance();
    return result;
}
