#pragma once
// Why a file named by the user cannot be read at all, told before any reading starts.

#include <filesystem>
#include <string>

/// "the file does not exist", "it is a folder, not a file", "permission to read it is
/// denied", or empty when the file is there and may be read.
std::string FileAccessProblem(const std::filesystem::path& path);
