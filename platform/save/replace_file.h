#pragma once
// Replacing a file's contents so that a failure never destroys what was there: the bytes go
// through the image library's safe save (a synced temporary file beside the target, renamed
// over it; links written through, the old mode kept, read-only targets refused).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform {

/// Writes `bytes` as the whole new contents of `file`. False when any step fails; the old
/// file then stands unchanged, no temporary file is left behind and `error` (when given)
/// receives the errno value of the failure (EACCES or EROFS for a target the user cannot
/// write, ENOSPC for a full disk, EEXIST when another file appeared at the name of a new
/// file while it was written).
bool ReplaceFileContents(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                         int* error = nullptr);

/// Writes a copy of the regular file `source` as the whole new contents of `file`, as
/// ReplaceFileContents does; EINVAL when the source is not a regular file (a FIFO or a
/// device is never read, so it cannot hang the program).
bool ReplaceFileWithCopy(const std::filesystem::path& file, const std::filesystem::path& source,
                         int* error = nullptr);

/// Why a save failed with `error` (the errno value ReplaceFileContents gave), for a
/// message: what was wrong with the file's folder or disk, or with the folder where saves
/// into hard-linked files keep the records of their backups, named, when that was it.
std::string SaveFailureText(int error);

/// The step that writes the new bytes to the temporary file: 0, or the errno value of the
/// failure. Tests put in one that fails as a full or read-only disk would; null restores
/// the real one.
using ReplaceFileWriter = int (*)(int descriptor, std::span<const uint8_t> bytes);
void SetReplaceFileWriter(ReplaceFileWriter writer);

} // namespace platform
