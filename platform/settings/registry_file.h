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
// A key with subkeys but no values has no line of its own (its subkeys' lines create it),
// so the file grows with the tree, not with the square of its depth. Lines may end in
// CR LF.
// Quoted names and texts escape '\', '"' and every control byte (\n, \r, \t, \xHH).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings/registry_tree.h"

namespace platform {

/// Files larger than this are not settings files; they are not read, and never replaced.
inline constexpr size_t kMaxRegistryFileSize = 16u << 20;

/// What identifies one version of a file: a save renames a new file into place and an edit
/// in place changes its size or times, so a different stamp means the file changed.
struct RegistryFileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const RegistryFileStamp&) const = default;
};

/// The stamp of the file as it is now (`exists` false when it cannot be found).
RegistryFileStamp StampRegistryFile(const std::filesystem::path& file);

/// What reading a settings file found.
enum class RegistryFileState {
    missing,    ///< no file yet: an empty tree, which the first write creates
    read,       ///< every line parsed
    damaged,    ///< lines that do not parse were skipped; everything else is in the tree
    unreadable, ///< the file exists but cannot be read: it is never to be replaced
};

struct RegistryFileRead {
    RegistryFileState state = RegistryFileState::missing;
    /// Why an unreadable file cannot be read (an errno value).
    int error = 0;
    /// The bytes of a damaged file, to be kept beside it before it is first replaced.
    std::string damaged_text;
    /// The stamp of the file that was read.
    RegistryFileStamp stamp;
};

/// The text of a whole tree.
std::string FormatRegistryFile(const RegistryNode& root);

/// Parses a whole file into `root`, which must be empty, keeping every key and value line
/// that parses. False when anything was skipped: a line that does not parse (with the
/// values that follow a key line that does not), a wrong first line, a last line without
/// its newline, or a file over the size limit (which gives nothing at all).
bool ParseRegistryFile(std::string_view text, RegistryNode& root);

/// Reads the file into `root`, which must be empty. The file is opened without blocking and
/// only a regular file within the size limit is read; anything else that exists is
/// unreadable and leaves the tree empty.
RegistryFileRead LoadRegistryFile(const std::filesystem::path& file, RegistryNode& root);

/// Writes the tree through a safe save (see platform/save/replace_file.h); on failure the old
/// file stays as it was and `error` (when given) receives the errno value (EFBIG for a
/// tree whose file would be over the size limit).
bool SaveRegistryFile(const std::filesystem::path& file, const RegistryNode& root,
                      int* error = nullptr);

} // namespace platform
