#pragma once
// What a picture file's own bytes say when opening it goes wrong: that it is empty, not a
// picture at all, a different kind than its name says or too large to hold, and whether a
// JPEG that opened is whole. The loader only knows that it failed; these tell the user why.

#include <cstdint>
#include <filesystem>
#include <string>

/// The most pixels a picture may have: its 32-bit pixels must fit one buffer that the image
/// library can address.
inline constexpr int64_t kMaxPicturePixels = 0x7FFFFFFF / 4;

/// Why a file that did not load is no picture the program can open, as a clause for the
/// user ("the file is empty"); empty when its bytes show no better cause than the loader's.
std::string PictureFailureCause(const std::filesystem::path& path);

/// True for a JPEG file whose picture data ends before its end marker: the loader opens
/// it and shows what it has, and the missing part as plain grey.
bool JpegEndsEarly(const std::filesystem::path& path);
