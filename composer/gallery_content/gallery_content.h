#pragma once
// The whole starter gallery, written below one "Gallery" folder.

#include <filesystem>
#include <string>

/// Replaces `gallery` with a freshly drawn gallery: the user gallery's shapes and strip
/// pictures, the textures, the Effect Palette's sample, the gradations and the logo,
/// button and frame templates. Works in `gallery` as the current folder. An empty string
/// on success, else what failed.
std::string WriteGallery(const std::filesystem::path& gallery);
