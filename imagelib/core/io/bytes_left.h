#pragma once
// How many bytes a read stream still holds: the readers check a size their header claims
// against it before they allocate for it.

class InputData;

/// The bytes from the stream's position to its end (0 when the position lies beyond it),
/// or -1 when the stream cannot tell (a pipe, a caller's file without a seek). The position
/// is kept.
long dBytesLeft(InputData* stream);
