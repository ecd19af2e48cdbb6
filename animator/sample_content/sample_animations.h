#pragma once
// The sample animations installed with the suite, drawn by the project's own code: a
// bouncing ball, and two animations of two pictures joined by the animator's own
// transitions.

#include <filesystem>
#include <string>
#include <vector>

/// Writes the samples into `folder` (made when missing); the names of the files that could
/// not be written, empty when all were.
std::vector<std::string> WriteSampleAnimations(const std::filesystem::path& folder);
