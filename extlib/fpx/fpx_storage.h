#pragma once
// The structured storage of a FlashPix file: storages and streams in an OLE2 compound file,
// read and written through libgsf.

#include <array>
#include <string>
#include <vector>

#include "fpx/fpx_bytes.h"

namespace fpx {

/// Names from the root storage down to a storage or stream.
using Path = std::vector<std::string>;
using ClassId = std::array<uint8_t, 16>;

/// A compound file opened for reading; it stays open until the reader ends.
class StorageReader {
  public:
    StorageReader() = default;
    StorageReader(const StorageReader&) = delete;
    StorageReader& operator=(const StorageReader&) = delete;
    ~StorageReader();

    enum class Opened {
        Yes,
        No,      ///< the file cannot be opened, is no regular file or no compound file
        Damaged, ///< a compound file whose directory is beyond the bounds (fpx_directory.h)
    };
    /// Opens path without waiting (for a FIFO's writer or a lease's break) and reads it
    /// through that one descriptor, once it is known to be a regular file whose directory
    /// is within the bounds.
    Opened open(const char* path);
    /// The class id of the storage at path (the root for an empty path); false when there
    /// is no such storage.
    bool class_id(const Path& storage, ClassId& out) const;
    /// Reads the stream at path; false when it is missing or above limit bytes (no stream
    /// is taken larger than the file that holds it).
    bool read(const Path& stream, size_t limit, Bytes& out) const;

  private:
    void* root_ = nullptr; ///< the GsfInfile of the root storage
    size_t file_size_ = 0;
};

/// A storage or stream to write.
struct Node {
    std::string name;
    bool storage = false;
    ClassId class_id{};
    Bytes data;                 ///< a stream's bytes
    std::vector<Node> children; ///< a storage's entries, in this order
};

/// Writes root's entries as a compound file (root's class id on the root storage) through
/// the image library's safe save: a file that was at path stays as it was unless every byte
/// was written, and keeps its owner, attributes, mode and links.
bool write_tree(const char* path, const Node& root);

/// Whether a save of path can start (the folder takes new files and an existing file is
/// writable).
bool can_create(const char* path);

} // namespace fpx
