#pragma once
// Walking what an open-file dialog hands back, one full path at a time.

#include <cstddef>
#include <string>

/// An open-file dialog's result: its name buffer (strings ended by NUL; with multiple
/// selection the folder first, then one name per file, the list ended by an empty string)
/// and whether the dialog allowed multiple selection.
struct FileDialogResult {
    std::string buffer;
    bool multiple_selection = false;
};

/// The position after the last path.
inline constexpr std::size_t kNoMorePaths = std::string::npos;

/// The path at `position` (start at 0), moving the position on, to kNoMorePaths after the
/// last. Without multiple selection, or with a single file selected, the whole first string
/// comes once; otherwise each name joined to the folder, with a "/" between them unless the
/// folder already ends with one. Empty once the position is kNoMorePaths.
std::string GetNextPathName(std::size_t& position, const FileDialogResult& dialog);
