#pragma once
// Exports that create, destroy, read and write BMP file objects. The caller owns what the
// creating functions return and destroys it with dDestroyBMPImageFile.

#include "core/api/quor_api.h"
#include "formats/bmp/bmp_image_file.h"

QUOR_API_BEGIN

/// A new empty file object; null when memory runs out.
dBMPImageFile* dCreateBMPImageFile();
/// A copy of src (an empty one for null); null when the copy fails.
dBMPImageFile* dCreateBMPImageFile(const dBMPImageFile* src);
/// Destroys a file object; null is ignored.
void dDestroyBMPImageFile(dBMPImageFile* file);

/// A new file object read from the source with the monitor attached; null on failure.
dBMPImageFile* dReadBMPImageFile(const unsigned char* buffer, int length,
                                 const dMonitorArg* monitor);
dBMPImageFile* dReadBMPImageFile(const char* path, const dMonitorArg* monitor);
dBMPImageFile* dReadBMPImageFile(int descriptor, const dMonitorArg* monitor);
dBMPImageFile* dReadBMPImageFile(HANDLE handle, const dMonitorArg* monitor);

/// Writes the file object's image: the bytes written or a negative code; dErrNoSource for null.
int dWriteBMPImageFile(const dBMPImageFile* file, unsigned char* buffer, int capacity);
int dWriteBMPImageFile(const dBMPImageFile* file, const char* path);
int dWriteBMPImageFile(const dBMPImageFile* file, int descriptor);
int dWriteBMPImageFile(const dBMPImageFile* file, HANDLE handle);

QUOR_API_END
