/*
 * Measures the rest of a stream by seeking to its end and back.
 */
#include "core/io/bytes_left.h"

#include "core/io/input_data.h"

long dBytesLeft(InputData* stream) {
    const long position = stream->tell();
    if (position < 0 || stream->seek(0, 2) < 0) return -1;
    const long end = stream->tell();
    // The second tell confirms that the stream really returned, as the caller reads on from there.
    if (stream->seek(position, 0) < 0 || stream->tell() != position) return -1;
    return end < position ? 0 : end - position;
}
