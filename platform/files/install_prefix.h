#pragma once
// Where the suite is installed. An installation keeps its programs in "bin" and its data
// (gallery, samples, help, the machine's settings) beside that folder, so a program that
// runs from an installation's "bin" finds its data there, wherever the tree was installed,
// staged or moved to. A program that runs from anywhere else (the build tree, a test) uses
// the prefix the build was configured with.

#include <filesystem>
#include <string>

namespace platform {

/// The installation a program at `program` belongs to: the folder above its folder when
/// that folder is named "bin"; empty otherwise.
std::filesystem::path InstallationOfProgram(const std::filesystem::path& program);

/// The prefix the build was configured with (/opt/tramlight4 by default).
std::string ConfiguredInstallPrefix();

/// Where the suite is installed: the installation of the running program (found through
/// /proc/self/exe), else the configured prefix.
std::string InstallPrefix();

} // namespace platform
