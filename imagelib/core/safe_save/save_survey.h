#pragma once
// What the mark on a file says of the in-place save that set it (save_mark.h), and what
// becomes of the files it names. A mark set on another inode (a copy of the file) is not
// this file's and is ignored; a named file is used only when it proves itself a file of the
// save the mark names, made for this file (save_folder.h), and, for a whole version, holds
// the bytes the mark's digest says.

#include <string>
#include <vector>

#include "core/safe_save/file_identity.h"
#include "core/safe_save/save_folder.h"
#include "core/safe_save/save_mark.h"

struct dSaveSurvey {
    enum class State {
        none,        ///< no mark of this file's
        prepared,    ///< the save named its files and died before it changed the file
        complete,    ///< the file holds the new bytes whole
        unchanged,   ///< the file holds the old bytes whole
        torn,        ///< the new bytes up to a point, then the old ones: both versions at hand
        changed,     ///< anything else: written since, or a version is gone from its folder
        unreachable, ///< the folder of the versions cannot be reached through this name
    };
    State state = State::none;
    dSaveMark mark;
    /// The file surveyed.
    dFileIdentity file;
    /// The whole versions, where found and proven (closed when not).
    dSaveFileFound old_version;
    dSaveFileFound new_version;
    /// The earlier versions the mark names that were found and proven, and their names.
    std::vector<dSaveFileFound> earlier;
    std::vector<dSaveFileName> earlier_names;

    /// Whether the save never changed the file.
    bool never_changed() const { return state == State::prepared || state == State::unchanged; }
};

/// Reads the mark of the regular file open at `fd` (locked by the caller), whose path is
/// `path`, and finds what it names. 0, or the errno value of a failed read (a state folder
/// that cannot be read included), or of a version that could not be opened just now.
int dSurveySave(int fd, const std::string& path, dSaveSurvey* survey);

/// Settles the mark an earlier save left on the file open (and locked) at `fd`, at `path`,
/// before a new save of it: a save that never changed the file and had found it torn gives
/// the cut save's mark back first; the own files of a prepared, complete or unchanged save
/// go (its state is then none). `survey` keeps the rest: the versions for the new mark to
/// carry (dVersionNames), the torn save, and the mark to put back should the new save fail
/// before the file changes. The mark itself stays for the save to replace. 0, or the errno
/// value of a failed read.
int dSettleBeforeSave(int fd, const std::string& path, dSaveSurvey* survey);

/// Where the save that set the mark never changed the file and had found it torn by a save
/// cut short before it: removes that save's own files and puts the cut save's mark back,
/// for the file to be surveyed again. Whether it did; `error` receives the errno value with
/// which the mark could not be put back.
bool dReturnToCutSave(int fd, const std::string& path, const dSaveSurvey& survey, int* error);

/// Removes the files the save that set the mark made for itself (its temporary and its
/// backup, whole or in part), unless one is the version a restore has yet to put in.
void dRemoveOwnFiles(const dSaveSurvey& survey, const std::string& path);

/// Leaves the versions found to the user: they lose their tag (no settling or save removes
/// them any more) and stay where they are. Their paths, the earlier ones first.
std::vector<std::string> dLeaveVersionsToUser(const dSaveSurvey& survey);

/// Makes the versions found the versions of the file with identity `file`, which replaced the
/// surveyed one: their tags name it from now on. The names of those that took it, the earlier
/// ones first, for its mark to carry.
std::vector<dSaveFileName> dRetargetVersions(const dSaveSurvey& survey, const dFileIdentity& file);

/// The paths of the versions found, the earlier ones first, for a message to name.
std::vector<std::string> dFoundVersions(const dSaveSurvey& survey);

/// The names of the versions found, the earlier ones first, for a new mark to carry, and
/// where the folder of the versions could not be reached, the names the mark gives.
std::vector<dSaveFileName> dVersionNames(const dSaveSurvey& survey);
