#pragma once
// What the mark on a file says of the in-place save that set it (save_mark.h), and what
// becomes of the files it names. Only what the mark names is looked at, and a named file
// is used only when it is a regular file (never a link) of the file's owner or of this
// user, marked as a file of a save where the file system keeps attributes, and, for a
// whole version, holding the bytes the mark's digest says. Nothing another user could put
// beside the file is ever trusted.

#include <string>
#include <vector>

#include "core/safe_save/save_mark.h"
#include "core/safe_save/unique_fd.h"

struct dSaveSurvey {
    enum class State {
        none,      ///< no mark
        prepared,  ///< the save named its files and died before it changed the file
        complete,  ///< the file holds the new bytes whole
        unchanged, ///< the file holds the old bytes whole
        torn,      ///< the new bytes up to a point, then the old ones: both versions at hand
        changed,   ///< anything else (written since, or a version is missing)
    };
    State state = State::none;
    dSaveMark mark;
    /// The whole versions where they were found (empty and closed when not).
    std::string old_path;
    std::string new_path;
    dUniqueFd old_fd;
    dUniqueFd new_fd;
};

/// Reads the mark of the regular file open at `fd` (locked by the caller), whose path is
/// `path`, and finds what it names: at the paths it gives, or beside the file's name when
/// the folder they lay in was moved. Where the save that set the mark died before it changed
/// the file and had found the file torn by a save cut short before it, that save's files go
/// and the cut save's mark goes back on the file, which is surveyed again. 0, or the errno
/// value of a failed read (a state folder that cannot be read included) or of a mark that
/// could not be put back.
int dSurveySave(int fd, const std::string& path, dSaveSurvey* survey);

/// For a prepared, complete or unchanged save of the file open at `fd` (at `path`): removes
/// the files the mark names and then the mark.
void dCleanUpSave(int fd, const std::string& path, const dSaveSurvey& survey);

/// The paths of the versions the survey found and of the earlier ones its mark names, the
/// earlier ones first, for a message to name.
std::vector<std::string> dFoundVersions(const dSaveSurvey& survey);

/// Leaves the versions the mark names to the user: they lose the mark of a save's files (no
/// settling or save removes them any more) and stay where they are. dFoundVersions.
std::vector<std::string> dLeaveVersionsToUser(const dSaveSurvey& survey);

/// Settles the mark an earlier save left on the file open (and locked) at `fd`, at `path`,
/// before a new save of it: the copies go when the file is whole or was never changed;
/// otherwise `left` receives their paths (the earlier ones first) while `survey` keeps what
/// was found, for the save to leave them to the user once its own mark names them (or to put
/// the mark back when it fails before the file changes). The mark itself stays for the save
/// to replace. 0, or the errno value of a failed read.
int dSettleBeforeSave(int fd, const std::string& path, dSaveSurvey* survey,
                      std::vector<std::string>* left);

/// Marks the file open at `fd` as a file of a save of the given kind ("temporary", "part",
/// "version"), or, with null, as the user's own; 0 or the errno value (a file system without
/// attributes counts as done).
int dMarkSaveFile(int fd, const char* kind);
