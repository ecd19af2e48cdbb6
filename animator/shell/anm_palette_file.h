#pragma once
// Palette files (".ctb"): one colormap in the image library's native stream.

#include <filesystem>

class dColormap;

/// Writes the colormap to `path` so that a failure leaves the file that was there as it
/// was. False on failure.
bool SavePaletteFile(const std::filesystem::path& path, const dColormap& colormap);
/// Reads a colormap; false, `colormap` untouched, when the file is missing or no palette.
bool LoadPaletteFile(const std::filesystem::path& path, dColormap& colormap);
