#include "core/safe_save/save_backup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/safe_save/in_place_write.h"
#include "core/safe_save/locked_file.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_folder.h"
#include "core/safe_save/save_survey.h"
#include "core/safe_save/stale_save_files.h"
#include "core/safe_save/unique_fd.h"

namespace {

using State = dSaveSurvey::State;

void copy_out(const std::string& text, char* out, size_t capacity) {
    const size_t size = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), size);
    out[size] = '\0';
}

void report_versions(const std::vector<std::string>& earlier, const std::string& before,
                     const std::string& saved, dTornFileReport* report) {
    std::string lines;
    for (const std::string& path : earlier)
        lines += path + "\n";
    copy_out(lines, report->earlier, sizeof report->earlier);
    copy_out(before, report->before, sizeof report->before);
    copy_out(saved, report->saved, sizeof report->saved);
}

/// The file at `path`, opened through its folder and locked; `busy` tells when another
/// program held the lock for the whole wait.
dUniqueFd open_locked(const char* path, int flags, dFilePlace* place, bool* busy = nullptr) {
    if (const int error = dPlaceOf(path, place)) {
        errno = error;
        return {};
    }
    dUniqueFd fd = dOpenLockedAt(place->folder.get(), place->name, flags);
    if (!fd && busy) *busy = errno == EBUSY;
    return fd;
}

void report_state_error(int error, dTornFileReport* report) {
    std::string folder;
    if (dLastStateFolderError(&folder) == error) {
        report->state_error = error;
        copy_out(folder, report->state_folder, sizeof report->state_folder);
    }
}

/// Whether this user may write the file open at `fd`, at `place`.
bool may_write(const dFilePlace& place, int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && (st.st_mode & 0222) != 0 &&
           ::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string path_of(const dSaveFile* file) {
    return file ? file->found.path : std::string();
}

/// The versions the survey found of the save the mark names, for a message about a file
/// written since.
const dSaveFile* named_version(const dSaveSurvey& survey, const dSaveFileName& named) {
    for (const dSaveFile& file : survey.files)
        if (!file.settled && file.name.save == named.save && file.name.name == named.name)
            return &file;
    return nullptr;
}

/// A torn file: asked about where this user may write it, else told once.
bool report_torn(int fd, const dFilePlace& place, const dSaveSurvey& survey,
                 dTornFileReport* report) {
    const std::vector<std::string> others = dOtherVersions(survey);
    const std::string before = path_of(survey.torn_old()), saved = path_of(survey.torn_new());
    if (may_write(place, fd)) {
        report_versions(others, before, saved, report);
        return true;
    }
    // Only someone who may write the file can choose between the versions: they are told,
    // once.
    if (!dAlreadyTold(survey.file, survey.torn_old()->tag.save)) {
        report->read_only = 1;
        report_versions(others, before, saved, report);
    }
    return false;
}

/// Versions that stay beside a file that opens as it is: they are the user's from now on,
/// named once.
void leave_to_user(int fd, const dSaveSurvey& survey, dTornFileReport* report) {
    const dSaveFile* before = named_version(survey, survey.mark.backup);
    const dSaveFile* saved = named_version(survey, survey.mark.temporary);
    std::vector<std::string> others;
    for (const std::string& path : dLeaveVersionsToUser(survey))
        if (path != path_of(before) && path != path_of(saved)) others.push_back(path);
    dRemoveSaveMark(fd);
    if (!before && !saved && others.empty()) return;
    report->changed = 1;
    report_versions(others, path_of(before), path_of(saved), report);
}

bool settle(const char* path, dTornFileReport* report) {
    dFilePlace place;
    bool busy = false;
    const dUniqueFd fd = open_locked(path, O_RDONLY, &place, &busy);
    report->busy = busy;
    if (!fd) return false;
    dRemoveStaleSaveFiles(place);
    dSaveSurvey survey;
    dClearStateFolderError();
    if (const int error = dSurveySave(fd.get(), place.path(), &survey)) {
        report_state_error(error, report);
        return false;
    }
    dRemoveSettledFiles(&survey);
    switch (survey.state) {
    case State::none:
        if (!survey.files.empty() || !survey.mark.save.empty()) dRemoveSaveMark(fd.get());
        return false;
    case State::torn:
        return report_torn(fd.get(), place, survey, report);
    case State::unreachable:
        // Where the versions were made is said only by a mark nobody else could have set.
        if (dMarkIsOwn(fd.get(), survey)) {
            report->unreachable = 1;
            copy_out(survey.mark.backup.folder, report->made_in, sizeof report->made_in);
        }
        return false;
    case State::whole:
    case State::changed:
        break;
    }
    leave_to_user(fd.get(), survey, report);
    return false;
}

int keep(const char* path, const char* before) {
    dFilePlace place;
    const dUniqueFd fd = open_locked(path, O_RDONLY, &place);
    if (!fd) return errno ? errno : EINVAL;
    dSaveSurvey survey;
    if (const int error = dSurveySave(fd.get(), place.path(), &survey)) return error;
    if (survey.state != State::torn) return EAGAIN;
    if (survey.torn_old()->found.path != before) return ENOENT;
    dRemoveSettledFiles(&survey);
    dLeaveVersionsToUser(survey);
    return dRemoveSaveMark(fd.get());
}

int restore(const char* path, const char* version, dTornVersion which) {
    dClearStateFolderError();
    dFilePlace place;
    const dUniqueFd fd = open_locked(path, O_RDWR, &place);
    if (!fd) return errno ? errno : EINVAL;
    // A save by rename may have put another file under the name while this one waited.
    if (!dNameNamesFile(place.folder.get(), place.name, fd.get())) return EAGAIN;
    dSaveSurvey survey;
    if (const int error = dSurveySave(fd.get(), place.path(), &survey)) return error;
    if (survey.state != State::torn) return EAGAIN;
    // The version is the one its own tag proves it now, which must still lie where the
    // question named it: names swapped meanwhile put in nothing.
    const dSaveFile* chosen = which == dTornBefore ? survey.torn_old() : survey.torn_new();
    if (chosen->found.path != version) return ENOENT;
    dNewBytes source;
    source.fd = chosen->found.fd.get();
    source.name = chosen->name;
    source.restore = true;
    dNewBytesFile left = dNewBytesFile::yours;
    return dWriteInPlaceLocked(fd.get(), place, source, &left);
}

} // namespace

bool dSettleSaveBackupsOf(const char* path, dTornFileReport* report) {
    if (report) std::memset(report, 0, sizeof *report);
    if (!path || !*path || !report) return false;
    try {
        return settle(path, report);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int dKeepSaveBackup(const char* path, const char* before) {
    if (!path || !before) return EINVAL;
    try {
        return keep(path, before);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

int dRestoreSaveBackup(const char* path, const char* version, dTornVersion which) {
    if (!path || !version || (which != dTornBefore && which != dTornSaved)) return EINVAL;
    try {
        return restore(path, version, which);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

int dSaveStateFolderError(char* folder, size_t capacity) {
    std::string name;
    const int error = dLastStateFolderError(&name);
    if (name.empty()) name = dSaveStateFolder();
    if (folder && capacity > 0) copy_out(name, folder, capacity);
    return error;
}

int dLastSaveLeftFileTorn() {
    return dLeftTorn() ? 1 : 0;
}
