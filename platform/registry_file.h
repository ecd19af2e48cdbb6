#pragma once
// The file of one settings root: a small line-based text format, read with every size
// bounded and written atomically (a temporary file beside it, then a rename).
//
//   tramlight-settings 1
//   key "Software" "Norvane"
//   value "Top" sz "/opt/tramlight4"
//   value "Count" dword 5
//
// Each key line names a key by its full path and is followed by the key's values; keys
// come in depth-first order, so reading the file back rebuilds the same insertion order.
// Quoted names and texts escape '\', '"' and every control byte (\n, \r, \t, \xHH).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/registry_tree.h"

namespace platform {

/// Files larger than this are not settings files; they read as empty.
inline constexpr size_t kMaxRegistryFileSize = 16u << 20;

/// The text of a whole tree.
std::string FormatRegistryFile(const RegistryNode& root);

/// Parses a whole file into `root`, which must be empty; false (and `root` left empty) on
/// any fault of syntax or limits, or when the last line lacks its newline.
bool ParseRegistryFile(std::string_view text, RegistryNode& root);

/// Reads the file into `root`; a missing, unreadable, oversized or corrupt file gives an
/// empty tree.
void LoadRegistryFile(const std::filesystem::path& file, RegistryNode& root);

/// Writes the tree to a temporary file in the same folder and renames it over `file`; on
/// failure the temporary file is removed and the old file stays as it was.
bool SaveRegistryFile(const std::filesystem::path& file, const RegistryNode& root);

} // namespace platform
