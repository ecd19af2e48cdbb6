#pragma once
// Starting another program of the suite: the program file and its arguments are handed to
// the system as they are, never through a shell, so no argument is ever split or
// interpreted.

#include <string>
#include <vector>

namespace platform {

/// Starts the program detached from this one; true when it started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments = {});

} // namespace platform
