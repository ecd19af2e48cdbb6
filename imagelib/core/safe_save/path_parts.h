#pragma once
// The folder, the name and the absolute form of a path, as the saves use them to place their
// temporary files and backups beside the file they replace.

#include <string>
#include <vector>

/// The folder of `path`: "." for a bare name, "/" for a name at the root.
std::string dFolderOf(const std::string& path);

/// The last component of `path`.
std::string dNameOf(const std::string& path);

/// `path` made absolute against the working folder, so that a record names its files
/// wherever it is read; empty when the working folder cannot be had.
std::string dAbsolutePath(const std::string& path);

/// The names `path` is made of, in order: empty names (of "//" and a leading or trailing "/")
/// left out, "." and ".." kept.
std::vector<std::string> dPathNames(const std::string& path);
