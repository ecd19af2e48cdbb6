#include "core/safe_save/save_survey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "core/safe_save/content_digest.h"
#include "core/safe_save/in_place_write.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/torn_file.h"

namespace {

using State = dSaveSurvey::State;

/// How the mark names a file: as the save's backup, as the new bytes it writes, or else.
enum class Slot { backup, new_bytes, cut_backup, cut_new_bytes, earlier };

/// What a file the mark names is, where the file system keeps no tags: the mark then lies in
/// this user's own state folder, and says it.
dSaveFileTag tag_from_mark(const dSaveMark& mark, Slot slot, const dSaveFileName& named) {
    dSaveFileTag tag;
    tag.save = named.save;
    tag.kind = dSaveFileVersion;
    switch (slot) {
    case Slot::backup:
        if (!mark.writing) tag.kind = dSaveFilePart;
        tag.role = dVersionRole::old_bytes;
        tag.bytes = mark.old_bytes;
        tag.writes = mark.new_bytes;
        break;
    case Slot::new_bytes:
        if (!mark.writing && !mark.restore) tag.kind = dSaveFileTemporary;
        tag.role = dVersionRole::new_bytes;
        tag.bytes = mark.new_bytes;
        break;
    case Slot::cut_backup:
        tag.role = dVersionRole::old_bytes;
        tag.bytes = mark.cut_old_bytes;
        tag.writes = mark.cut_new_bytes;
        break;
    case Slot::cut_new_bytes:
        tag.role = dVersionRole::new_bytes;
        tag.bytes = mark.cut_new_bytes;
        break;
    case Slot::earlier:
        tag.role = named.role;
        tag.bytes = named.bytes;
        tag.writes = named.writes;
        break;
    }
    return tag;
}

bool same_inode(const dFileIdentity& one, const dFileIdentity& other) {
    return one.device == other.device && one.inode == other.inode;
}

/// The ways the mark names each file, one bit a slot.
using Slots = std::vector<unsigned>;

bool named_as(unsigned slots, Slot slot) {
    return (slots & (1u << unsigned(slot))) != 0;
}

/// The files the mark names, each proven once, with what it is and how the mark names it.
class Gathering {
  public:
    Gathering(dSaveSurvey* survey, const std::string& path) : survey_(survey), path_(path) {}

    /// 0, or the errno value of a file that could not be opened or read just now: nothing is
    /// decided then. The versions of a cut save come before the new bytes, which a restore
    /// takes from among them: where no tag tells, the cut save's lines say most of them.
    int all() {
        const dSaveMark& mark = survey_->mark;
        add(mark.backup, Slot::backup);
        // A kill while the backup was copied, or between its tagging and its naming, leaves
        // it under the name of its part.
        dSaveFileName part = mark.backup;
        part.name += dInPlaceBackupPartSuffix;
        add(part, Slot::backup);
        if (mark.has_cut()) {
            add(mark.cut_backup, Slot::cut_backup);
            add(mark.cut_temporary, Slot::cut_new_bytes);
        }
        add(mark.temporary, Slot::new_bytes);
        for (const dSaveFileName& named : mark.earlier)
            add(named, Slot::earlier);
        return failure_;
    }

    const Slots& slots() const { return slots_; }

  private:
    void add(const dSaveFileName& named, Slot slot) {
        if (failure_ != 0 || named.empty()) return;
        dSaveFileFound found =
            dOpenSaveFile(named, survey_->file, path_, survey_->mark.in_state_folder, &failure_);
        if (!found) return;
        dFileIdentity identity;
        if ((failure_ = dIdentityOf(found.fd.get(), &identity)) != 0) return;
        for (size_t i = 0; i < seen_.size(); ++i)
            if (same_inode(seen_[i], identity)) {
                slots_[i] |= 1u << unsigned(slot);
                return;
            }
        dSaveFile file;
        file.tag = found.tagged ? found.tag : tag_from_mark(survey_->mark, slot, named);
        file.name = named;
        file.name.folder = dFolderOf(found.path);
        file.found = std::move(found);
        if (file.tag.whole()) {
            dContentDigest digest;
            if ((failure_ = dDigestOfFile(file.found.fd.get(), &digest)) != 0) return;
            file.whole = digest == file.tag.bytes;
        }
        survey_->files.push_back(std::move(file));
        seen_.push_back(identity);
        slots_.push_back(1u << unsigned(slot));
    }

    dSaveSurvey* survey_;
    const std::string& path_;
    std::vector<dFileIdentity> seen_;
    Slots slots_;
    int failure_ = 0;
};

int fd_of(const dSaveFile& file) {
    return file.found.fd.get();
}

bool is_old(const dSaveFile& file) {
    return file.whole && file.tag.role == dVersionRole::old_bytes;
}

/// What the file holds beside the versions, save by save: the pairs that tear it, the saves
/// it holds the new bytes of (and the versions those wrote), and the saves that never
/// changed it.
struct Findings {
    std::vector<std::pair<int, int>> torn;
    std::vector<dSaveId> complete;
    std::vector<int> written;
    std::vector<dSaveId> unchanged;
    /// Saves a version of which another save put into the file (Restore Before, Finish the
    /// Save): the user chose it, and the other versions of that save are the user's.
    std::vector<dSaveId> chosen;
    /// Whether the file holding a save's old bytes shows that the save never changed it: not
    /// where somebody else may write the file, who could have written them back.
    bool old_bytes_prove = true;
    /// The outcome for the pair the mark names as its own save's, where both are whole.
    dSaveOutcome named_pair = dSaveOutcome::old_bytes;
};

bool listed(const std::vector<dSaveId>& saves, const dSaveId& save) {
    for (const dSaveId& listed_save : saves)
        if (listed_save == save) return true;
    return false;
}

int compare_old(int fd, const dSaveSurvey& survey, const Slots& slots, int old,
                Findings* findings) {
    const std::vector<dSaveFile>& files = survey.files;
    const dSaveFile& before = files[size_t(old)];
    bool paired = false;
    for (size_t j = 0; j < files.size(); ++j) {
        const dSaveFile& written = files[j];
        if (int(j) == old || !written.whole || written.tag.bytes != before.tag.writes) continue;
        paired = true;
        dSaveOutcome outcome = dSaveOutcome::other;
        if (const int error = dCompareWithVersions(fd, fd_of(before), fd_of(written), &outcome))
            return error;
        if (named_as(slots[size_t(old)], Slot::backup) && named_as(slots[j], Slot::new_bytes))
            findings->named_pair = outcome;
        if (outcome == dSaveOutcome::torn) findings->torn.emplace_back(old, int(j));
        if (outcome == dSaveOutcome::new_bytes) {
            findings->complete.push_back(before.tag.save);
            findings->written.push_back(int(j));
            if (!(written.tag.save == before.tag.save))
                findings->chosen.push_back(written.tag.save);
        }
        if (outcome == dSaveOutcome::old_bytes && findings->old_bytes_prove)
            findings->unchanged.push_back(before.tag.save);
    }
    if (paired) return 0;
    bool same = false;
    if (const int error = dSameBytes(fd, fd_of(before), &same)) return error;
    if (same && findings->old_bytes_prove) findings->unchanged.push_back(before.tag.save);
    return 0;
}

/// A version of new bytes whose save's old bytes are gone (removed as the save finished):
/// the file holding it whole is that save complete.
int compare_lone_new(int fd, const dSaveSurvey& survey, int index, Findings* findings) {
    const dSaveFile& written = survey.files[size_t(index)];
    for (const dSaveFile& other : survey.files)
        if (is_old(other) && other.tag.writes == written.tag.bytes) return 0;
    bool same = false;
    if (const int error = dSameBytes(fd, fd_of(written), &same)) return error;
    if (same) {
        findings->complete.push_back(written.tag.save);
        findings->written.push_back(index);
    }
    return 0;
}

/// Whether somebody else than this user may write the file open at `fd`.
bool others_may_write(int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0;
}

int find(int fd, const dSaveSurvey& survey, const Slots& slots, Findings* findings) {
    findings->old_bytes_prove = !others_may_write(fd);
    for (size_t i = 0; i < survey.files.size(); ++i) {
        const dSaveFile& file = survey.files[i];
        int error = 0;
        if (is_old(file)) error = compare_old(fd, survey, slots, int(i), findings);
        if (file.whole && file.tag.role == dVersionRole::new_bytes)
            error = compare_lone_new(fd, survey, int(i), findings);
        if (error != 0) return error;
    }
    return 0;
}

/// Whether the mark's own lines disagree with what the tags of the files it names say: who
/// changed them is not this user's save.
bool disagrees(const dSaveSurvey& survey, const Slots& slots, const Findings& findings) {
    const dSaveMark& mark = survey.mark;
    for (size_t i = 0; i < survey.files.size(); ++i) {
        const dSaveFile& file = survey.files[i];
        if (!file.found.tagged) continue;
        const dSaveFileTag& tag = file.tag;
        if (named_as(slots[i], Slot::backup)) {
            if (!(tag.save == mark.save)) return true;
            if (!tag.partial() && !(tag.whole() && tag.role == dVersionRole::old_bytes))
                return true;
            if (mark.writing &&
                (!tag.whole() || tag.bytes != mark.old_bytes || tag.writes != mark.new_bytes))
                return true;
        }
        if (named_as(slots[i], Slot::new_bytes)) {
            if ((tag.save == mark.save) == mark.restore) return true;
            if (!mark.restore && !tag.partial() && tag.role != dVersionRole::new_bytes) return true;
            if (mark.writing && (!tag.whole() || tag.bytes != mark.new_bytes)) return true;
        }
    }
    // A save that says it never changed the file, whose own versions say it did.
    return !mark.writing && (findings.named_pair == dSaveOutcome::torn ||
                             findings.named_pair == dSaveOutcome::other);
}

/// Which torn pair is asked about: the one of the save the mark names where it tears the
/// file, else the first found.
std::pair<int, int> asked_pair(const dSaveSurvey& survey, const Findings& findings) {
    for (const auto& pair : findings.torn)
        if (survey.files[size_t(pair.first)].tag.save == survey.mark.save) return pair;
    return findings.torn.front();
}

/// Marks the files whose saves are done as settled: the partial files of every save (none
/// ever changed the file), and where `whole_may_go`, the versions a save wrote into the file,
/// and every file of a save the file holds the new bytes of whole or that never changed it
/// (but one a version of which another save put back: the user chose that one, and the
/// others stay the user's, however far that save got).
void settle(dSaveSurvey* survey, const Findings& findings, bool whole_may_go) {
    for (size_t i = 0; i < survey->files.size(); ++i) {
        dSaveFile& file = survey->files[i];
        if (int(i) == survey->old_version || int(i) == survey->new_version) continue;
        if (file.tag.partial()) {
            file.settled = true;
            continue;
        }
        if (!whole_may_go || !file.whole) continue;
        const dSaveId& save = file.tag.save;
        bool written = false;
        for (const int index : findings.written)
            written = written || index == int(i);
        file.settled =
            written || (!listed(findings.chosen, save) &&
                        (listed(findings.complete, save) || listed(findings.unchanged, save)));
    }
}

/// What a whole file tells where only a record in the state folder names the save: on a file
/// system that tells no file apart from an earlier one on the same inode, it may be a new
/// file rebuilt from one version after the torn one was deleted. So the versions are not
/// taken for copies of it; they stay, named, as beside a file written since.
bool rebuilt_maybe(const dSaveSurvey& survey) {
    return survey.mark.in_state_folder && !survey.file.told_apart();
}

void decide(dSaveSurvey* survey, const Slots& slots, const Findings& findings) {
    survey->disagrees = disagrees(*survey, slots, findings);
    const bool holds_whole = !findings.complete.empty() || !findings.unchanged.empty();
    if (!findings.torn.empty()) {
        const auto pair = asked_pair(*survey, findings);
        survey->old_version = pair.first;
        survey->new_version = pair.second;
        survey->state = State::torn;
    } else if (holds_whole && !survey->disagrees && !rebuilt_maybe(*survey)) {
        survey->state = State::whole;
    } else {
        survey->state = State::changed;
    }
    // A whole version goes only where the file provably holds one, by the versions' own tags.
    settle(survey, findings, holds_whole && !survey->disagrees && !rebuilt_maybe(*survey));
    if (survey->state == State::changed && !survey->carries()) survey->state = State::none;
}

/// A mark on another inode was copied with the file's bytes (cp -a, a backup tool): it
/// tells nothing of this file. It goes where the file is this user's.
void drop_copied_mark(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) dRemoveSaveMark(fd);
}

bool reaches_a_folder(const dSaveMark& mark, const std::string& path) {
    if (dOpenSaveFolder(mark.backup, path) || dOpenSaveFolder(mark.temporary, path)) return true;
    for (const dSaveFileName& named : mark.earlier)
        if (dOpenSaveFolder(named, path)) return true;
    return false;
}

} // namespace

bool dSaveSurvey::carries() const {
    if (state == State::unreachable) return true;
    for (const dSaveFile& file : files)
        if (!file.settled) return true;
    return false;
}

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
    Gathering gathering(survey, path);
    if (const int error = gathering.all()) return error;
    if (survey->files.empty()) {
        survey->state = reaches_a_folder(survey->mark, path) ? State::none : State::unreachable;
        return 0;
    }
    Findings findings;
    if (const int error = find(fd, *survey, gathering.slots(), &findings)) return error;
    decide(survey, gathering.slots(), findings);
    return 0;
}

int dSettleBeforeSave(int fd, const std::string& path, dSaveSurvey* survey) {
    if (const int error = dSurveySave(fd, path, survey)) return error;
    dRemoveSettledFiles(survey);
    return 0;
}

void dRemoveSettledFiles(dSaveSurvey* survey) {
    for (dSaveFile& file : survey->files) {
        if (!file.settled) continue;
        // A version somebody linked elsewhere is not this save's alone to remove: it stays,
        // the user's, and is named.
        if (dLinkedElsewhere(file.found.fd.get())) {
            file.settled = false;
            continue;
        }
        dRemoveSaveFile(file.found);
    }
    if (survey->state == State::none && survey->carries()) survey->state = State::changed;
}

std::vector<std::string> dLeaveVersionsToUser(const dSaveSurvey& survey) {
    std::vector<std::string> paths;
    for (const dSaveFile& file : survey.files) {
        if (file.settled) continue;
        dUntagSaveFile(fd_of(file));
        paths.push_back(file.found.path);
    }
    return paths;
}

std::vector<dSaveFileName> dRetargetVersions(const dSaveSurvey& survey, const dFileIdentity& file) {
    std::vector<dSaveFileName> retargeted;
    for (const dSaveFile& version : survey.files) {
        if (version.settled || !version.found.tagged) continue;
        dSaveFileTag tag = version.tag;
        tag.target = file;
        if (dTagSaveFile(fd_of(version), tag) == 0) retargeted.push_back(version.name);
    }
    return retargeted;
}

std::vector<std::string> dOtherVersions(const dSaveSurvey& survey) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < survey.files.size(); ++i) {
        const dSaveFile& file = survey.files[i];
        if (file.settled || int(i) == survey.old_version || int(i) == survey.new_version) continue;
        if (file.tag.partial()) continue;
        paths.push_back(file.found.path);
    }
    return paths;
}

dSaveFileName dVersionName(const dSaveFile& file) {
    dSaveFileName name = file.name;
    if (file.tag.whole()) {
        name.role = file.tag.role;
        name.bytes = file.tag.bytes;
        name.writes = file.tag.writes;
    }
    return name;
}

std::vector<dSaveFileName> dVersionNames(const dSaveSurvey& survey) {
    std::vector<dSaveFileName> names;
    if (survey.state == State::unreachable) {
        const dSaveMark& mark = survey.mark;
        names = mark.earlier;
        for (const dSaveFileName* named : {&mark.backup, &mark.temporary})
            if (!named->empty()) names.push_back(*named);
        return names;
    }
    for (const dSaveFile& file : survey.files)
        if (!file.settled) names.push_back(dVersionName(file));
    return names;
}

bool dMarkIsOwn(int fd, const dSaveSurvey& survey) {
    struct stat st;
    return survey.mark.in_state_folder ||
           (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0);
}
