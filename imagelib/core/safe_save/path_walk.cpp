#include "core/safe_save/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "core/safe_save/path_parts.h"

namespace {

constexpr int kMaxLinks = 40;

/// The folders walked through, from "/" on, and the name of each in the one before it.
struct WalkedFolders {
    std::vector<dUniqueFd> folders;
    std::vector<std::string> names;

    int top() const { return folders.back().get(); }
    void back_to_root() {
        folders.resize(1);
        names.clear();
    }
    std::string path() const {
        std::string path;
        for (const std::string& name : names)
            path += "/" + name;
        return path.empty() ? "/" : path;
    }
};

/// Puts the names of `path` on `rest`, the first on top (rest is taken from its back).
void push_names(const std::string& path, std::vector<std::string>* rest) {
    const std::vector<std::string> names = dPathNames(path);
    rest->insert(rest->end(), names.rbegin(), names.rend());
}

/// Whether the link open at `link` in the folder open at `folder` may be followed: in a
/// sticky folder that everybody may write, only a link of this user's or of the folder's owner.
bool may_follow(int folder, int link) {
    struct stat in, st;
    if (::fstat(folder, &in) != 0 || ::fstat(link, &st) != 0) return false;
    const bool shared = (in.st_mode & S_ISVTX) && (in.st_mode & S_IWOTH);
    return !shared || st.st_uid == ::geteuid() || st.st_uid == in.st_uid;
}

/// The text of the link open at `link`; 0 or the errno value.
int read_link(int link, std::string* text) {
    char target[PATH_MAX];
    const ssize_t size = ::readlinkat(link, "", target, sizeof target);
    if (size < 0) return errno;
    if (size == 0 || size_t(size) == sizeof target) return size == 0 ? ENOENT : ENAMETOOLONG;
    text->assign(target, size_t(size));
    return 0;
}

/// Where the walk starts: the path made absolute against the working folder.
int absolute(const std::string& path, std::string* out) {
    if (!path.empty() && path[0] == '/') {
        *out = path;
        return 0;
    }
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder)) return errno;
    *out = std::string(folder) + "/" + path;
    return 0;
}

} // namespace

int dWalkPath(const std::string& path, dUniqueFd* folder, std::string* folder_path,
              std::string* name) {
    if (path.empty()) return ENOENT;
    std::string start;
    if (const int error = absolute(path, &start)) return error;
    dUniqueFd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root) return errno;
    WalkedFolders walk;
    walk.folders.push_back(std::move(root));
    std::vector<std::string> rest;
    push_names(start, &rest);
    name->clear();
    for (int links = 0; !rest.empty();) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            if (walk.folders.size() > 1) {
                walk.folders.pop_back();
                walk.names.pop_back();
            }
            continue;
        }
        dUniqueFd fd(::openat(walk.top(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!fd && !(rest.empty() && errno == ENOENT)) return errno;
        struct stat st;
        if (fd && ::fstat(fd.get(), &st) != 0) return errno;
        if (!fd || (rest.empty() && !S_ISLNK(st.st_mode))) {
            // The last name: the file, whatever it is, or none yet.
            *name = part;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            walk.folders.push_back(std::move(fd));
            walk.names.push_back(part);
            continue;
        }
        if (!S_ISLNK(st.st_mode)) return ENOTDIR;
        if (++links > kMaxLinks) return ELOOP;
        if (!may_follow(walk.top(), fd.get())) return EACCES;
        std::string target;
        if (const int error = read_link(fd.get(), &target)) return error;
        if (target[0] == '/') walk.back_to_root();
        push_names(target, &rest);
    }
    *folder = dUniqueFd(::openat(walk.top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!*folder) return errno;
    *folder_path = walk.path();
    return 0;
}

dUniqueFd dOpenWalkedFolder(const std::string& path) {
    dUniqueFd folder;
    std::string folder_path, name;
    if (const int error = dWalkPath(path, &folder, &folder_path, &name)) {
        errno = error;
        return {};
    }
    if (name.empty()) return folder;
    return dUniqueFd(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}
