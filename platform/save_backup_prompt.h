#pragma once
// Telling the user, when a file opens, that a save of it was cut short: a save into a file
// with several hard links (or into another user's file) writes the new bytes into the file
// itself behind a backup of the old ones, "<name>.backup-<pid>-<n>", and a crash or a kill
// in the middle leaves the file part old, part new, with the whole old bytes in the backup.
// The image library finds such a backup; the program asks the user what to open.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

/// What the user chose to do about a backup left beside the file they open.
enum class SaveBackupChoice { open_file, open_backup, restore, cancel };

/// Asks the user about `backup`, left beside `file`.
using SaveBackupQuestion = std::function<SaveBackupChoice(const std::filesystem::path& file,
                                                          const std::filesystem::path& backup)>;

/// The backup an interrupted save of `file` left beside it; nothing when there is none.
std::optional<std::filesystem::path> FindSaveBackup(const std::filesystem::path& file);

/// The text that names the backup and says where it comes from and what the choices do.
QString SaveBackupMessage(const std::filesystem::path& file, const std::filesystem::path& backup);

/// The message box that asks it, parented to `parent`, titled `title`.
SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title,
                                    const std::filesystem::path& file,
                                    const std::filesystem::path& backup);

/// Before `file` opens: when a backup lies beside it, asks `ask` and carries out the
/// choice. The file to open then: `file` (as it stands, or with the backup's bytes put
/// back and the backup gone) or the backup; nothing when the user cancelled or the
/// restore failed, which `message` then reports (the file stays as it was).
std::optional<std::filesystem::path>
SettleSaveBackup(const std::filesystem::path& file, const SaveBackupQuestion& ask,
                 const std::function<void(const QString&)>& message);

} // namespace platform
