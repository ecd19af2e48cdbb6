#include "core/safe_save/save_survey.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/safe_save/path_parts.h"
#include "core/safe_save/torn_file.h"

namespace {

/// Whether the file open at `fd` carries the mark of a save's files, or sits on a file
/// system without attributes, where the mark itself came from this user's state folder.
bool marked_as_save_file(int fd, bool mark_in_state_folder) {
    char kind[16];
    if (::fgetxattr(fd, dSaveFileAttribute, kind, sizeof kind) >= 0) return true;
    return mark_in_state_folder && errno == ENOTSUP;
}

/// Whether a failure to open a named file says it is not there (rather than that it could
/// not be opened just now: too many open files, no permission, an I/O error).
bool not_there(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
}

/// Opens the file the mark names at `named`, or, when nothing fit lies there, the file of
/// that name beside `path` (the folder of the save's files was moved with the file): a
/// regular file, never a link, of the file's owner or of this user, not the file itself, for
/// which `fits(fd)` holds. `failure` receives the errno value of an open that failed for
/// another reason than that the file is not there.
template <class Fits>
dUniqueFd open_fitting(const std::string& named, const std::string& path, const struct stat& file,
                       std::string* where, int* failure, Fits fits) {
    char resolved[PATH_MAX];
    const std::string real = ::realpath(path.c_str(), resolved) ? resolved : path;
    for (const std::string& candidate : {named, dFolderOf(real) + "/" + dNameOf(named)}) {
        dUniqueFd fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd && failure && !not_there(errno)) *failure = errno;
        struct stat st;
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            (st.st_uid != file.st_uid && st.st_uid != ::geteuid()) ||
            (st.st_dev == file.st_dev && st.st_ino == file.st_ino) || !fits(fd.get()))
            continue;
        *where = candidate;
        return fd;
    }
    where->clear();
    return {};
}

/// open_fitting for a file that carries the mark of a save's files.
dUniqueFd open_named(const std::string& named, const std::string& path, const struct stat& file,
                     bool mark_in_state_folder, std::string* where, int* failure = nullptr) {
    return open_fitting(named, path, file, where, failure,
                        [&](int fd) { return marked_as_save_file(fd, mark_in_state_folder); });
}

/// Opens a whole version the mark names: found, trusted and holding `bytes`.
dUniqueFd open_version(const std::string& named, const std::string& path, const struct stat& file,
                       const dSaveMark& mark, const dContentDigest& bytes, std::string* where,
                       int* failure) {
    dUniqueFd fd = open_named(named, path, file, mark.in_state_folder, where, failure);
    dContentDigest digest;
    int error = fd ? dDigestOfFile(fd.get(), &digest) : 0;
    if (error != 0) *failure = error;
    if (fd && (error != 0 || digest != bytes)) {
        fd.reset();
        where->clear();
    }
    return fd;
}

/// Removes the file the mark names, when it is one of the save's own that no running save
/// holds.
void remove_named(const std::string& named, const std::string& path, const struct stat& file,
                  const dSaveMark& mark) {
    std::string where;
    const dUniqueFd fd = open_named(named, path, file, mark.in_state_folder, &where);
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(where.c_str());
}

using State = dSaveSurvey::State;

State by_digest(int fd, const dSaveMark& mark) {
    dContentDigest now;
    if (dDigestOfFile(fd, &now) != 0) return State::changed;
    return now == mark.new_bytes   ? State::complete
           : now == mark.old_bytes ? State::unchanged
                                   : State::changed;
}

State by_bytes(int fd, const dSaveSurvey& survey, int* error) {
    dSaveOutcome outcome = dSaveOutcome::other;
    *error = dCompareWithVersions(fd, survey.old_fd.get(), survey.new_fd.get(), &outcome);
    switch (outcome) {
    case dSaveOutcome::new_bytes:
        return State::complete;
    case dSaveOutcome::old_bytes:
        return State::unchanged;
    case dSaveOutcome::torn:
        return State::torn;
    case dSaveOutcome::other:
        break;
    }
    return State::changed;
}

/// Removes the files of a prepared, complete or unchanged save that the survey names. A
/// restore takes a whole version of the cut save it settles for its new bytes: until it has
/// put them in, that version stays.
void remove_save_files(const std::string& path, const struct stat& file,
                       const dSaveSurvey& survey) {
    const dSaveMark& mark = survey.mark;
    const bool restoring =
        survey.state != State::complete && !mark.temporary.empty() &&
        (mark.temporary == mark.cut_temporary || mark.temporary == mark.cut_backup);
    if (survey.state == State::prepared) {
        if (!restoring) remove_named(mark.temporary, path, file, mark);
        remove_named(mark.backup + ".part", path, file, mark);
        remove_named(mark.backup, path, file, mark);
        return;
    }
    // The versions found were checked against their digests already.
    if (!survey.old_path.empty()) ::unlink(survey.old_path.c_str());
    if (!survey.new_path.empty() && !restoring) ::unlink(survey.new_path.c_str());
}

/// Marks the whole version of a cut save at `named` (or beside `path`) as a save's file
/// again, where it is a regular file of the file's owner or of this user that still holds
/// `bytes`: a save that started over the torn file had left it to the user.
void mark_version_again(const std::string& named, const std::string& path, const struct stat& file,
                        const dContentDigest& bytes) {
    std::string where;
    const dUniqueFd fd = open_fitting(named, path, file, &where, nullptr, [&](int version) {
        dContentDigest digest;
        return dDigestOfFile(version, &digest) == 0 && digest == bytes;
    });
    if (fd) dMarkSaveFile(fd.get(), "version");
}

/// The save that set the mark died before it changed the file, which still holds the torn
/// bytes of the cut save that save started over: its own files go, the cut save's versions
/// are marked as a save's again and its mark goes back on the file, so that the torn file is
/// asked about as before. 0, or the errno value with which the mark could not be put back.
int return_to_cut_save(int fd, const std::string& path, const struct stat& file,
                       const dSaveSurvey& survey) {
    const dSaveMark& mark = survey.mark;
    remove_save_files(path, file, survey);
    dSaveMark cut;
    cut.writing = true;
    cut.temporary = mark.cut_temporary;
    cut.backup = mark.cut_backup;
    cut.old_bytes = mark.cut_old_bytes;
    cut.new_bytes = mark.cut_new_bytes;
    for (const std::string& earlier : mark.earlier)
        if (earlier != cut.temporary && earlier != cut.backup) cut.earlier.push_back(earlier);
    mark_version_again(cut.backup, path, file, cut.old_bytes);
    mark_version_again(cut.temporary, path, file, cut.new_bytes);
    return dPutSaveMark(fd, cut);
}

/// Where the save that set the mark never changed the file (prepared, or the old bytes
/// whole) and had found it torn by a save cut short, puts that save's mark back and surveys
/// the file again; otherwise leaves the survey as it is. 0, or the errno value of a failure.
int back_to_cut_save(int fd, const std::string& path, const struct stat& file,
                     dSaveSurvey* survey) {
    const bool never_changed =
        survey->state == State::prepared || survey->state == State::unchanged;
    if (!never_changed || survey->mark.cut_temporary.empty()) return 0;
    if (const int error = return_to_cut_save(fd, path, file, *survey)) return error;
    *survey = dSaveSurvey();
    return dSurveySave(fd, path, survey);
}

} // namespace

int dSurveySave(int fd, const std::string& path, dSaveSurvey* survey) {
    survey->state = State::none;
    bool found = false;
    if (const int error = dGetSaveMark(fd, &survey->mark, &found)) return error;
    if (!found) return 0;
    // Earlier versions are named to the user only where they are files of the file's owner
    // or of this user: the mark is text that whoever may write the file could have set.
    struct stat file;
    if (::fstat(fd, &file) != 0) return errno;
    std::erase_if(survey->mark.earlier, [&](const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
               (st.st_uid != file.st_uid && st.st_uid != ::geteuid());
    });
    const dSaveMark& mark = survey->mark;
    if (!mark.writing) {
        survey->state = State::prepared;
        return back_to_cut_save(fd, path, file, survey);
    }
    int failure = 0;
    survey->old_fd =
        open_version(mark.backup, path, file, mark, mark.old_bytes, &survey->old_path, &failure);
    survey->new_fd =
        open_version(mark.temporary, path, file, mark, mark.new_bytes, &survey->new_path, &failure);
    // A version that could not be opened just now may be there: nothing is decided on it.
    if ((!survey->old_fd || !survey->new_fd) && failure != 0) return failure;
    if (!survey->old_fd || !survey->new_fd) {
        // Without both versions a mix cannot be proven; the file may still be either whole.
        survey->state = by_digest(fd, mark);
        return back_to_cut_save(fd, path, file, survey);
    }
    int error = 0;
    survey->state = by_bytes(fd, *survey, &error);
    return error != 0 ? error : back_to_cut_save(fd, path, file, survey);
}

void dCleanUpSave(int fd, const std::string& path, const dSaveSurvey& survey) {
    struct stat file;
    if (::fstat(fd, &file) != 0) return;
    remove_save_files(path, file, survey);
    dRemoveSaveMark(fd);
}

std::vector<std::string> dFoundVersions(const dSaveSurvey& survey) {
    std::vector<std::string> versions = survey.mark.earlier;
    for (const std::string* path : {&survey.old_path, &survey.new_path})
        if (!path->empty()) versions.push_back(*path);
    return versions;
}

std::vector<std::string> dLeaveVersionsToUser(const dSaveSurvey& survey) {
    for (const auto* fd : {&survey.old_fd, &survey.new_fd})
        if (*fd) dMarkSaveFile(fd->get(), nullptr);
    return dFoundVersions(survey);
}

int dMarkSaveFile(int fd, const char* kind) {
    const int result = kind ? ::fsetxattr(fd, dSaveFileAttribute, kind, std::strlen(kind), 0)
                            : ::fremovexattr(fd, dSaveFileAttribute);
    return result == 0 || errno == ENOTSUP || errno == ENODATA ? 0 : errno;
}

int dSettleBeforeSave(int fd, const std::string& path, dSaveSurvey* survey,
                      std::vector<std::string>* left) {
    left->clear();
    if (const int error = dSurveySave(fd, path, survey)) return error;
    switch (survey->state) {
    case State::none:
        return 0;
    case State::prepared:
    case State::complete:
    case State::unchanged:
        dCleanUpSave(fd, path, *survey);
        survey->state = State::none;
        return 0;
    case State::torn:
    case State::changed:
        break;
    }
    *left = dFoundVersions(*survey);
    return 0;
}
