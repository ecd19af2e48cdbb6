#pragma once
// The strip pictures of the logo outline and logo effect pages: one small picture of a
// letter per kind, in the user gallery's "Logo/Outline" and "Logo/Effect" folders. The
// pages take the i-th file (sorted by name) for kind i, so the names begin with the kind.

#include <filesystem>
#include <vector>

/// Writes the five outline pictures (None, Normal, Hollow, Enclose, Invert) and the seven
/// effect pictures (None, Blur, Motion, Drop Shadow, Cut Out, Emboss, Flame) below
/// `user_gallery`; the paths written, outlines first; empty when one fails.
std::vector<std::filesystem::path> WriteKindPictures(const std::filesystem::path& user_gallery);
