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

QUOR_INTERNAL_BEGIN
/// Copies length bytes from the position and advances; 0, copying nothing, when fewer
/// remain or length < 1.
int memory_read(void* block, void* buffer, int length);
/// Writes length bytes at the position, growing the block when it has a grow callback;
/// length, or 0 when it cannot (the block then stays as it was).
int memory_write(void* block, const void* buffer, int length);
/// Seeks within 0 .. length - 1; the target, or -1 leaving the position.
long memory_input_seek(void* block, long offset, int whence);
/// Seeks within 0 .. capacity (growing the block first when it can grow), raising length to
/// the target with zeros; the target, or -1.
long memory_output_seek(void* block, long offset, int whence);
QUOR_INTERNAL_END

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

QUOR_INTERNAL_BEGIN
/// Bridges for an InputData user: read (never answering more than was asked), and seek
/// then tell (whence other than 1 and 2 counts from the start). The strict seek answers -1
/// when the stream refuses the move.
int input_data_read(void* stream, void* buffer, int length);
long input_data_seek(void* stream, long offset, int whence);
long input_data_seek_strict(void* stream, long offset, int whence);

/// Bridges for an InOutData user: read (never answering more than was asked), write, and
/// seek then tell; the seek answers -1 when the stream refuses the move.
int in_out_data_read(void* stream, void* buffer, int length);
int in_out_data_write(void* stream, const void* buffer, int length);
long in_out_data_seek(void* stream, long offset, int whence);
QUOR_INTERNAL_END

QUOR_API_END
