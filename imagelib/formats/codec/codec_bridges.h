#pragma once
// The procedures the codec objects run over a memory block (a dMemoryBlock) or over a
// library stream: helpers of the formats, which no caller of the library is given.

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
