/*
 * Cuts paths at "/" purely as text, resolving neither links nor ".."; only dAbsolutePath asks the
 * system, for the working folder.
 */
#include "core/safe_save/path_parts.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

std::string dFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty for a path ending in "/": "a/b/" gives "", and dFolderOf gives "a/b".
std::string dNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : std::string();
}

std::vector<std::string> dPathNames(const std::string& path) {
    std::vector<std::string> names;
    for (size_t start = 0; start <= path.size();) {
        // After the last "/", npos is cut down to the size, so `start` passes it and the loop
        // ends.
        const size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}
