#pragma once
// Win32-style file handles over POSIX descriptors: the HANDLE kind of the library's file
// functions and stream overloads, with the few calls the streams use.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// The record behind a HANDLE: a descriptor and whether closing the handle closes it.
struct dFileHandle {
    int descriptor = -1;
    bool owns_descriptor = false;
};

using HANDLE = dFileHandle*;

/// Origins of SetFilePointer.
constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t FILE_CURRENT = 1;
constexpr uint32_t FILE_END = 2;
/// What SetFilePointer answers when it fails.
constexpr uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

/// Access and creation modes of dCreateFileHandle.
enum dHandleAccess : int {
    dHandleRead = 1,      ///< read an existing file
    dHandleWrite = 2,     ///< create or truncate a file and write it
    dHandleReadWrite = 3, ///< read and write a file, creating it when missing
};

/// Opens path as a handle that owns its descriptor, without waiting for a lease
/// (dOpenOutsideFile); null, with errno set, when the file cannot be opened.
HANDLE dCreateFileHandle(const char* path, int access);
/// A handle over a descriptor the caller keeps (CloseHandle leaves it open); null when the
/// descriptor is negative or memory runs out.
HANDLE dHandleFromDescriptor(int descriptor);
// The Win32 calls themselves live in a namespace of the library's own, so that they never
// meet another library's functions of the same names in one process.
namespace dWin {

/// Releases the handle (closing an owned descriptor); false for a null handle.
bool CloseHandle(HANDLE handle);

/// Reads up to n bytes; *done gets the count. False on a failed call or a null handle.
bool ReadFile(HANDLE handle, void* buffer, uint32_t n, uint32_t* done, void* overlapped);
/// Writes up to n bytes; *done gets the count. False on a failed call or a null handle.
bool WriteFile(HANDLE handle, const void* buffer, uint32_t n, uint32_t* done, void* overlapped);
/// Moves the file pointer by the 64-bit distance (low word, optional high word) from the
/// origin and answers the low word of the new position; INVALID_SET_FILE_POINTER on
/// failure. With high given, it receives the high word of the new position, or -1 on
/// failure (no position has that high word).
uint32_t SetFilePointer(HANDLE handle, int32_t distance, int32_t* high, uint32_t method);

} // namespace dWin

QUOR_API_END
