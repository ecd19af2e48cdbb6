#include "platform/save_backup_prompt.h"

#include <QMessageBox>
#include <QPushButton>

#include <climits>
#include <cstring>

#include "core/io/save_backup.h"

namespace platform {

std::optional<std::filesystem::path> FindSaveBackup(const std::filesystem::path& file) {
    char backup[PATH_MAX];
    if (!dFindSaveBackup(file.c_str(), backup, sizeof backup)) return std::nullopt;
    return std::filesystem::path(backup);
}

QString SaveBackupMessage(const std::filesystem::path& file, const std::filesystem::path& backup) {
    return QObject::tr("A save of %1 was cut short, and the file may hold part of the old and "
                       "part of the new contents.\n\nThe whole file as it was before that "
                       "save is kept in %2.\n\nRestore puts those contents back into %1 and "
                       "removes the backup; you can also open the backup, or the file as it "
                       "is.")
        .arg(QString::fromStdString(file.string()), QString::fromStdString(backup.string()));
}

SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title,
                                    const std::filesystem::path& file,
                                    const std::filesystem::path& backup) {
    QMessageBox box(QMessageBox::Warning, title, SaveBackupMessage(file, backup),
                    QMessageBox::Cancel, parent);
    QPushButton* restore = box.addButton(QObject::tr("&Restore"), QMessageBox::AcceptRole);
    QPushButton* open_backup = box.addButton(QObject::tr("Open the &Backup"), QMessageBox::YesRole);
    QPushButton* open_file = box.addButton(QObject::tr("Open the &File"), QMessageBox::NoRole);
    box.setDefaultButton(restore);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    return clicked == restore       ? SaveBackupChoice::restore
           : clicked == open_backup ? SaveBackupChoice::open_backup
           : clicked == open_file   ? SaveBackupChoice::open_file
                                    : SaveBackupChoice::cancel;
}

std::optional<std::filesystem::path>
SettleSaveBackup(const std::filesystem::path& file, const SaveBackupQuestion& ask,
                 const std::function<void(const QString&)>& message) {
    const std::optional<std::filesystem::path> backup = FindSaveBackup(file);
    if (!backup || !ask) return file;
    switch (ask(file, *backup)) {
    case SaveBackupChoice::open_file:
        return file;
    case SaveBackupChoice::open_backup:
        return backup;
    case SaveBackupChoice::restore:
        if (const int error = dRestoreSaveBackup(file.c_str(), backup->c_str())) {
            if (message)
                message(QObject::tr("%1 could not be restored from %2: %3.")
                            .arg(QString::fromStdString(file.string()),
                                 QString::fromStdString(backup->string()),
                                 QString::fromLocal8Bit(std::strerror(error))));
            return std::nullopt;
        }
        return file;
    case SaveBackupChoice::cancel:
        break;
    }
    return std::nullopt;
}

} // namespace platform
