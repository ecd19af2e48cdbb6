/*
 * Finds out before a file opens whether a save of it was cut short, asks what to do and carries
 * out the answer. SettleSaveBackup drives this: dSettleSaveBackupsOf fills a report, texts made
 * from it go to the message callback, and a torn file goes to the question callback as a TornFile.
 * AskAboutSaveBackup can answer that question with a message box. Keep and Open a Copy then mark
 * the versions through dKeepSaveBackup, the other two put a version in through dRestoreSaveBackup,
 * and an empty result tells the caller to open nothing.
 */
#include "platform/save/save_backup_prompt.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/safe_save/save_backup.h"
#include "platform/save/replace_file.h"
#include "platform/save/shown_text.h"

namespace platform {

// The button names and effects told here have to agree with the labels in AskAboutSaveBackup and
// the switch in SettleSaveBackup. A single arg call fills the three paths in one pass, so a path
// that itself contains %2 is not substituted again.
QString SaveBackupMessage(const TornFile& torn) {
    QString text =
        QObject::tr("A save of %1 was cut short: the file holds the start of what the save was "
                    "writing and the rest of what it held before.\n\nBoth whole versions were "
                    "kept: %2 holds %1 as it was before that save, %3 holds what the save was "
                    "writing.\n\nKeep opens %1 as it is and leaves both files where they are, "
                    "for you to use or remove. Restore Before puts the contents of %2 back into "
                    "%1, under every name of the file; Finish the Save puts the contents of %3 "
                    "into it. Either removes the copy it used and leaves the other where it is. "
                    "Open a Copy opens %2 as a new, untitled document and leaves the files as "
                    "they are.")
            .arg(ShownPath(torn.file), ShownPath(torn.before), ShownPath(torn.saved));
    // Appended after the placeholders were filled, so a percent sign in one of these paths is left
    // alone.
    if (!torn.earlier.empty()) text += QObject::tr("\n\n") + EarlierVersionsText(torn.earlier);
    return text;
}

// The callers here first check that the list is not empty; an empty one would give a sentence that
// names nothing. Two paths /a/x and /a/y read as "/a/x, /a/y".
QString EarlierVersionsText(const std::vector<std::filesystem::path>& earlier) {
    QStringList paths;
    for (const auto& path : earlier)
        paths << ShownPath(path);
    return QObject::tr("Saves cut short before left these whole versions, which stay where they "
                       "are: %1.")
        .arg(paths.join(", "));
}

SaveBackupChoice AskAboutSaveBackup(QWidget* parent, const QString& title, const TornFile& torn) {
    QMessageBox box(QMessageBox::Warning, title, SaveBackupMessage(torn), QMessageBox::Cancel,
                    parent);
    QPushButton* keep = box.addButton(QObject::tr("&Keep"), QMessageBox::AcceptRole);
    QPushButton* restore =
        box.addButton(QObject::tr("Restore &Before"), QMessageBox::DestructiveRole);
    QPushButton* finish =
        box.addButton(QObject::tr("Finish the &Save"), QMessageBox::DestructiveRole);
    QPushButton* open_copy = box.addButton(QObject::tr("Open a &Copy"), QMessageBox::ActionRole);
    // Enter then picks Keep, which puts no version into the file.
    box.setDefaultButton(keep);
    // Escape or closing the box counts as a click on Cancel, which matches none of the four
    // pointers compared below and so becomes cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    // The text set above holds file names, and one that looks like markup has to show as the
    // characters it is written with.
    UsePlainText(box);
    box.exec();
    // Buttons are told apart by pointer, because the return value of exec does not identify
    // buttons added with labels of their own. The box owns them, so the comparison has to happen
    // while it still exists.
    const QAbstractButton* clicked = box.clickedButton();
    return clicked == keep        ? SaveBackupChoice::keep
           : clicked == restore   ? SaveBackupChoice::restore
           : clicked == finish    ? SaveBackupChoice::finish
           : clicked == open_copy ? SaveBackupChoice::open_copy
                                  : SaveBackupChoice::cancel;
}

namespace {

// Splits a list from the report into paths. A path is added when its newline is reached, and empty
// lines are skipped: "/a\n\n/b\n" gives /a and /b, and an empty string gives an empty list. The
// text must not be null.
std::vector<std::filesystem::path> lines_of(const char* text) {
    std::vector<std::filesystem::path> paths;
    std::string line;
    for (const char* at = text; *at; ++at) {
        if (*at != '\n') {
            line += *at;
        } else if (!line.empty()) {
            paths.emplace_back(line);
            line.clear();
        }
    }
    return paths;
}

/// The message about the versions left beside a file changed since its save was cut short.
QString changed_text(const std::filesystem::path& file, const dTornFileReport& report) {
    const auto earlier = lines_of(report.earlier);
    // Neither version of the cut save is named but older ones are, so the message speaks of those
    // alone and does not say that the file was changed.
    if (!*report.before && !*report.saved && !earlier.empty())
        return QObject::tr("%1 opens as it is. ").arg(ShownPath(file)) +
               EarlierVersionsText(earlier);
    if (!*report.before || !*report.saved) {
        // Versions the cut save made that were not found (moved with their folder, or never
        // made) are not named: only files that were checked are.
        QString text = QObject::tr("%1 was changed since a save of it was cut short, so it opens "
                                   "as it is.")
                           .arg(ShownPath(file));
        // An empty string stands for a version that was not found. With just `saved` filled, one
        // sentence is added; with both empty, none is, and the text says only that the file was
        // changed.
        for (const char* found : {report.before, report.saved})
            if (*found)
                text += " " + QObject::tr("A whole version that save kept stays where it is: %1.")
                                  .arg(ShownPath(found));
        if (!earlier.empty()) text += " " + EarlierVersionsText(earlier);
        return text;
    }
    QString text = QObject::tr("%1 was changed since a save of it was cut short, so it opens as it "
                               "is. The whole versions that save kept stay where they are, for "
                               "you to use or remove: %2 holds %1 as it was before that save, %3 "
                               "what the save was writing.")
                       .arg(ShownPath(file), ShownPath(report.before), ShownPath(report.saved));
    if (!earlier.empty()) text += " " + EarlierVersionsText(earlier);
    return text;
}

/// What is said of a file whose cut save was not settled now: another program held it, this
/// user may not write it, or its versions cannot be reached through this name. Empty when
/// none of these.
QString unsettled_text(const std::filesystem::path& file, const dTornFileReport& report) {
    // The first flag set decides the text: a file both busy and read-only gets the busy one, which
    // names no versions.
    if (report.busy)
        return QObject::tr("Another program is using %1, so it opens as it is; should a save of "
                           "it have been cut short, you are asked when it opens again.")
            .arg(ShownPath(file));
    // Both versions are named without a test for empty strings, so read_only has to come with
    // `before` and `saved` filled.
    if (report.read_only) {
        QString text = QObject::tr("A save of %1 was cut short: the file holds the start of "
                                   "what the save was writing and the rest of what it held "
                                   "before. You may not write it, so it opens as it is. Both "
                                   "whole versions stay where they are: %2 holds it as it was "
                                   "before that save, %3 what the save was writing.")
                           .arg(ShownPath(file), ShownPath(report.before), ShownPath(report.saved));
        if (const auto earlier = lines_of(report.earlier); !earlier.empty())
            text += " " + EarlierVersionsText(earlier);
        return text;
    }
    if (report.unreachable)
        return QObject::tr("A save of %1 was cut short, and the file may be torn. Its whole "
                           "versions were made in %2, which cannot be reached through this "
                           "name; open the file through its name in that folder to be asked "
                           "about them. It opens as it is.")
            .arg(ShownPath(file), ShownPath(report.made_in));
    return {};
}

} // namespace

// Reports go out first, then the question is asked, then the answer is acted on. Either callback
// may be empty: without `message` nothing is reported, and without `ask` a torn file opens as it
// stands.
std::optional<FileToOpen> SettleSaveBackup(const std::filesystem::path& file,
                                           const SaveBackupQuestion& ask,
                                           const std::function<void(const QString&)>& message) {
    auto report = std::make_unique<dTornFileReport>();
    const bool torn = dSettleSaveBackupsOf(file.c_str(), report.get());
    // An unreadable state folder does not end the work: what the rest of the report says is still
    // acted on below.
    if (report->state_error != 0 && message)
        message(QObject::tr("The folder %1, where this program keeps the marks of saves into "
                            "files on disks without file attributes, cannot be read: %2. A save "
                            "of %3 that was cut short may not be found.")
                    .arg(ShownPath(report->state_folder),
                         QString::fromLocal8Bit(std::strerror(report->state_error)),
                         ShownPath(file)));
    if (report->changed && message) message(changed_text(file, *report));
    if (message)
        if (const QString text = unsettled_text(file, *report); !text.isEmpty()) message(text);
    if (!torn || !ask) return FileToOpen{file};
    // The paths shown in the question are the same ones passed on to the keep or restore call, so
    // the action concerns the versions the user was told about.
    const TornFile found{file, report->before, report->saved, lines_of(report->earlier)};
    const SaveBackupChoice choice = ask(found);
    // Keep, and a copy opened from the version before, leave both versions to the user: no
    // later save or opening removes them.
    int kept = 0;
    // The mark is attempted even without a `message` callback, since the assignment is evaluated
    // before that test. Its result stays in `kept`, which decides below whether a copy may open.
    if (choice == SaveBackupChoice::keep || choice == SaveBackupChoice::open_copy)
        if ((kept = dKeepSaveBackup(file.c_str(), found.before.c_str())) != 0 && message)
            message(QObject::tr("%1 and %2 stay, but %3 could not be marked as settled: %4. It "
                                "will be asked about again when it opens.")
                        .arg(ShownPath(found.before), ShownPath(found.saved), ShownPath(file),
                             QString::fromLocal8Bit(std::strerror(kept))));
    switch (choice) {
    case SaveBackupChoice::keep:
        // A failed mark does not stop Keep: the file opens as it stands.
        return FileToOpen{file};
    case SaveBackupChoice::open_copy:
        // The copy opens only from the version the question named, proven still there.
        if (kept != 0) return std::nullopt;
        return FileToOpen{found.before, true};
    case SaveBackupChoice::restore:
    case SaveBackupChoice::finish: {
        // One flag picks both the path and the constant that goes with it, so they cannot
        // disagree: finish gives found.saved with dTornSaved.
        const bool before = choice == SaveBackupChoice::restore;
        const auto& version = before ? found.before : found.saved;
        if (const int error = dRestoreSaveBackup(file.c_str(), version.c_str(),
                                                 before ? dTornBefore : dTornSaved)) {
            if (message)
                message(QObject::tr("%1 could not be restored from %2: %3. The files were "
                                    "left as they were.")
                            .arg(ShownPath(file), ShownPath(version), RestoreFailureText(error)));
            // The result is empty so that the caller does not open the file as though the version
            // had been put in.
            return std::nullopt;
        }
        return FileToOpen{file};
    }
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
    // The as_copy flag is dropped here. After Open a Copy this is the path of the version from
    // before the save, which the caller reads in place of the file.
    return read->path;
}

// Two errors get words of their own; the others go to SaveFailureText. That function also looks at
// how the last save ended and at the state folder, so the text can depend on more than `error`:
// ask for it right after the failure, before another save runs.
QString RestoreFailureText(int error) {
    switch (error) {
    case EAGAIN:
        return QObject::tr("the file was saved again meanwhile");
    case ENOENT:
        return QObject::tr("that version is no longer there");
    default:
        // A full disk, a read-only file, or the state folder of a disk without attributes.
        return QString::fromStdString(SaveFailureText(error));
    }
}

} // namespace platform
