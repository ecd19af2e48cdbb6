#pragma once
// The samples installed with the suite, drawn by the project's own code: the animations (a
// bouncing ball, and two animations of two pictures joined by the animator's own
// transitions) and still pictures of their own.

#include <filesystem>
#include <string>
#include <vector>

/// Writes the samples into `folder` (made when missing); the names of the files that could
/// not be written, empty when all were.
std::vector<std::string> WriteSampleAnimations(const std::filesystem::path& folder);
/// Writes the still pictures (PNG) into `folder` (made when missing); the names of the
/// files that could not be written, empty when all were.
std::vector<std::string> WriteSamplePictures(const std::filesystem::path& folder);
