#include "animator/utils/path_names.h"

#include <climits>

namespace {

constexpr char kSeparator = '/';
constexpr const char* kEllipsis = "/...";

/// The offset of the file name: just after the last separator.
std::size_t name_start(const std::string& path) {
    const std::size_t slash = path.rfind(kSeparator);
    return slash == std::string::npos ? 0 : slash + 1;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string GetPathFileName(const std::string& path) {
    return path.substr(name_start(path));
}

std::string GetPathFileTitle(const std::string& path) {
    const std::string name = GetPathFileName(path);
    return name.substr(0, name.rfind('.'));
}

int SplitNumberedName(const std::string& name, std::string& prefix, std::string& suffix,
                      int& digits) {
    if (name.empty()) return -1;
    // Stepping by bytes is safe in UTF-8: no byte of a multibyte character is an ASCII
    // digit.
    std::size_t end = name.size();
    while (end > 0 && !is_digit(name[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && is_digit(name[begin - 1]))
        --begin;
    prefix = name.substr(0, begin);
    suffix = name.substr(end);
    digits = int(end - begin);
    constexpr int kLargest = INT_MAX - 1;
    int value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int d = name[i] - '0';
        value = value > (kLargest - d) / 10 ? kLargest : value * 10 + d;
    }
    return value;
}

void AbbreviatePath(std::string& path, std::size_t max_length, bool keep_name) {
    if (path.size() <= max_length) return;
    const std::size_t name_at = name_start(path);
    const std::size_t name_length = path.size() - name_at;
    if (max_length < name_length) {
        path = keep_name ? path.substr(name_at) : std::string();
        return;
    }
    // The volume: the root and the first folder ("/home" of "/home/u/x/a.gif"), the bare
    // root for a name right below it, or the first folder of a relative path.
    std::size_t volume = path.find(kSeparator);
    if (volume == 0 && name_at > 1) volume = path.find(kSeparator, 1);
    if (volume == std::string::npos || max_length < volume + 5 + name_length) {
        path = path.substr(name_at);
        return;
    }
    // Drop whole folders after the volume until volume + "/..." + the rest fits.
    std::size_t rest = volume;
    while (volume + 4 + (path.size() - rest) > max_length) {
        const std::size_t next = path.find(kSeparator, rest + 1);
        if (next == std::string::npos || next >= name_at) break;
        rest = next;
    }
    path = path.substr(0, volume) + kEllipsis + path.substr(rest);
}
