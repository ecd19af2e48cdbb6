/*
 * Splits a path at its last slash: "/a/b" gives "/a" and "b", and a trailing slash leaves an empty
 * name.
 */
#include "core/io/path_parts.h"

std::string dFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string dNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
