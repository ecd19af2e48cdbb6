#pragma once
// What a picture file's own bytes say when opening it goes wrong: that it is empty, not a
// picture at all, a different kind than its name says or too large to hold. The loader
// only knows that it failed; this tells the user why.

#include <filesystem>
#include <string>

/// Why a file that did not load is no picture the program can open, as a clause for the
/// user ("the file is empty"); empty when its bytes show no better cause than the loader's.
std::string PictureFailureCause(const std::filesystem::path& path);
