/*
 * Tells why a path cannot be read, from its file status first and the process's read permission
 * second.
 */
#include "composer/shell/file_access.h"

#include <unistd.h>

std::string FileAccessProblem(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // The type is tested on its own, as a missing file can also set `error`.
    if (status.type() == std::filesystem::file_type::not_found) return "the file does not exist";
    if (status.type() == std::filesystem::file_type::directory) return "it is a folder, not a file";
    if (!error && ::access(path.c_str(), R_OK) != 0) return "permission to read it is denied";
    return {};
}
