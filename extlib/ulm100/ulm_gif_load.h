#pragma once
// Reading a GIF file into the image an alias holds: the first frame with its colormap, the
// file's frame count kept beside it.

#include "ulm100/ulm100.h"

/// 0 and a new image in *out, or the reader's negative code (dErrMalformed for a file without a
/// usable first frame) and null.
int UlmLoadGif(const char* path, eIMonitor* monitor, eIndexLeaf** out);
