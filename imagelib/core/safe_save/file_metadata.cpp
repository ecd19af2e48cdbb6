#include "core/safe_save/file_metadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// Names of the attributes that hold POSIX ACLs ("system.posix_acl_access" and, on a
/// folder, "system.posix_acl_default").
constexpr std::string_view kAclPrefix = "system.posix_acl_";

bool is_acl(const std::string& name) {
    return std::string_view(name).starts_with(kAclPrefix);
}

/// The saves' own attributes (the mark of an in-place save, the mark of a save's files)
/// belong to one file and never travel to another.
bool is_saves_own(const std::string& name) {
    return std::string_view(name).starts_with("user.quor105.");
}

/// Calls `query(buffer, size)` (a listxattr or getxattr) until the answer fits; the bytes,
/// or errno set and false. The kernel bounds both lists and values at 64 KiB.
template <class Query> bool query_bytes(Query&& query, std::vector<char>& out) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t needed = query(nullptr, 0);
        if (needed < 0) return false;
        out.resize(size_t(needed));
        const ssize_t got = query(out.data(), out.size());
        if (got >= 0) {
            out.resize(size_t(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    errno = ERANGE;
    return false;
}

/// The attribute names in a NUL-separated list.
std::vector<std::string> split_names(const std::vector<char>& list) {
    std::vector<std::string> names;
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::find(list.begin() + long(start), list.end(), '\0') - list.begin();
        if (end > start) names.emplace_back(list.data() + start, end - start);
        start = end + 1;
    }
    return names;
}

/// A file system without attributes has none to copy.
bool no_attributes(int error) {
    return error == ENOTSUP || error == ENODATA;
}

/// Keeps owner and group where the process may: root keeps both, another user may give
/// the file a group of their own, and otherwise the file stays theirs.
int copy_owner(const struct stat& from, int to) {
    if (::fchown(to, from.st_uid, from.st_gid) == 0) return 0;
    if (errno != EPERM) return errno;
    if (::fchown(to, uid_t(-1), from.st_gid) != 0 && errno != EPERM) return errno;
    return 0;
}

/// Makes the attributes of `to` those of `from`, as far as the process may set them.
int copy_attributes(const char* from, int to) {
    std::vector<char> list;
    if (!query_bytes([&](char* b, size_t n) { return ::listxattr(from, b, n); }, list))
        return no_attributes(errno) ? 0 : errno;
    const std::vector<std::string> names = split_names(list);
    if (query_bytes([&](char* b, size_t n) { return ::flistxattr(to, b, n); }, list)) {
        for (const std::string& own : split_names(list))
            if (!is_saves_own(own) && std::find(names.begin(), names.end(), own) == names.end())
                ::fremovexattr(to, own.c_str());
    }
    std::vector<char> value;
    for (const std::string& name : names) {
        const char* key = name.c_str();
        if (is_saves_own(name)) continue;
        if (!query_bytes([&](char* b, size_t n) { return ::getxattr(from, key, b, n); }, value)) {
            // Gone since it was listed, or one this process may not read.
            if (errno == ENODATA || !is_acl(name)) continue;
            return errno;
        }
        if (::fsetxattr(to, key, value.data(), value.size(), 0) != 0 && is_acl(name)) return errno;
    }
    return 0;
}

} // namespace

int dCopyFileMetadata(const char* from, const struct stat& from_status, int to) {
    if (const int error = copy_owner(from_status, to)) return error;
    if (const int error = copy_attributes(from, to)) return error;
    // Last: a change of owner clears the set-id bits, and the mode's group bits are the
    // ACL's mask, which the ACL just set already holds.
    return ::fchmod(to, from_status.st_mode & 07777) == 0 ? 0 : errno;
}
