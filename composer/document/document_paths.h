#pragma once
// The parts of a path that the composer shows and compares: the folder it lies in (shared
// with the animator, platform/files/path_folder.h) and the file's title.

#include <string>

#include "platform/files/path_folder.h"

/// The file name without its folder and without its extension (from the last dot of the
/// name on); "" for a name that is only an extension.
std::string GetPathTitle(const std::string& path);
