#pragma once
// Telling the user, when a file opens, that a save of it was cut short: a save into a file
// with several hard links (or into another user's file) writes the new bytes into the file
// itself, with both whole versions on disk, and a crash or a kill in the middle leaves the
// file part new, part old. The image library settles what such saves left and names both
// versions of a torn file; the program asks the user what to open. No answer that could
// replace the file is the default. A file changed since by somebody else opens as it is,
// and the versions kept beside it are named once.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

/// What the user chose to do about a torn file: open it as it is and leave both whole
/// versions to the user, open a copy of the version from before the save, put that version
/// back, put the version the save was writing in, or open nothing.
enum class SaveBackupChoice { keep, open_copy, restore, finish, cancel };

/// A torn file and the two whole versions its cut save kept: `before` holds the file as it
/// was before the save, `saved` what the save was writing; `earlier` names whole versions
/// that saves cut short before it left.
struct TornFile {
    std::filesystem::path file;
    std::filesystem::path before;
    std::filesystem::path saved;
    std::vector<std::filesystem::path> earlier;
};

/// Asks the user about the torn file and its versions.
using SaveBackupQuestion = std::function<SaveBackupChoice(const TornFile& torn)>;

/// What to open after the question: the file, or a copy of the version from before the cut
/// save, which opens untitled so that no save writes into it.
struct FileToOpen {
    std::filesystem::path path;
    bool as_copy = false;
};

/// The text that says what is known of the torn file and its versions and what the choices
/// do.
QString SaveBackupMessage(const TornFile& torn);

/// The sentence that names whole versions that saves cut short left to the user.
QString EarlierVersionsText(const std::vector<std::filesystem::path>& earlier);

/// The message box that asks it, parented to `parent`, titled `title`; Keep is the default.
SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title, const TornFile& torn);

/// Before `file` opens: settles what interrupted saves of it left and, when they left it
/// torn, asks `ask` and carries out the choice. What to open then: `file` (as it stands,
/// with both versions left where they are, or with the chosen version put in) or a copy of
/// the version from before the save; nothing when the user cancelled or putting a version
/// in failed, which `message` then reports (the file and its versions stay as they were).
/// Versions left beside a file changed since, and a state folder that cannot be read, are
/// reported through `message` too, before the file opens.
std::optional<FileToOpen> SettleSaveBackup(const std::filesystem::path& file,
                                           const SaveBackupQuestion& ask,
                                           const std::function<void(const QString&)>& message);

/// SettleSaveBackup for a file that is read into an open document (an inserted or pasted
/// picture) rather than opened as one: the path to read, the file or the copy of its last
/// whole version; nothing when the user cancelled or the restore failed.
std::optional<std::filesystem::path>
SettleBeforeReading(const std::filesystem::path& file, const SaveBackupQuestion& ask,
                    const std::function<void(const QString&)>& message);

/// Why putting a version in failed, for the message that says so (errno values of
/// dRestoreSaveBackup).
QString RestoreFailureText(int error);

} // namespace platform
