#pragma once
// The overload family of the library's read and write operations. A class that reads
// offers read(buffer, length), read(path), read(descriptor), read(HANDLE) and, where it
// says so, read(FILE*) and read(dVFile*); each builds the matching stream and runs the
// class's one stream operation on it. These helpers do that building once:
//
//     int dImage::read(const char* path) {
//         return dReadFrom(path, [this](InputData* in) { return read(in); }, this);
//     }
//
// A descriptor, HANDLE or FILE* given by the caller stays open and is used from its current
// position. A path is opened by the helper; a path written goes through `dSafeSave` and
// replaces the file only when the operation succeeded (answered 0 or more and its last bytes
// reached the file), so a failed save leaves the old file as it was.

#include <cstdio>

#include "core/io/in_out_data.h"
#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "core/io/outside_file.h"
#include "core/safe_save/safe_save.h"
#include "core/status/status.h"

// Reading -----------------------------------------------------------------------------

template <class Op> int dReadFrom(const unsigned char* buffer, int length, Op&& op) {
    InputData in(buffer, length);
    return op(&in);
}

template <class Op> int dReadFrom(int descriptor, Op&& op) {
    FdInputData in(descriptor);
    return op(&in);
}

template <class Op> int dReadFrom(HANDLE handle, Op&& op) {
    HandleInputData in(handle);
    return op(&in);
}

template <class Op> int dReadFrom(FILE* file, Op&& op) {
    if (!file) return dErrNoSource;
    StdioInputData in(file);
    return op(&in);
}

template <class Op> int dReadFrom(const dVFile* file, Op&& op) {
    if (!file) return dErrNoSource;
    VFileInputData in(*file);
    return op(&in);
}

/// op(descriptor) on path opened by dOpenForReading, for a read that needs the descriptor
/// itself (to tell its file again, say); dErrOpen when path cannot be opened (also put into
/// status when one is given).
template <class Op>
int dReadFromDescriptorOf(const char* path, Op&& op, const dStatusBase* status = nullptr) {
    int descriptor = dOpenForReading(path);
    if (descriptor < 0) return status ? status->set_error(dErrOpen) : dErrOpen;
    int result = op(descriptor);
    dCloseDescriptor(descriptor);
    return result;
}

/// dErrOpen when path cannot be opened (also put into status when one is given).
template <class Op> int dReadFrom(const char* path, Op&& op, const dStatusBase* status = nullptr) {
    return dReadFromDescriptorOf(
        path, [&](int descriptor) { return dReadFrom(descriptor, op); }, status);
}

// Writing -----------------------------------------------------------------------------

template <class Op> int dWriteTo(unsigned char* buffer, int capacity, Op&& op) {
    OutputData out(buffer, capacity);
    return op(&out);
}

template <class Op> int dWriteTo(int descriptor, Op&& op) {
    FdOutputData out(descriptor);
    return op(&out);
}

template <class Op> int dWriteTo(HANDLE handle, Op&& op) {
    HandleOutputData out(handle);
    return op(&out);
}

template <class Op> int dWriteTo(FILE* file, Op&& op) {
    if (!file) return dErrNoSource;
    StdioOutputData out(file);
    return op(&out);
}

template <class Op> int dWriteTo(dVFile* file, Op&& op) {
    if (!file) return dErrNoSource;
    VFileOutputData out(*file);
    return op(&out);
}

/// dErrOpen when path cannot be created or the user cannot write it (a read-only file or
/// folder, which is left as it is); dErrWrite when the last bytes, the sync or the rename fail
/// after the operation succeeded. Either goes into status when one is given.
template <class Op> int dWriteTo(const char* path, Op&& op, const dStatusBase* status = nullptr) {
    dSafeSave save(path);
    if (save.descriptor() < 0) return status ? status->set_error(dErrOpen) : dErrOpen;
    int result;
    {
        FdOutputData out(save.descriptor());
        result = op(&out);
        if (result >= 0 && out.flush() != 0) result = dErrWrite;
    }
    if (result >= 0 && save.commit() != 0) result = dErrWrite;
    if (result == dErrWrite && status) status->set_error(dErrWrite);
    return result;
}

// Read/write targets --------------------------------------------------------------------

template <class Op> int dUpdateTo(unsigned char* buffer, int capacity, Op&& op) {
    InOutData out(buffer, capacity);
    return op(&out);
}

template <class Op> int dUpdateTo(int descriptor, Op&& op) {
    FdInOutData out(descriptor);
    return op(&out);
}

template <class Op> int dUpdateTo(HANDLE handle, Op&& op) {
    HandleInOutData out(handle);
    return op(&out);
}

template <class Op> int dUpdateTo(FILE* file, Op&& op) {
    if (!file) return dErrNoSource;
    StdioInOutData out(file);
    return op(&out);
}

template <class Op> int dUpdateTo(dVFile* file, Op&& op) {
    if (!file) return dErrNoSource;
    VFileInOutData out(*file);
    return op(&out);
}

/// As dWriteTo (path) with a read/write stream over the new file.
template <class Op> int dUpdateTo(const char* path, Op&& op, const dStatusBase* status = nullptr) {
    dSafeSave save(path);
    if (save.descriptor() < 0) return status ? status->set_error(dErrOpen) : dErrOpen;
    int result;
    {
        FdInOutData out(save.descriptor());
        result = op(&out);
    }
    if (result >= 0 && save.commit() != 0) result = dErrWrite;
    if (result == dErrWrite && status) status->set_error(dErrWrite);
    return result;
}
