#pragma once
// The application title of the running program (its window title and the name of its own
// settings key). Kept as Qt's application name, which each program sets at start-up.

#include <string>

namespace platform {

void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();

} // namespace platform
