#pragma once
// Exports that create, copy and destroy base image file objects. File objects belong to
// the caller and are destroyed through dDestroyImageFile (their virtual destructor).

#include "core/image_file.h"

/// A new empty base file object; null when memory runs out.
dImageFile* dCreateImageFile();
/// A copy of src (a new empty one for null); null when the copy fails.
dImageFile* dCreateImageFile(const dImageFile* src);
/// Destroys a file object of any format; null is ignored.
void dDestroyImageFile(dImageFile* file);
