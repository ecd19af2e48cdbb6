#include "core/safe_save/save_survey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "core/safe_save/in_place_write.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/torn_file.h"

namespace {

using State = dSaveSurvey::State;

/// Opens a file the mark names, proven a file of the save that made it for this file.
dSaveFileFound open_named(const dSaveSurvey& survey, const dSaveFileName& named,
                          const std::string& path, int* failure = nullptr) {
    return dOpenSaveFile(named, survey.file, path, survey.mark.in_state_folder, failure);
}

/// Opens a whole version the mark names: found, proven and holding `bytes`.
dSaveFileFound open_version(const dSaveSurvey& survey, const dSaveFileName& named,
                            const dContentDigest& bytes, const std::string& path, int* failure) {
    dSaveFileFound found = open_named(survey, named, path, failure);
    dContentDigest digest;
    const int error = found ? dDigestOfFile(found.fd.get(), &digest) : 0;
    if (error != 0) *failure = error;
    if (found && (error != 0 || digest != bytes)) found = dSaveFileFound();
    return found;
}

State by_digest(int fd, const dSaveMark& mark) {
    dContentDigest now;
    if (dDigestOfFile(fd, &now) != 0) return State::changed;
    return now == mark.new_bytes   ? State::complete
           : now == mark.old_bytes ? State::unchanged
                                   : State::changed;
}

State by_bytes(int fd, const dSaveSurvey& survey, int* error) {
    dSaveOutcome outcome = dSaveOutcome::other;
    *error = dCompareWithVersions(fd, survey.old_version.fd.get(), survey.new_version.fd.get(),
                                  &outcome);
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

/// A mark on another inode was copied with the file's bytes (cp -a, a backup tool): it
/// tells nothing of this file. It goes where the file is this user's.
void drop_copied_mark(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) dRemoveSaveMark(fd);
}

/// What a whole file tells where only a record in the state folder names the save: on a file
/// system that tells no file apart from an earlier one on the same inode, it may be a new
/// file rebuilt from one version after the torn one was deleted. So the versions are not
/// taken for copies of it; they stay, named, as beside a file written since.
State weighed(State state, const dSaveSurvey& survey) {
    const bool whole = state == State::complete || state == State::unchanged;
    return whole && survey.mark.in_state_folder && !survey.file.told_apart() ? State::changed
                                                                             : state;
}

/// The state of a writing save's file, from its versions or, without both, their digests.
int writing_state(int fd, const std::string& path, dSaveSurvey* survey) {
    const dSaveMark& mark = survey->mark;
    int failure = 0;
    survey->old_version = open_version(*survey, mark.backup, mark.old_bytes, path, &failure);
    survey->new_version = open_version(*survey, mark.temporary, mark.new_bytes, path, &failure);
    // A version that could not be opened just now may be there: nothing is decided on it.
    if ((!survey->old_version || !survey->new_version) && failure != 0) return failure;
    if (survey->old_version && survey->new_version) {
        int error = 0;
        survey->state = weighed(by_bytes(fd, *survey, &error), *survey);
        return error;
    }
    // Without both versions a mix cannot be proven; the file may still be either whole.
    survey->state = weighed(by_digest(fd, mark), *survey);
    const bool reached =
        dOpenSaveFolder(mark.backup, path) || dOpenSaveFolder(mark.temporary, path);
    if (survey->state == State::changed && !reached) survey->state = State::unreachable;
    return 0;
}

dSaveFileName found_name(const dSaveFileName& named, const dSaveFileFound& found) {
    dSaveFileName name = named;
    name.folder = dFolderOf(found.path);
    return name;
}

} // namespace

int dSurveySave(int fd, const std::string& path, dSaveSurvey* survey) {
    *survey = dSaveSurvey();
    bool found = false;
    if (const int error = dGetSaveMark(fd, &survey->mark, &found)) return error;
    if (!found) return 0;
    if (const int error = dIdentityOf(fd, &survey->file)) return error;
    if (!survey->mark.file.same_file(survey->file)) {
        drop_copied_mark(fd);
        survey->mark = dSaveMark();
        return 0;
    }
    // Earlier versions are named to the user only where they prove themselves files of the
    // saves the mark says made them.
    for (const dSaveFileName& named : survey->mark.earlier)
        if (dSaveFileFound version = open_named(*survey, named, path)) {
            survey->earlier_names.push_back(found_name(named, version));
            survey->earlier.push_back(std::move(version));
        }
    if (!survey->mark.writing) {
        survey->state = State::prepared;
        return 0;
    }
    return writing_state(fd, path, survey);
}

bool dReturnToCutSave(int fd, const std::string& path, const dSaveSurvey& survey, int* error) {
    *error = 0;
    if (!survey.never_changed() || !survey.mark.has_cut()) return false;
    dRemoveOwnFiles(survey, path);
    *error = dPutSaveMark(fd, survey.mark.cut_mark());
    return *error == 0;
}

void dRemoveOwnFiles(const dSaveSurvey& survey, const std::string& path) {
    const dSaveMark& mark = survey.mark;
    // A restore takes a whole version of the cut save for its new bytes: until they are in,
    // that version stays.
    const bool keep_new = mark.restore && survey.state != State::complete;
    if (survey.state == State::prepared) {
        dSaveFileName part = mark.backup;
        part.name += dInPlaceBackupPartSuffix;
        for (const dSaveFileName* named : {&mark.backup, &std::as_const(part), &mark.temporary}) {
            if (named == &mark.temporary && keep_new) continue;
            dRemoveSaveFile(open_named(survey, *named, path));
        }
        return;
    }
    // The versions found were proven and checked against their digests already.
    dRemoveSaveFile(survey.old_version);
    if (!keep_new) dRemoveSaveFile(survey.new_version);
}

std::vector<std::string> dLeaveVersionsToUser(const dSaveSurvey& survey) {
    for (const dSaveFileFound& version : survey.earlier)
        dUntagSaveFile(version.fd.get());
    for (const dSaveFileFound* version : {&survey.old_version, &survey.new_version})
        if (*version) dUntagSaveFile(version->fd.get());
    return dFoundVersions(survey);
}

std::vector<dSaveFileName> dRetargetVersions(const dSaveSurvey& survey, const dFileIdentity& file) {
    std::vector<dSaveFileName> retargeted;
    const auto retarget = [&](const dSaveFileFound& version, dSaveFileName name) {
        dSaveFileTag tag;
        bool tagged = false;
        if (dReadSaveFileTag(version.fd.get(), &tag, &tagged) != 0 || !tagged) return;
        tag.target = file;
        if (dTagSaveFile(version.fd.get(), tag) == 0) retargeted.push_back(std::move(name));
    };
    for (size_t i = 0; i < survey.earlier.size(); ++i)
        retarget(survey.earlier[i], survey.earlier_names[i]);
    if (survey.old_version)
        retarget(survey.old_version, found_name(survey.mark.backup, survey.old_version));
    if (survey.new_version)
        retarget(survey.new_version, found_name(survey.mark.temporary, survey.new_version));
    return retargeted;
}

std::vector<std::string> dFoundVersions(const dSaveSurvey& survey) {
    std::vector<std::string> paths;
    for (const dSaveFileFound& version : survey.earlier)
        paths.push_back(version.path);
    for (const dSaveFileFound* version : {&survey.old_version, &survey.new_version})
        if (*version) paths.push_back(version->path);
    return paths;
}

std::vector<dSaveFileName> dVersionNames(const dSaveSurvey& survey) {
    std::vector<dSaveFileName> names = survey.earlier_names;
    if (survey.state == State::unreachable) {
        names.push_back(survey.mark.backup);
        names.push_back(survey.mark.temporary);
        return names;
    }
    if (survey.old_version) names.push_back(found_name(survey.mark.backup, survey.old_version));
    if (survey.new_version) names.push_back(found_name(survey.mark.temporary, survey.new_version));
    return names;
}

int dSettleBeforeSave(int fd, const std::string& path, dSaveSurvey* survey) {
    int error = dSurveySave(fd, path, survey);
    if (error != 0) return error;
    if (dReturnToCutSave(fd, path, *survey, &error)) error = dSurveySave(fd, path, survey);
    if (error != 0) return error;
    switch (survey->state) {
    case State::prepared:
    case State::complete:
    case State::unchanged:
        dRemoveOwnFiles(*survey, path);
        survey->old_version = dSaveFileFound();
        survey->new_version = dSaveFileFound();
        survey->state = State::none;
        break;
    case State::none:
    case State::torn:
    case State::changed:
    case State::unreachable:
        break;
    }
    return 0;
}
