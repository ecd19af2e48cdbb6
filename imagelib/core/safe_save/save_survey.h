#pragma once
// What in-place saves cut short left beside a file (save_mark.h), and what becomes of it.
// The mark on the file only points: anyone who may write the file can change it. What each
// save did is read from the tags of the files it named that prove themselves private files
// of this user's saves of this very file (save_folder.h, save_file_tag.h): which bytes each
// version holds and their digest, and for the old bytes, what the save wrote over them. The
// file itself is compared with those versions, byte for byte.
//
// A whole version is removed only where the file provably holds one whole version: its save
// completed (the file holds what it wrote) or never changed the file (it holds the bytes the
// save found). A file torn by any save whose two versions are at hand is asked about,
// whichever way the mark names them; a mark whose lines disagree with the tags was changed by
// somebody: it decides nothing, and no version is removed on its word.

#include <string>
#include <vector>

#include "core/safe_save/file_identity.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_folder.h"
#include "core/safe_save/save_mark.h"

/// A file a mark names that proved itself a file of a save of this user's made for this file.
struct dSaveFile {
    dSaveFileFound found;
    /// As the mark names it, with the folder it was found in.
    dSaveFileName name;
    /// What it is, by its own tag (or, where the file system keeps no attributes, by the mark
    /// in this user's state folder).
    dSaveFileTag tag;
    /// A whole version that still holds the bytes its tag's digest says.
    bool whole = false;
    /// Its save is done with it: it may go.
    bool settled = false;
};

struct dSaveSurvey {
    enum class State {
        none,        ///< no mark of this file's, or it names no file of a save's
        whole,       ///< the file holds a whole version: the saves it settles are done
        torn,        ///< the new bytes of a save up to a point, then its old ones
        changed,     ///< anything else: written since, or a version is gone
        unreachable, ///< the folder of the versions cannot be reached through this name
    };
    State state = State::none;
    dSaveMark mark;
    /// The file surveyed.
    dFileIdentity file;
    /// Every file the mark names that proved itself a save's, once each.
    std::vector<dSaveFile> files;
    /// Where torn: the save's version from before it and the one it was writing (in `files`).
    int old_version = -1;
    int new_version = -1;
    /// The mark's lines disagree with the tags: somebody changed it.
    bool disagrees = false;

    const dSaveFile* torn_old() const {
        return old_version < 0 ? nullptr : &files[size_t(old_version)];
    }
    const dSaveFile* torn_new() const {
        return new_version < 0 ? nullptr : &files[size_t(new_version)];
    }
    /// Whether some save's files stay beside the file: versions to carry, name or ask about.
    bool carries() const;
};

/// Reads the mark of the regular file open at `fd` (locked by the caller), whose path is
/// `path`, finds and proves what it names, and decides. 0, or the errno value of a failed read
/// (a state folder that cannot be read included), or of a file that could not be opened just
/// now.
int dSurveySave(int fd, const std::string& path, dSaveSurvey* survey);

/// Surveys the file before a new save of it and removes the files of saves that are done
/// (`settled`); the rest stay in `survey` for the new mark to carry (dVersionNames). 0, or
/// the errno value of a failed read.
int dSettleBeforeSave(int fd, const std::string& path, dSaveSurvey* survey);

/// Removes the files the survey found settled, each only while no running save holds it and
/// its name still names it; one with another name elsewhere stays, unsettled, for the user.
void dRemoveSettledFiles(dSaveSurvey* survey);

/// Leaves the versions that stay to the user: they lose their tag (no settling or save
/// removes them any more) and stay where they are. Their paths.
std::vector<std::string> dLeaveVersionsToUser(const dSaveSurvey& survey);

/// Makes the versions that stay the versions of the file with identity `file`, which replaced
/// the surveyed one: their tags name it from now on. The names of those that took it, for its
/// mark to carry.
std::vector<dSaveFileName> dRetargetVersions(const dSaveSurvey& survey, const dFileIdentity& file);

/// The paths of the versions that stay, but the torn pair, for a message to name.
std::vector<std::string> dOtherVersions(const dSaveSurvey& survey);

/// The file as a new mark names it: with what it holds, where its tag tells.
dSaveFileName dVersionName(const dSaveFile& file);

/// The names of the files that stay, for a new mark to carry, and where the folder of the
/// versions could not be reached, the names the mark gives.
std::vector<dSaveFileName> dVersionNames(const dSaveSurvey& survey);

/// Whether the mark may name where its versions were made in a message: it lies in this
/// user's state folder, or on a file nobody else may write.
bool dMarkIsOwn(int fd, const dSaveSurvey& survey);
