#pragma once
// Exports that create, copy and destroy base image file objects. File objects belong to
// the caller and are destroyed through dDestroyImageFile (their virtual destructor).

#include "core/api/quor_api.h"
#include "core/model/image_file.h"

QUOR_API_BEGIN

/// A new empty base file object; null when memory runs out.
dImageFile* dCreateImageFile();
/// A copy of src (a new empty one for null); null when the copy fails.
dImageFile* dCreateImageFile(const dImageFile* src);
/// Destroys a file object of any format; null is ignored.
void dDestroyImageFile(dImageFile* file);

/// A new base file object with the monitor installed (null for none) that has read the
/// native image stream from the source; null when that read fails.
dImageFile* dReadImageFile(const unsigned char* buffer, int length, const dMonitorArg* monitor);
dImageFile* dReadImageFile(const char* path, const dMonitorArg* monitor);
dImageFile* dReadImageFile(int descriptor, const dMonitorArg* monitor);
dImageFile* dReadImageFile(HANDLE handle, const dMonitorArg* monitor);

/// The file's write to the target; dErrNoSource for a null file.
int dWriteImageFile(const dImageFile* file, unsigned char* buffer, int capacity);
int dWriteImageFile(const dImageFile* file, const char* path);
int dWriteImageFile(const dImageFile* file, int descriptor);
int dWriteImageFile(const dImageFile* file, HANDLE handle);

QUOR_API_END
