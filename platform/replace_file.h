#pragma once
// Replacing a file's contents so that a failure never destroys what was there: the bytes go
// to a new temporary file beside it, which is flushed and then renamed over the old file.

#include <cstdint>
#include <filesystem>
#include <span>

namespace platform {

/// Writes `bytes` as the whole new contents of `file` (mode 0644). False when any step
/// fails; the old file then stands unchanged and no temporary file is left behind.
bool ReplaceFileContents(const std::filesystem::path& file, std::span<const uint8_t> bytes);

} // namespace platform
