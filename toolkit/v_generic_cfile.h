#pragma once
// The library stream over an open platform file, through which the loader's savers write.

#include "core/io/vfile.h"

namespace platform {
class CFile;
}

/// A dVFile whose seek, read and write go to file; a write the file refuses counts 0 bytes.
dVFile vCFileStream(platform::CFile* file);
