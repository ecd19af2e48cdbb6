/*
 * Converts palettes between a colormap and its file, preparing each result aside so that a failure
 * does not spoil the target.
 */
#include "animator/shell/anm_palette_file.h"

#include <vector>

#include "core/model/colormap.h"
#include "platform/save/replace_file.h"

namespace {

/// Room for the stream of the largest colormap with its header.
constexpr int kPaletteStreamCapacity = 64 * 1024;

} // namespace

bool SavePaletteFile(const std::filesystem::path& path, const dColormap& colormap) {
    std::vector<uint8_t> bytes(kPaletteStreamCapacity);
    const int length = colormap.write(bytes.data(), int(bytes.size()));
    // Checked before the file is touched, so an empty stream does not replace an existing palette.
    if (length <= 0) return false;
    bytes.resize(size_t(length));
    return platform::ReplaceFileContents(path, bytes);
}

bool LoadPaletteFile(const std::filesystem::path& path, dColormap& colormap) {
    // Read into a local so that `colormap` changes only on success.
    dColormap read;
    if (read.read(path.c_str()) <= 0) return false;
    colormap = read;
    return true;
}
