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

/// Asks the user about `backup`, the whole old bytes of the torn `file`.
using SaveBackupQuestion = std::function<SaveBackupChoice(const std::filesystem::path& file,
                                                          const std::filesystem::path& backup)>;

/// What to open after the question: the file, or a copy of the backup, which opens
/// untitled so that no save writes into the backup.
struct FileToOpen {
    std::filesystem::path path;
    bool as_copy = false;
};

/// The text that says what is known of the torn file and its backup and what the choices do.
QString SaveBackupMessage(const std::filesystem::path& file, const std::filesystem::path& backup);

/// The message box that asks it, parented to `parent`, titled `title`; Keep is the default.
SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title,
                                    const std::filesystem::path& file,
                                    const std::filesystem::path& backup);

/// Before `file` opens: settles what interrupted saves of it left and, when they left it
/// torn, asks `ask` and carries out the choice. What to open then: `file` (as it stands,
/// or with the backup's bytes put back and the backup gone) or a copy of the backup;
/// nothing when the user cancelled or the restore failed, which `message` then reports
/// (the file stays as it was).
std::optional<FileToOpen> SettleSaveBackup(const std::filesystem::path& file,
                                           const SaveBackupQuestion& ask,
                                           const std::function<void(const QString&)>& message);

} // namespace platform
