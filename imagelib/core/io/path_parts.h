#pragma once
// The folder and the name of a path, as the saves use them to place their temporary files
// and backups beside the file they replace.

#include <string>

/// The folder of `path`: "." for a bare name, "/" for a name at the root.
std::string dFolderOf(const std::string& path);

/// The last component of `path`.
std::string dNameOf(const std::string& path);
