#pragma once
// Telling the user, when a file opens, that a save of it was cut short: a save into a file
// with several hard links (or into another user's file) writes the new bytes into the file
// itself behind a backup of the old ones, and a crash or a kill in the middle leaves the
// file part old, part new, with the whole old bytes in the backup. The image library
// settles what such saves left and names the backup of a torn file; the program asks the
// user what to open. No answer that could replace the file is the default.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

/// What the user chose to do about the backup of a torn file: keep both as they are and
/// open the file, open a copy of the backup, put the backup's bytes back, or open nothing.
enum class SaveBackupChoice { keep, open_copy, restore, cancel };

/// A torn file and its backups: `backup` holds its last whole version; `newest` is the
/// backup of the last of the `cut_saves` saves in a row that were cut short (the same file
/// when one save was).
struct TornFile {
    std::filesystem::path file;
    std::filesystem::path backup;
    std::filesystem::path newest;
    int cut_saves = 1;
};

/// Asks the user about the torn file and its backups.
using SaveBackupQuestion = std::function<SaveBackupChoice(const TornFile& torn)>;

/// What to open after the question: the file, or a copy of the backup, which opens
/// untitled so that no save writes into the backup.
struct FileToOpen {
    std::filesystem::path path;
    bool as_copy = false;
};

/// The text that says what is known of the torn file and its backups and what the choices
/// do.
QString SaveBackupMessage(const TornFile& torn);

/// The message box that asks it, parented to `parent`, titled `title`; Keep is the default.
SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title, const TornFile& torn);

/// Before `file` opens: settles what interrupted saves of it left and, when they left it
/// torn, asks `ask` and carries out the choice. What to open then: `file` (as it stands,
/// with its backups kept until the user restores them or removes them, or with the last
/// whole version put back and the backups gone) or a copy of that version; nothing when
/// the user cancelled or the restore failed, which `message` then reports (the file and
/// its backups stay as they were). A state folder that cannot be read is reported through
/// `message` too, before the file opens.
std::optional<FileToOpen> SettleSaveBackup(const std::filesystem::path& file,
                                           const SaveBackupQuestion& ask,
                                           const std::function<void(const QString&)>& message);

/// SettleSaveBackup for a file that is read into an open document (an inserted or pasted
/// picture) rather than opened as one: the path to read, the file or the copy of its last
/// whole version; nothing when the user cancelled or the restore failed.
std::optional<std::filesystem::path>
SettleBeforeReading(const std::filesystem::path& file, const SaveBackupQuestion& ask,
                    const std::function<void(const QString&)>& message);

/// Why a restore failed, for the message that says so (errno values of dRestoreSaveBackup).
QString RestoreFailureText(int error);

} // namespace platform
