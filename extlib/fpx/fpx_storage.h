#pragma once
// The structured storage of a FlashPix file: named streams in an OLE2 compound file,
// read and written through libgsf.

#include <string>
#include <utility>
#include <vector>

#include "fpx_bytes.h"

namespace fpx {

using Stream = std::pair<std::string, Bytes>;

/// Reads the streams of the root storage whose names are given; false when the file is no
/// compound file or a stream is missing. A stream above `limit` bytes is refused.
bool read_streams(const char* path, const std::vector<std::string>& names, size_t limit,
                  std::vector<Bytes>& out);

/// Writes the streams into a new compound file beside path and puts it in path's place only
/// when every byte was written; an existing file stays as it was otherwise.
bool write_streams(const char* path, const std::vector<Stream>& streams);

/// Whether a file can be created beside path (the folder exists and takes new files).
bool can_create(const char* path);

} // namespace fpx
