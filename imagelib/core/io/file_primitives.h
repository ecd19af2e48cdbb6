#pragma once
// The library's low-level file functions, one overload per kind of file: a descriptor, a
// HANDLE, a stdio FILE* and a caller's dVFile. The streams are built on them.

#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/io/vfile.h"

QUOR_API_BEGIN

/// Size of the block of the buffered file streams.
constexpr int dStreamBlockSize = 4096;

/// Reads until n bytes are in or the file gives no more; the count read (0 when n < 1).
int dReadFile(int descriptor, void* buffer, int n);
int dReadFile(HANDLE handle, void* buffer, int n);
int dReadFile(FILE* file, void* buffer, int n);
/// The read callback's answer; 0 without one.
int dReadFile(const dVFile& file, void* buffer, int n);

/// Writes until n bytes are out or the file takes no more; the count written.
int dWriteFile(int descriptor, const void* buffer, int n);
int dWriteFile(HANDLE handle, const void* buffer, int n);
int dWriteFile(FILE* file, const void* buffer, int n);
/// The write callback's answer; 0 without one.
int dWriteFile(const dVFile& file, const void* buffer, int n);

/// Moves to offset from whence (0 start, 1 current, 2 end); the new position or -1. Any
/// other whence answers -1 without touching the file.
long dLseekFile(int descriptor, long offset, int whence);
long dLseekFile(HANDLE handle, long offset, int whence);
long dLseekFile(FILE* file, long offset, int whence);
/// The seek callback's answer; -1 without one.
long dLseekFile(const dVFile& file, long offset, int whence);

/// dReadFile of size x count bytes; 0 when that product is negative or does not fit an int.
int dReadFileData(char* buffer, int size, int count, int descriptor);
int dReadFileData(char* buffer, int size, int count, HANDLE handle);
/// dWriteFile of size x count bytes, with the same limits.
int dWriteFileData(const char* buffer, int size, int count, int descriptor);
int dWriteFileData(const char* buffer, int size, int count, HANDLE handle);

QUOR_API_END
