/*
 * Tells files apart by device and inode, refined by birth time and generation where both sides
 * know them. dIdentityOf fills the record from an open descriptor. dIdentityText and
 * dParseIdentity carry it through one line of text, so their two formats must stay in step.
 */
#include "core/safe_save/file_identity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

bool dFileIdentity::same_file(const dFileIdentity& other) const {
    if (device != other.device || inode != other.inode) return false;
    // A birth time of zero stands for unknown, so a side without one cannot rule out a match.
    const bool both_born = (birth_seconds | birth_nanoseconds) != 0 &&
                           (other.birth_seconds | other.birth_nanoseconds) != 0;
    if (both_born &&
        (birth_seconds != other.birth_seconds || birth_nanoseconds != other.birth_nanoseconds))
        return false;
    return !(has_generation && other.has_generation && generation != other.generation);
}

int dIdentityOf(int fd, dFileIdentity* identity) {
    struct statx st;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0) return errno;
    // The major number takes the upper 32 bits: major 8, minor 1 gives 0x800000001.
    identity->device = (uint64_t(st.stx_dev_major) << 32) | st.stx_dev_minor;
    identity->inode = st.stx_ino;
    identity->birth_seconds = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : 0;
    identity->birth_nanoseconds = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_nsec : 0;
    int generation = 0;
    // A file system that refuses this request merely leaves the generation unknown; the call still
    // succeeds.
    identity->has_generation = ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
    identity->generation = identity->has_generation ? uint32_t(generation) : 0;
    return 0;
}

std::string dIdentityText(const dFileIdentity& file) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "file %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %d %" PRIu32 "\n",
                  file.device, file.inode, file.birth_seconds, file.birth_nanoseconds,
                  file.has_generation ? 1 : 0, file.generation);
    return text;
}

bool dParseIdentity(std::string* text, dFileIdentity* file) {
    const size_t end = text->find('\n');
    if (end == std::string::npos) return false;
    int has_generation = 0;
    char rest = 0;
    dFileIdentity parsed;
    // The trailing %c catches anything after the sixth field: the count is then 7 and the line is
    // refused. `text` and `file` change only once the checks have passed.
    if (std::sscanf(text->substr(0, end).c_str(),
                    "file %" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 " %d %" SCNu32 "%c",
                    &parsed.device, &parsed.inode, &parsed.birth_seconds, &parsed.birth_nanoseconds,
                    &has_generation, &parsed.generation, &rest) != 6 ||
        (has_generation != 0 && has_generation != 1))
        return false;
    parsed.has_generation = has_generation == 1;
    *file = parsed;
    text->erase(0, end + 1);
    return true;
}
