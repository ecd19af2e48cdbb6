#pragma once
// Writes the generated pictures in the formats the gallery folders hold, through the
// project's own image library and toolkit writers, so that the programs read back exactly
// what their own readers expect.

#include <filesystem>

#include "core/model/image.h"

/// Each creates the folder and writes the picture; false when it cannot be written.
/// TIFF keeps the alpha channel (LZW compressed).
bool WriteTiff(const std::filesystem::path& path, const dDirectImage& image);
/// Opaque JPEG at quality 90.
bool WriteJpeg(const std::filesystem::path& path, const dDirectImage& image);
/// GIF of up to 256 colours, opaque.
bool WriteGif(const std::filesystem::path& path, const dDirectImage& image);
/// Uncompressed true-colour BMP.
bool WriteBmp(const std::filesystem::path& path, const dDirectImage& image);
