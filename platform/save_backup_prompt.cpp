/*
 * Settles what interrupted saves of a file left before it opens, working with one backup to
 * restore and a count of cut saves. SettleSaveBackup gets a report from dSettleSaveBackupsOf,
 * turns it into a TornFile for the question callback and acts on the choice returned.
 * AskAboutSaveBackup can serve as that question, with its text from SaveBackupMessage. The result
 * names the file or the backup to open, or is empty when nothing should open.
 */
#include "platform/save_backup_prompt.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/io/save_backup.h"

namespace platform {

namespace {

QString shown(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

// The short text is for a single cut save, or for several whose newest backup is also the one to
// restore, as there is then just one file to name. With cut_saves 3 and two different backups, the
// longer text names both and tells which of them is whole.
QString SaveBackupMessage(const TornFile& torn) {
    if (torn.cut_saves <= 1 || torn.newest == torn.backup)
        return QObject::tr("A save of %1 was cut short: the file now holds neither its contents "
                           "from before that save nor those the save was writing.\n\n%2 holds "
                           "the whole file as it was before that save.\n\nKeep opens %1 as it "
                           "is and keeps the backup until you restore it or remove it yourself: "
                           "later saves of %1 leave it. Restore puts the backup's contents back "
                           "into %1, under every name of the file, and removes the backup. Open "
                           "a Copy opens the backup as a new, untitled document and leaves both "
                           "files as they are.")
            .arg(shown(torn.file), shown(torn.backup));
    // Placeholders are filled by number and not by their place in the text: the first call takes
    // %1 and %2, then the count goes to %3 and the newest backup to %4.
    return QObject::tr("%3 saves of %1 in a row were cut short: the file holds neither its last "
                       "whole contents nor those the last save was writing.\n\n%2 holds the "
                       "last whole version of the file, from before the first of those saves. "
                       "%4, the backup of the last save, holds the file as the saves before it "
                       "had left it, torn too.\n\nKeep opens %1 as it is and keeps the "
                       "backups until you restore them or remove them yourself: later saves of "
                       "%1 leave them. Restore puts the contents of %2 back into %1, under every "
                       "name of the file, and removes the backups. Open a Copy opens %2 as a "
                       "new, untitled document and leaves the files as they are.")
        .arg(shown(torn.file), shown(torn.backup))
        .arg(torn.cut_saves)
        .arg(shown(torn.newest));
}

SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title, const TornFile& torn) {
    QMessageBox box(QMessageBox::Warning, title, SaveBackupMessage(torn), QMessageBox::Cancel,
                    parent);
    QPushButton* keep = box.addButton(QObject::tr("&Keep"), QMessageBox::AcceptRole);
    QPushButton* restore = box.addButton(QObject::tr("&Restore"), QMessageBox::DestructiveRole);
    QPushButton* open_copy = box.addButton(QObject::tr("Open a &Copy"), QMessageBox::ActionRole);
    // Enter picks Keep, which leaves the file's contents alone.
    box.setDefaultButton(keep);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // The buttons belong to the box and are compared by pointer while it exists. Escape or closing
    // the box gives the Cancel button, which matches none of the three and falls through to
    // cancel.
    const QAbstractButton* clicked = box.clickedButton();
    return clicked == keep        ? SaveBackupChoice::keep
           : clicked == restore   ? SaveBackupChoice::restore
           : clicked == open_copy ? SaveBackupChoice::open_copy
                                  : SaveBackupChoice::cancel;
}

// Either callback may be empty. Without `message` failures go unreported, though the steps still
// run; without `ask` a torn file opens as it stands and its backups are not touched here after the
// settling call.
std::optional<FileToOpen> SettleSaveBackup(const std::filesystem::path& file,
                                           const SaveBackupQuestion& ask,
                                           const std::function<void(const QString&)>& message) {
    auto report = std::make_unique<dTornFileReport>();
    const bool torn = dSettleSaveBackupsOf(file.c_str(), report.get());
    if (report->state_error != 0 && message)
        message(QObject::tr("The folder %1, where this program keeps the records of the backups "
                            "of interrupted saves, cannot be read: %2. A backup of %3 that an "
                            "interrupted save left may not be found.")
                    .arg(QString::fromLocal8Bit(report->state_folder),
                         QString::fromLocal8Bit(std::strerror(report->state_error)), shown(file)));
    if (!torn || !ask) return FileToOpen{file};
    // The count is raised to at least 1, since a torn file means at least one cut save: a report
    // with 0 gives 1 and so the text for a single save.
    const TornFile found{file, report->backup, report->newest, std::max(1, report->cut_saves)};
    const SaveBackupChoice choice = ask(found);
    // Keep, and a copy opened from the backup, leave the backups to the user: no later save
    // or opening removes them while the file does not hold their bytes.
    if (choice == SaveBackupChoice::keep || choice == SaveBackupChoice::open_copy)
        if (const int error = dKeepSaveBackup(file.c_str(), found.backup.c_str()); error && message)
            message(QObject::tr("%1 stays, but could not be marked as kept: %2. Copy it to "
                                "another name if you need it after the next save of %3.")
                        .arg(shown(found.backup), QString::fromLocal8Bit(std::strerror(error)),
                             shown(file)));
    // A failed mark has been reported by now and does not change what opens.
    switch (choice) {
    case SaveBackupChoice::keep:
        return FileToOpen{file};
    case SaveBackupChoice::open_copy:
        return FileToOpen{found.backup, true};
    case SaveBackupChoice::restore:
        // Nonzero is an errno value. The file then does not open, so the caller cannot take the
        // old contents for restored ones.
        if (const int error = dRestoreSaveBackup(file.c_str(), found.backup.c_str())) {
            if (message)
                message(QObject::tr("%1 could not be restored from %2: %3. Both files were left "
                                    "as they were.")
                            .arg(shown(file), shown(found.backup), RestoreFailureText(error)));
            return std::nullopt;
        }
        return FileToOpen{file};
    case SaveBackupChoice::cancel:
        break;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path>
SettleBeforeReading(const std::filesystem::path& file, const SaveBackupQuestion& ask,
                    const std::function<void(const QString&)>& message) {
    const auto read = SettleSaveBackup(file, ask, message);
    if (!read) return std::nullopt;
    // Passes on the path alone, without as_copy: after Open a Copy it is the backup's path, to be
    // read in place of the file.
    return read->path;
}

// Words the errno values from dRestoreSaveBackup. The first three tell of a backup or file that
// changed or went away after the question was prepared; values without a case get the system's own
// text, read in the local encoding.
QString RestoreFailureText(int error) {
    switch (error) {
    case ESTALE:
        return QObject::tr("the backup has changed since it was made");
    case EAGAIN:
        return QObject::tr("the file was saved again since it was found torn");
    case ENOENT:
        return QObject::tr("the backup is no longer there");
    case ENOSPC:
    case EDQUOT:
        return QObject::tr("the disk is full");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace platform
