#pragma once
// The templates of the system gallery, written as composer documents: logos in the four
// logo categories, buttons and photo frames made from the user gallery's shapes, and the
// gradation files of the "Grade" folder (a small canvas whose background is a gradient).
//
// Shapes and textures are named to the objects by their paths relative to the gallery
// folder, so the documents do not carry the folder they were made in; they are read from
// the current folder, which the caller sets to the gallery folder.

#include <filesystem>
#include <string>
#include <vector>

/// Each writes its documents below `gallery` (the "Gallery" folder, also the current
/// folder) and answers the paths written; empty when one fails.
std::vector<std::filesystem::path> WriteLogoTemplates(const std::filesystem::path& gallery);
std::vector<std::filesystem::path> WriteButtonTemplates(const std::filesystem::path& gallery);
std::vector<std::filesystem::path> WriteFrameTemplates(const std::filesystem::path& gallery);
std::vector<std::filesystem::path> WriteGradations(const std::filesystem::path& gallery);
