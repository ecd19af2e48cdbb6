// The Animator program: starts the application object on a Qt application and runs the
// event loop until the main window closes.
#include <QApplication>
#include <QIcon>

#include <string>
#include <vector>

#include "animator/shell/anm_app.h"
#include "animator/shell/anm_installed_data.h"
#include "core/parallel/quiet_wait.h"
#include "platform/dialog_frame.h"
#include "platform/help_key.h"
#include "platform/help_service.h"
#include "platform/installed_data.h"
#include "platform/settings_store.h"

int main(int argc, char** argv) {
    // Idle library threads sleep rather than spin, unless the user chose otherwise.
    dChooseQuietThreadWait(argv);
    const std::vector<std::string> arguments(argv, argv + argc);
    platform::PrepareInstallationCheck(arguments);
    QApplication app(argc, argv);
    // The desktop matches the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName("tramlight4-animator");
    QApplication::setWindowIcon(QIcon::fromTheme(
        "tramlight4-animator",
        QIcon(QString::fromStdString(GetTopFolder() +
                                     "/share/icons/hicolor/48x48/apps/tramlight4-animator.png"))));
    // The program's own manual, and F1 in its dialogs.
    platform::HelpService::instance().UseBook("animator");
    platform::InstallHelpKey(app);
    platform::InstallDialogFrames(app);
    if (const auto status =
            platform::ReportInstalledData(arguments, "the Animator", CheckAnimatorData()))
        return *status;
    CAnmApp animator;
    if (!animator.InitInstance(QApplication::arguments())) return 1;
    const int result = QApplication::exec();
    animator.ExitInstance();
    return result;
}
