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
#include "core/safe_save/save_survey.h"
#include "core/safe_save/stale_save_files.h"
#include "core/safe_save/unique_fd.h"

namespace {

using State = dSaveSurvey::State;

std::string real_path(const char* path) {
    char resolved[PATH_MAX];
    return ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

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

bool settle(const char* path, dTornFileReport* report) {
    dRemoveStaleSaveFiles(real_path(path));
    const dUniqueFd fd = dOpenLocked(path, O_RDONLY);
    if (!fd) return false;
    dSaveSurvey survey;
    dClearStateFolderError();
    if (const int error = dSurveySave(fd.get(), path, &survey)) {
        std::string folder;
        if (dLastStateFolderError(&folder) == error) {
            report->state_error = error;
            copy_out(folder, report->state_folder, sizeof report->state_folder);
        }
        return false;
    }
    switch (survey.state) {
    case State::none:
        return false;
    case State::prepared:
    case State::complete:
    case State::unchanged:
        // Versions that earlier saves left to the user are named once, with the mark.
        if (!survey.mark.earlier.empty()) {
            report->changed = 1;
            report_versions(survey.mark.earlier, "", "", report);
        }
        dCleanUpSave(fd.get(), path, survey);
        return false;
    case State::torn:
        report_versions(survey.mark.earlier, survey.old_path, survey.new_path, report);
        return true;
    case State::changed:
        break;
    }
    dLeaveVersionsToUser(survey);
    dRemoveSaveMark(fd.get());
    report->changed = 1;
    report_versions(survey.mark.earlier, survey.old_path, survey.new_path, report);
    return false;
}

int keep(const char* path, const char* before) {
    const dUniqueFd fd = dOpenLocked(path, O_RDONLY);
    if (!fd) return errno ? errno : EINVAL;
    dSaveSurvey survey;
    if (const int error = dSurveySave(fd.get(), path, &survey)) return error;
    if (survey.state != State::torn) return EAGAIN;
    if (survey.old_path != before) return ENOENT;
    dLeaveVersionsToUser(survey);
    return dRemoveSaveMark(fd.get());
}

int restore(const char* path, const char* version) {
    dClearStateFolderError();
    const dUniqueFd fd = dOpenLocked(path, O_RDWR);
    if (!fd) return errno ? errno : EINVAL;
    // A save by rename may have put another file under the name while this one waited.
    if (!dPathNamesFile(path, fd.get())) return EAGAIN;
    dSaveSurvey survey;
    if (const int error = dSurveySave(fd.get(), path, &survey)) return error;
    if (survey.state != State::torn) return EAGAIN;
    const bool before = survey.old_path == version;
    if (!before && survey.new_path != version) return ENOENT;
    const int source = before ? survey.old_fd.get() : survey.new_fd.get();
    dNewBytesFile left = dNewBytesFile::yours;
    return dWriteInPlaceLocked(fd.get(), path, source, version, &left);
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
