/*
 * Clears a target's folder of the temporaries and backup parts that earlier saves left there. Each
 * directory entry passes two filters: its name must have the shape a save gives, then the opened
 * file's type, owner and tag must tie it to this folder and target. The name filter spares opening
 * unrelated files, while the tag decides. Removal gets the very descriptor that was checked, along
 * with the name.
 */
#include "core/safe_save/stale_save_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/safe_save/in_place_write.h"
#include "core/safe_save/save_file_tag.h"

namespace {

constexpr size_t kRandomDigits = 16;

bool is_stale_save_file(const char* entry, const std::string& name) {
    if (dIsSaveFileOf(entry, name.c_str(), dSaveTemporaryMark)) return true;
    const size_t size = std::strlen(entry);
    const size_t suffix = std::strlen(dInPlaceBackupPartSuffix);
    // The size test comes first: a shorter entry would make the unsigned subtraction wrap.
    if (size <= suffix || std::strcmp(entry + size - suffix, dInPlaceBackupPartSuffix) != 0)
        return false;
    const std::string stem(entry, size - suffix);
    return dIsSaveFileOf(stem.c_str(), name.c_str(), dInPlaceBackupMark);
}

/// Whether the file open at `fd` is a temporary or a backup part of this user's that a save
/// of the target with identity `target` (all zero when there is none) made in the folder
/// with identity `folder`.
bool left_by_a_save(int fd, const dFileIdentity& folder, const dFileIdentity& target) {
    struct stat st;
    dSaveFileTag tag;
    bool found = false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        dReadSaveFileTag(fd, &tag, &found) != 0 || !found)
        return false;
    // A tag with a zero target was written when no target existed yet, so it matches whatever has
    // that name now.
    const bool for_new_file = tag.target.device == 0 && tag.target.inode == 0;
    return (tag.kind == "temporary" || tag.kind == "part") && tag.folder.device == folder.device &&
           tag.folder.inode == folder.inode && (for_new_file || tag.target.same_file(target));
}

} // namespace

bool dIsSaveFileOf(const char* entry, const char* name, const char* mark) {
    const size_t name_size = std::strlen(name);
    const size_t mark_size = std::strlen(mark);
    // A shorter entry already differs at its terminator, so the second comparison never starts
    // past its end.
    if (std::strncmp(entry, name, name_size) != 0 ||
        std::strncmp(entry + name_size, mark, mark_size) != 0)
        return false;
    const char* digits = entry + name_size + mark_size;
    // For name "a" and mark ".save-", "a.save-0123456789abcdef" passes; with ".part" appended, 21
    // characters remain and it fails.
    if (std::strlen(digits) != kRandomDigits) return false;
    for (const char* p = digits; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

void dRemoveStaleSaveFiles(const dFilePlace& place) {
    dFileIdentity folder, target;
    if (dIdentityOf(place.folder.get(), &folder) != 0) return;
    // O_PATH needs no read permission on the target, and with O_NOFOLLOW a symbolic link is opened
    // itself.
    const dUniqueFd target_fd(
        ::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (target_fd && dIdentityOf(target_fd.get(), &target) != 0) return;
    // A listing of its own: the folder's descriptor stays the save's.
    dUniqueFd listing(::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(listing ? ::fdopendir(listing.get()) : nullptr,
                                                  ::closedir);
    if (!dir) return;
    // The stream owns the descriptor once fdopendir succeeds; releasing it earlier would leak it
    // on failure, and keeping it would close it twice.
    listing.release();
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_stale_save_file(entry->d_name, place.name)) continue;
        // O_NONBLOCK keeps a FIFO with a matching name from stalling the open; the regular-file
        // check then rejects it.
        const dUniqueFd fd(::openat(place.folder.get(), entry->d_name,
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd && left_by_a_save(fd.get(), folder, target))
            dRemoveSaveFile(place.folder.get(), entry->d_name, fd.get());
    }
}
