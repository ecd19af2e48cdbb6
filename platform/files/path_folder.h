#pragma once
// The folder part of a path, as both programs show and propose it ("/x/" of "/x/a.gif"):
// the open and save dialogs start there and the preferences keep it.

#include <string>

/// The folder with its trailing "/" ("/x/" of "/x/a.gif", "/x/" of "/x/"); empty for a
/// bare file name.
std::string GetPathFolder(const std::string& path);
