#pragma once
// The parts of a path that the composer shows and compares: the folder it lies in and the
// file's title.

#include <string>

/// The folder part of the path, ending with its "/"; empty for a bare file name.
std::string GetPathFolder(const std::string& path);
/// The file name without its folder and without its extension (from the last dot of the
/// name on); "" for a name that is only an extension.
std::string GetPathTitle(const std::string& path);
