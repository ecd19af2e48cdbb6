#include "animator/utils/file_dialog_paths.h"

namespace {

/// The NUL-ended string at `at` (the buffer's end ends it too).
std::string string_at(const std::string& buffer, std::size_t at) {
    if (at >= buffer.size()) return {};
    return buffer.substr(at, buffer.find('\0', at) - at);
}

/// The offset of the string after the one at `at`, or kNoMorePaths when that one is empty
/// or missing.
std::size_t next_string(const std::string& buffer, std::size_t at) {
    const std::size_t end = buffer.find('\0', at);
    if (end == std::string::npos || end + 1 >= buffer.size() || buffer[end + 1] == '\0')
        return kNoMorePaths;
    return end + 1;
}

} // namespace

std::string GetNextPathName(std::size_t& position, const FileDialogResult& dialog) {
    if (position == kNoMorePaths || position >= dialog.buffer.size()) {
        position = kNoMorePaths;
        return {};
    }
    const std::string& buffer = dialog.buffer;
    const std::string folder = string_at(buffer, 0);
    if (position == 0) {
        const std::size_t first_name = next_string(buffer, 0);
        if (!dialog.multiple_selection || first_name == kNoMorePaths) {
            position = kNoMorePaths;
            return folder;
        }
        position = first_name;
    }
    const std::string name = string_at(buffer, position);
    position = next_string(buffer, position);
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + '/' + name;
}
