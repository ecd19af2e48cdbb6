/*
 * Copies row bytes into the writer's buffer piece by piece, flushing each time it fills up; a
 * failed flush ends the row with -1.
 */
#include "formats/tiff/tiff_codec.h"

#include <cstring>

#include "formats/tiff/tiff_writer.h"

int OTiffCopyCodec::encode_row(OTiffWtr& writer, uint8_t* data, long size, int) {
    while (size > 0) {
        long room = writer.buffer_size() - writer.buffer_used();
        long n = size < room ? size : room;
        std::memcpy(writer.buffer() + writer.buffer_used(), data, size_t(n));
        writer.buffer_used() += n;
        data += n;
        size -= n;
        if (writer.buffer_used() == writer.buffer_size() && !writer.flush_buffer()) return -1;
    }
    return 1;
}
