/*
 * Turns colormaps, and the header and information block that images share with them, into
 * little-endian bytes and back. A stream runs in a fixed order: header, information block, then a
 * colormap body made of a byte length and four-byte quads. The free functions each handle one of
 * these pieces and keep no state between calls, so callers must invoke them in that order and add
 * up the sizes. The colormap's stream overloads chain them, and the remaining overloads wrap a
 * buffer, path, descriptor or handle around those two.
 */
#include "formats/native/native_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/io/stream_overloads.h"

namespace {

// Keeps only the low 16 bits of v; store32 relies on this when it passes its whole value for the
// lower half.
void store16(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void store32(unsigned char* p, uint32_t v) {
    store16(p, v);
    store16(p + 2, v >> 16);
}

uint32_t load16(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t load32(const unsigned char* p) {
    return load16(p) | load16(p + 2) << 16;
}

// The quad count of a colormap body: one past the highest id that an entry carries below
// both the colormap's size and 256; ids outside that are left out.
int body_quads(const dColormap& map) {
    // With four entries of ids 0, 2, 2 and 9 the limit is 4, so 9 is left out, the highest is 2
    // and the body gets 3 quads.
    const int limit = std::min(map.size(), 256);
    int highest = -1;
    for (int i = 0; i < map.size(); ++i)
        if (map[i].id >= 0 && map[i].id < limit) highest = std::max<int>(highest, map[i].id);
    // A map without a usable id still gets one quad, which stays zero, so the body is never empty.
    return highest + 1 > 0 ? highest + 1 : 1;
}

} // namespace

bool dWriteNativeHeader(OutputData* stream, int kind) {
    // Bytes without an initialiser are zero, so offsets 3 to 7 and 14 to 15 go out as zeros.
    unsigned char header[dNativeHeaderSize] = {'w', 'o', 'x', 0};
    store16(header + 8, 1);
    store16(header + 10, 1);
    store16(header + 12, uint32_t(kind));
    return stream->write(header, dNativeHeaderSize) == dNativeHeaderSize;
}

bool dWriteNativeInfo(OutputData* stream, const dNativeInfo& info) {
    unsigned char block[dNativeInfoSize] = {};
    store32(block, uint32_t(info.width));
    store32(block + 4, uint32_t(info.height));
    store16(block + 8, uint32_t(info.bit_count));
    // Only 16 bits are kept, so callers clamp first: 65536 would be stored as 0, which announces
    // no colormap body.
    store16(block + 10, uint32_t(info.entries));
    block[12] = uint8_t(info.compression);
    return stream->write(block, dNativeInfoSize) == dNativeInfoSize;
}

long dWriteNativeColormap(OutputData* stream, const dColormap& map) {
    const int quads = body_quads(map);
    const int length = 4 * quads;
    unsigned char body[4 + 4 * 256] = {};
    store32(body, uint32_t(length));
    for (int i = 0; i < map.size(); ++i) {
        const dColorPacket& e = map[i];
        // Quads are placed by id, not by index: ids that no entry carries stay zero, and of
        // entries sharing an id the last one wins.
        if (e.id < 0 || e.id >= quads) continue;
        unsigned char* quad = body + 4 + 4 * e.id;
        quad[0] = e.b, quad[1] = e.g, quad[2] = e.r, quad[3] = 0;
    }
    return stream->write(body, 4 + length) == 4 + length ? 4 + length : -1;
}

int dReadNativeHeader(InputData* stream, int* kind) {
    unsigned char header[dNativeHeaderSize];
    if (stream->read(header, dNativeHeaderSize) < dNativeHeaderSize) return dErrRead;
    if (std::memcmp(header, "wox", 3) != 0) return dErrMalformed;
    *kind = int(load16(header + 12));
    return dOk;
}

int dReadNativeInfo(InputData* stream, dNativeInfo* info) {
    unsigned char block[dNativeInfoSize];
    if (stream->read(block, dNativeInfoSize) < dNativeInfoSize) return dErrRead;
    // Values of 2^31 and above turn negative here; nothing is range-checked at this point, so that
    // is left to the caller.
    info->width = int32_t(load32(block));
    info->height = int32_t(load32(block + 4));
    info->bit_count = int(load16(block + 8));
    info->entries = int(load16(block + 10));
    info->compression = block[12];
    return dOk;
}

int dReadNativeColormap(InputData* stream, dColormap& map, long* consumed) {
    unsigned char count[4];
    if (stream->read(count, 4) < 4) return dErrRead;
    const uint32_t length = load32(count);
    if (length > dNativeMaxColormapBody) return dErrMalformed;
    // malloc(0) may return null, which would pass for a lack of memory.
    auto* body = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    if (!body) return dErrNoMemory;
    // The whole body is read before the map is touched, so a short stream leaves its entries as
    // they were.
    if (stream->read(body, int(length)) < int(length)) {
        std::free(body);
        return dErrRead;
    }
    // The quad count comes from the body's length, not from the information block. Leftover bytes
    // are read and counted but not used: a length of 10 gives 2 quads and 14 bytes consumed.
    const int quads = int(length / 4);
    map.set_size(quads); // a kind of fixed size keeps its size
    for (int i = 0; i < quads; ++i) {
        const unsigned char* quad = body + 4 * i;
        // Quads lie as blue, green, red and a fourth byte that is ignored.
        if (map.settable(i)) map.set_color(i, quad[2], quad[1], quad[0], 255);
    }
    std::free(body);
    *consumed = 4 + long(length);
    return dOk;
}

int dColormap::write(OutputData* stream) const {
    reset_error();
    dNativeInfo info;
    // This is the map's size, while the body holds quads up to the highest usable id, so the two
    // numbers can differ.
    info.entries = std::clamp(size(), 0, 0xFFFF);
    if (!dWriteNativeHeader(stream, dNativeColormap) || !dWriteNativeInfo(stream, info))
        return set_error(dErrWrite);
    long body = dWriteNativeColormap(stream, *this);
    if (body < 0) return set_error(dErrWrite);
    return int(dNativeHeaderSize + dNativeInfoSize + body);
}

int dColormap::read(InputData* stream) {
    reset_error();
    // Checked before anything is read, so a refused call leaves the stream where it was.
    if (type() != dPlainColormapType) return set_error(dErrFixedColormap);
    int kind = 0;
    dNativeInfo info;
    if (int code = dReadNativeHeader(stream, &kind)) return set_error(code);
    if (int code = dReadNativeInfo(stream, &info)) return set_error(code);
    if (info.entries <= 0) return set_error(dErrMalformed);
    long body = 0;
    if (int code = dReadNativeColormap(stream, *this, &body)) return set_error(code);
    // The body reader returns success without looking at the outcome of resizing or setting
    // colours, so the map's own status is checked too.
    if (error()) return error();
    return int(dNativeHeaderSize + dNativeInfoSize + body);
}

int dColormap::read(const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [this](InputData* in) { return read(in); });
}

int dColormap::read(const char* path) {
    return dReadFrom(path, [this](InputData* in) { return read(in); });
}

int dColormap::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dColormap::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

int dColormap::write(unsigned char* buffer, int capacity) const {
    return dWriteTo(buffer, capacity, [this](OutputData* out) { return write(out); });
}

int dColormap::write(const char* path) const {
    return dWriteTo(path, [this](OutputData* out) { return write(out); });
}

int dColormap::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dColormap::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}
