#pragma once
// The plain I/O procedures through which the codec objects read and write: a user pointer
// and read, write and seek functions, bound either to the library's streams or to a block
// of memory.

#include "core/api/quor_api.h"
#include "core/io/in_out_data.h"

QUOR_API_BEGIN

class InputData;

/// Delivers up to length bytes into buffer; the count, 0 or less on failure.
using OReadProc = int (*)(void* user, void* buffer, int length);
/// Takes length bytes from buffer; the count taken.
using OWriteProc = int (*)(void* user, const void* buffer, int length);
/// Moves from the start (0), the position (1) or the end (2); the new position, or a
/// negative value on failure.
using OSeekProc = long (*)(void* user, long offset, int whence);

/// A stream over memory, the user of the memory procedures. The bytes are never owned:
/// when grow is given the caller owns whatever block it last returned.
struct OMemoryBlock {
    unsigned char* data = nullptr;
    long capacity = 0; ///< bytes available at data
    long length = 0;   ///< bytes valid: the input's size, or the high-water mark of writing
    long position = 0;
    void* grow_user = nullptr;
    dGrowCallback grow = nullptr;
    long step = 1; ///< a grown capacity is rounded up to a multiple of this
};

/// Read procedures of a decoder.
struct OInputProcs {
    OInputProcs() = default;
    OInputProcs(const OInputProcs&) = delete; // user may point at the set's own memory
    OInputProcs& operator=(const OInputProcs&) = delete;

    void* user = nullptr;
    OReadProc read_proc = nullptr;
    OSeekProc seek_proc = nullptr;
    OMemoryBlock memory;

    /// Stores the procedures; true only when both are given.
    bool set(void* user, OReadProc read, OSeekProc seek);
    /// Reads size bytes of memory from its start through the set's own memory block.
    void set_memory(const unsigned char* data, long size);

    int read(void* buffer, int length) const;
    long seek(long offset, int whence) const;
};

/// Read, write and seek procedures of an encoder.
struct OInOutProcs {
    OInOutProcs() = default;
    OInOutProcs(const OInOutProcs&) = delete; // user may point at the set's own memory
    OInOutProcs& operator=(const OInOutProcs&) = delete;

    void* user = nullptr;
    OReadProc read_proc = nullptr;
    OWriteProc write_proc = nullptr;
    OSeekProc seek_proc = nullptr;
    OMemoryBlock memory;

    /// Stores the procedures; true only when all three are given.
    bool set(void* user, OReadProc read, OWriteProc write, OSeekProc seek);
    /// Writes into memory holding length valid bytes of capacity, growing through grow.
    void set_memory(unsigned char* data, long capacity, long length, void* grow_user,
                    dGrowCallback grow, long step);

    int read(void* buffer, int length) const;
    int write(const void* buffer, int length) const;
    long seek(long offset, int whence) const;
};

QUOR_API_END
