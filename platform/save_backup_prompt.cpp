#include "platform/save_backup_prompt.h"

#include <QMessageBox>
#include <QPushButton>

#include <climits>
#include <cstring>

#include "core/io/save_backup.h"

namespace platform {

namespace {

QString shown(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

QString SaveBackupMessage(const std::filesystem::path& file, const std::filesystem::path& backup) {
    return QObject::tr("A save of %1 was cut short: the file now holds neither its contents "
                       "from before that save nor those the save was writing.\n\n%2 holds "
                       "the whole file as it was before that save.\n\nKeep opens %1 as it is "
                       "and keeps the backup. Restore puts the backup's contents back into "
                       "%1, under every name of the file, and removes the backup. Open a Copy "
                       "opens the backup as a new, untitled document and leaves both files "
                       "as they are.")
        .arg(shown(file), shown(backup));
}

SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title,
                                    const std::filesystem::path& file,
                                    const std::filesystem::path& backup) {
    QMessageBox box(QMessageBox::Warning, title, SaveBackupMessage(file, backup),
                    QMessageBox::Cancel, parent);
    QPushButton* keep = box.addButton(QObject::tr("&Keep"), QMessageBox::AcceptRole);
    QPushButton* restore = box.addButton(QObject::tr("&Restore"), QMessageBox::DestructiveRole);
    QPushButton* open_copy = box.addButton(QObject::tr("Open a &Copy"), QMessageBox::ActionRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    return clicked == keep        ? SaveBackupChoice::keep
           : clicked == restore   ? SaveBackupChoice::restore
           : clicked == open_copy ? SaveBackupChoice::open_copy
                                  : SaveBackupChoice::cancel;
}

std::optional<FileToOpen> SettleSaveBackup(const std::filesystem::path& file,
                                           const SaveBackupQuestion& ask,
                                           const std::function<void(const QString&)>& message) {
    char found[PATH_MAX];
    if (!dSettleSaveBackups(file.c_str(), found, sizeof found) || !ask) return FileToOpen{file};
    const std::filesystem::path backup = found;
    switch (ask(file, backup)) {
    case SaveBackupChoice::keep:
        return FileToOpen{file};
    case SaveBackupChoice::open_copy:
        return FileToOpen{backup, true};
    case SaveBackupChoice::restore:
        if (const int error = dRestoreSaveBackup(file.c_str(), backup.c_str())) {
            if (message)
                message(QObject::tr("%1 could not be restored from %2: %3.")
                            .arg(shown(file), shown(backup),
                                 QString::fromLocal8Bit(std::strerror(error))));
            return std::nullopt;
        }
        return FileToOpen{file};
    case SaveBackupChoice::cancel:
        break;
    }
    return std::nullopt;
}

} // namespace platform
