/*
 * Cuts a path just after its last slash, searching from the right.
 */
#include "platform/files/path_folder.h"

std::string GetPathFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
