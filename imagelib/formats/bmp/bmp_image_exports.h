#pragma once
// Exports that create, destroy, read and write BMP images. The caller owns what the
// creating functions return and destroys it with dDestroyBMPImage.

#include "core/api/quor_api.h"
#include "formats/bmp/bmp_image.h"

QUOR_API_BEGIN

/// A new empty BMP image; null when memory runs out.
dBMPImage* dCreateBMPImage();
/// A copy of src (an empty image for null); null when the copy fails.
dBMPImage* dCreateBMPImage(const dBMPImage* src);
/// A new image with set_dimension(info, bits): bits referenced when given, else allocated.
dBMPImage* dCreateBMPImage(const BMP_Info* info, unsigned char* bits);
/// Deletes an image; null is ignored.
void dDestroyBMPImage(dBMPImage* image);

/// A new image read from the source with the monitor attached; null when reading fails.
dBMPImage* dReadBMPImage(const unsigned char* buffer, int length, const dMonitorArg* monitor);
dBMPImage* dReadBMPImage(const char* path, const dMonitorArg* monitor);
dBMPImage* dReadBMPImage(int descriptor, const dMonitorArg* monitor);
dBMPImage* dReadBMPImage(HANDLE handle, const dMonitorArg* monitor);

/// Writes the image as it is: the bytes written or a negative code; dErrNoSource for null.
int dWriteBMPImage(const dBMPImage* image, unsigned char* buffer, int capacity);
int dWriteBMPImage(const dBMPImage* image, const char* path);
int dWriteBMPImage(const dBMPImage* image, int descriptor);
int dWriteBMPImage(const dBMPImage* image, HANDLE handle);

/// Sets the OS/2 flag, then the compression: RLE4 for a 4-bit and RLE8 for an 8-bit
/// bottom-up image when rle is not 0, else none; then writes. RLE is not encoded, so
/// asking for it on such an image ends with dErrUnsupported and nothing written.
int dWriteBMPImage(dBMPImage* image, unsigned char* buffer, int capacity, int rle, int os2);
int dWriteBMPImage(dBMPImage* image, const char* path, int rle, int os2);
int dWriteBMPImage(dBMPImage* image, int descriptor, int rle, int os2);
int dWriteBMPImage(dBMPImage* image, HANDLE handle, int rle, int os2);

QUOR_API_END
