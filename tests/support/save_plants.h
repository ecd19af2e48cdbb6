#pragma once
// What a test plants beside a file to stand for what a save left, or for what another user
// or a copy puts there: the tag of a save's file and the mark of an in-place save, written
// as the library writes them.

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "core/safe_save/file_identity.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/save_backup.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_id.h"
#include "core/safe_save/save_mark.h"

/// The identity of the file or folder at `path` (all zero when it cannot be opened).
inline dFileIdentity identity_of(const std::string& path) {
    dFileIdentity identity;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        dIdentityOf(fd, &identity);
        ::close(fd);
    }
    return identity;
}

inline dSaveId new_save_id() {
    dSaveId id;
    dNewSaveId(&id);
    return id;
}

/// Tags the file at `path` as a file of `kind` that the save `save` of `target` made in the
/// folder it lies in; whether the tag was set.
inline bool tag_as_save_file(const std::string& path, const char* kind, const dSaveId& save,
                             const std::string& target) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const dSaveFileTag tag{kind, save, identity_of(dFolderOf(path)), identity_of(target)};
    const bool tagged = dTagSaveFile(fd, tag) == 0;
    ::close(fd);
    return tagged;
}

/// The file at `path` as a mark names it, made by the save `save`.
inline dSaveFileName save_file_name(const std::string& path, const dSaveId& save) {
    dSaveFileName name;
    name.save = save;
    name.folder = dFolderOf(path);
    name.folder_id = identity_of(name.folder);
    name.name = dNameOf(path);
    return name;
}

/// Sets `mark` on the file at `path` as its attribute; whether it was set.
inline bool put_mark(const std::string& path, const dSaveMark& mark) {
    const std::string text = dSaveMarkText(mark);
    return ::setxattr(path.c_str(), dSaveMarkAttribute, text.data(), text.size(), 0) == 0;
}

/// What settling a file found: whether it is torn, and the report.
struct Settled {
    bool torn = false;
    dTornFileReport report{};
};

inline Settled settle(const std::string& path) {
    Settled settled;
    settled.torn = dSettleSaveBackupsOf(path.c_str(), &settled.report);
    return settled;
}

/// Whether the report names `path` anywhere.
inline bool names(const dTornFileReport& report, const std::string& path) {
    const std::string all =
        std::string(report.before) + "\n" + report.saved + "\n" + report.earlier;
    return all.find(path) != std::string::npos;
}
