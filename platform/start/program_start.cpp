#include "platform/start/program_start.h"

#include <QIcon>

#include <cstdio>

#include "core/parallel/quiet_wait.h"
#include "platform/dialogs/dialog_frame.h"
#include "platform/help/help_key.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings_store.h"
#include "platform/start/display_check.h"
#include "platform/start/program_usage.h"

namespace platform {

int RunProgram(int argc, char** argv, const ProgramStart& start) {
    const std::vector<std::string> arguments(argv, argv + argc);
    if (AsksForUsage(arguments)) {
        std::fputs(UsageText(arguments.front(), start.program_words, start.file_words).c_str(),
                   stdout);
        return 0;
    }
    // Idle library threads sleep rather than spin, unless the user chose otherwise.
    dChooseQuietThreadWait(argv);
    PrepareInstallationCheck(arguments);
    // Where Qt finds no display it would abort; the user hears why instead (the installation
    // check has chosen the offscreen platform by now, so it needs none).
    BeginDisplayCheck(arguments);
    QApplication app(argc, argv);
    EndDisplayCheck();
    // The desktop matches the windows with the installed menu entry and its icon.
    const QString name = QString::fromStdString(start.desktop_name);
    QGuiApplication::setDesktopFileName(name);
    QApplication::setWindowIcon(QIcon::fromTheme(
        name, QIcon(QString::fromStdString(GetTopFolder() + "/share/icons/hicolor/48x48/apps/" +
                                           start.desktop_name + ".png"))));
    // The program's own manual, and F1 in its dialogs.
    HelpService::instance().UseBook(start.book);
    InstallHelpKey(app);
    InstallDialogFrames(app);
    if (const auto status = ReportInstalledData(
            arguments, start.program_words,
            start.installed_data ? start.installed_data() : std::vector<InstalledPiece>{}))
        return *status;
    return start.run(QApplication::arguments());
}

} // namespace platform
