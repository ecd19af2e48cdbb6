/*
 * Works out seek positions by plain addition, unclamped (position 10, offset -20, whence 1 gives
 * -10), and allocates the blocks of buffered streams.
 */
#include "core/io/stream_block.h"

#include <cstdlib>

#include "core/io/file_primitives.h"

long dMemorySeekPosition(long position, long end, long offset, int whence) {
    switch (whence) {
    case 0:
        return offset;
    case 1:
        return position + offset;
    case 2:
        return end + offset;
    default:
        return position;
    }
}

dStreamBlock dNewStreamBlock() {
    auto* data = static_cast<unsigned char*>(std::malloc(dStreamBlockSize));
    return {data, data ? dStreamBlockSize : 0};
}
