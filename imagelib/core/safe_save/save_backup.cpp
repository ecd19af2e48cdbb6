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

/// Surveys the file and, where a save that never changed it had found it torn, gives it the
/// cut save's mark back and surveys it again. 0 or the errno value.
int survey_settled(int fd, const dFilePlace& place, dSaveSurvey* survey) {
    int error = dSurveySave(fd, place.path(), survey);
    if (error == 0 && dReturnToCutSave(fd, place.path(), *survey, &error))
        error = dSurveySave(fd, place.path(), survey);
    return error;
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

std::vector<std::string> earlier_paths(const dSaveSurvey& survey) {
    std::vector<std::string> paths;
    for (const dSaveFileFound& version : survey.earlier)
        paths.push_back(version.path);
    return paths;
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
    if (const int error = survey_settled(fd.get(), place, &survey)) {
        report_state_error(error, report);
        return false;
    }
    const std::vector<std::string> earlier = earlier_paths(survey);
    switch (survey.state) {
    case State::none:
        return false;
    case State::prepared:
    case State::complete:
    case State::unchanged:
        // Versions that earlier saves left to the user are named once, with the mark.
        if (!earlier.empty()) {
            report->changed = 1;
            report_versions(earlier, "", "", report);
        }
        dRemoveOwnFiles(survey, place.path());
        for (const dSaveFileFound& version : survey.earlier)
            dUntagSaveFile(version.fd.get());
        dRemoveSaveMark(fd.get());
        return false;
    case State::torn:
        if (may_write(place, fd.get())) {
            report_versions(earlier, survey.old_version.path, survey.new_version.path, report);
            return true;
        }
        // Only someone who may write the file can choose between the versions: they are
        // told, once.
        if (!dAlreadyTold(survey.file, survey.mark.save)) {
            report->read_only = 1;
            report_versions(earlier, survey.old_version.path, survey.new_version.path, report);
        }
        return false;
    case State::unreachable:
        report->unreachable = 1;
        copy_out(survey.mark.backup.folder, report->made_in, sizeof report->made_in);
        report_versions(earlier, "", "", report);
        return false;
    case State::changed:
        break;
    }
    dLeaveVersionsToUser(survey);
    dRemoveSaveMark(fd.get());
    report->changed = 1;
    report_versions(earlier, survey.old_version.path, survey.new_version.path, report);
    return false;
}

int keep(const char* path, const char* before) {
    dFilePlace place;
    const dUniqueFd fd = open_locked(path, O_RDONLY, &place);
    if (!fd) return errno ? errno : EINVAL;
    dSaveSurvey survey;
    if (const int error = survey_settled(fd.get(), place, &survey)) return error;
    if (survey.state != State::torn) return EAGAIN;
    if (survey.old_version.path != before) return ENOENT;
    dLeaveVersionsToUser(survey);
    return dRemoveSaveMark(fd.get());
}

int restore(const char* path, const char* version) {
    dClearStateFolderError();
    dFilePlace place;
    const dUniqueFd fd = open_locked(path, O_RDWR, &place);
    if (!fd) return errno ? errno : EINVAL;
    // A save by rename may have put another file under the name while this one waited.
    if (!dNameNamesFile(place.folder.get(), place.name, fd.get())) return EAGAIN;
    dSaveSurvey survey;
    if (const int error = survey_settled(fd.get(), place, &survey)) return error;
    if (survey.state != State::torn) return EAGAIN;
    const bool before = survey.old_version.path == version;
    if (!before && survey.new_version.path != version) return ENOENT;
    dNewBytes source;
    source.fd = before ? survey.old_version.fd.get() : survey.new_version.fd.get();
    source.name = before ? survey.mark.backup : survey.mark.temporary;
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

int dRestoreSaveBackup(const char* path, const char* version) {
    if (!path || !version) return EINVAL;
    try {
        return restore(path, version);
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
