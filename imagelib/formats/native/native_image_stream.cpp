// dImage's reading and writing of the native image stream.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/io/bytes_left.h"
#include "core/io/stream_overloads.h"
#include "core/model/image.h"
#include "formats/lzw/lzw_decoder.h"
#include "formats/native/native_stream.h"

namespace {

uint32_t load32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A 32-bit count; false when the stream gives fewer than 4 bytes.
bool read_count(InputData* stream, uint32_t* count) {
    unsigned char bytes[4];
    if (stream->read(bytes, 4) < 4) return false;
    *count = load32(bytes);
    return true;
}

// Reads exactly n bytes into a new block that grows only as the bytes arrive, so a count
// taken from the stream never allocates more than the stream holds. Null when the stream
// ends early or memory runs out (*code tells which).
unsigned char* read_block(InputData* stream, int n, int* code) {
    int capacity = std::min(n, 1 << 16);
    auto* block = static_cast<unsigned char*>(std::malloc(size_t(std::max(capacity, 1))));
    int got = 0;
    while (block && got < n) {
        if (got == capacity) {
            capacity = int(std::min<long>(n, 2L * capacity));
            auto* grown = static_cast<unsigned char*>(std::realloc(block, size_t(capacity)));
            if (!grown) break;
            block = grown;
        }
        int count = stream->read(block + got, capacity - got);
        if (count <= 0) {
            *code = dErrRead;
            std::free(block);
            return nullptr;
        }
        got += count;
    }
    if (got < n || !block) {
        *code = dErrNoMemory;
        std::free(block);
        return nullptr;
    }
    return block;
}

// Gives the image the stream's size unless it has it already (then its buffer is reused).
int take_size(dImage& image, int32_t width, int32_t height) {
    if (image.buffer() && image.width() == width && image.height() == height) return dOk;
    return image.set_dimension(width, height, nullptr);
}

struct PlaneSet {
    unsigned char* planes[4] = {};
    ~PlaneSet() {
        for (auto* plane : planes)
            std::free(plane);
    }
};

// Decodes one plane's sub-blocks (which must lie inside data) into exactly plane_size
// bytes; null on corrupt data.
unsigned char* decode_plane(const unsigned char* data, int length, int plane_size) {
    dLzwDecoder decoder(dNativePlaneCodeSize, plane_size > 0 ? plane_size : 4088);
    int at = 0;
    for (;;) {
        if (at >= length) return nullptr;
        const int n = data[at++];
        if (n == 0) break;
        if (n > length - at) return nullptr;
        if (decoder.feed(data + at, n) < 0) return nullptr;
        at += n;
    }
    decoder.finish();
    if (decoder.output_count() != plane_size) return nullptr;
    return decoder.take_output();
}

// Writes the buffer row by row with the bytes after each row's last pixel as zeros: no
// pixel operation sets them, a buffer the caller handed over may hold anything there, and
// the stream of an image must not carry stray memory or change from one write to the next.
bool write_rows(OutputData* stream, const dImage& image) {
    const int line = image.line_size();
    const int used = image.row_pixel_bytes();
    if (used >= line) return stream->write(image.buffer(), image.size()) == image.size();
    const unsigned char zeros[4] = {};
    for (int y = 0; y < image.height(); ++y)
        if (stream->write(image.row<unsigned char>(y), used) != used ||
            stream->write(zeros, line - used) != line - used)
            return false;
    return true;
}

// Zeroes the bytes after each row's last pixel, which the stream fills with whatever its
// writer left there: an image keeps its padding zero, as the writer above writes it.
void clear_padding(dImage& image) {
    const int line = image.line_size();
    const int used = image.row_pixel_bytes();
    if (used >= line) return;
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.row<unsigned char>(y) + used, 0, size_t(line - used));
}

} // namespace

int dImage::write(OutputData* stream) const {
    reset_error();
    const bool direct = color_class() == dDirectImageClass;
    dNativeInfo info;
    info.width = width();
    info.height = height();
    info.bit_count = direct ? 32 : 16;
    info.entries = colormap() ? std::clamp(colormap()->size(), 0, 0xFFFF) : 0;
    long total = dNativeHeaderSize + dNativeInfoSize;
    if (!dWriteNativeHeader(stream, direct ? dNativeDirect : dNativePseudo) ||
        !dWriteNativeInfo(stream, info))
        return set_error(dErrWrite);
    if (info.entries > 0) {
        long body = dWriteNativeColormap(stream, *colormap());
        if (body < 0) return set_error(dErrWrite);
        total += body;
    }
    const int bytes = buffer() ? size() : 0;
    const unsigned char count[4] = {uint8_t(bytes), uint8_t(bytes >> 8), uint8_t(bytes >> 16),
                                    uint8_t(bytes >> 24)};
    if (stream->write(count, 4) != 4) return set_error(dErrWrite);
    if (bytes > 0 && !write_rows(stream, *this)) return set_error(dErrWrite);
    if (stream->flush() != 0) return set_error(dErrWrite);
    total += 4 + bytes;
    return total > INT_MAX ? set_error(dErrWrite) : int(total);
}

int dImage::read(InputData* stream) {
    reset_error();
    int kind = 0;
    dNativeInfo info;
    if (int code = dReadNativeHeader(stream, &kind)) return set_error(code);
    if (int code = dReadNativeInfo(stream, &info)) return set_error(code);
    const bool matches =
        (kind == dNativeDirect && color_class() == dDirectImageClass && info.bit_count == 32) ||
        (kind == dNativePseudo && color_class() == dPseudoImageClass && info.bit_count == 16);
    if (!matches) return set_error(dErrMalformed);
    long total = dNativeHeaderSize + dNativeInfoSize;

    if (info.entries > 0) {
        dColormap map;
        long body = 0;
        if (int code = dReadNativeColormap(stream, map, &body)) return set_error(code);
        if (map.error()) return set_error(map.error());
        if (int code = set_colormap(map)) return code;
        total += body;
    }

    // The size is checked against what the stream holds before anything is allocated.
    const long long line =
        info.width > 0 && info.height > 0 ? row_bytes(info.width, info.bit_count) : 0;
    const long long image_size = line > 0 ? line * info.height : 0;
    if (image_size <= 0 || image_size > INT_MAX)
        return set_error(take_size(*this, info.width, info.height));

    if (info.compression == 0) {
        uint32_t count = 0;
        if (!read_count(stream, &count)) return set_error(dErrRead);
        total += 4;
        // The stream must carry every row: a shorter block would leave pixels that no byte
        // of the stream sets, and a size that its data cannot justify.
        if (count < image_size) return set_error(dErrRead);
        const int wanted = int(image_size);
        const long left = dBytesLeft(stream);
        if (left >= 0) {
            if (left < wanted) return set_error(dErrRead);
            if (int code = take_size(*this, info.width, info.height)) return set_error(code);
            if (stream->read(buffer(), wanted) != wanted) return set_error(dErrRead);
        } else {
            int code = dOk;
            unsigned char* block = read_block(stream, wanted, &code);
            if (!block) return set_error(code);
            code = take_size(*this, info.width, info.height);
            if (code == dOk) std::memcpy(buffer(), block, size_t(wanted));
            std::free(block);
            if (code) return set_error(code);
        }
        clear_padding(*this);
        total += wanted;
        return total > INT_MAX ? set_error(dErrRead) : int(total);
    }

    // Coded: four planes of LZW sub-blocks. Each plane is decoded before the image is
    // sized, so only data that decodes to the whole image can make it allocate.
    const int plane_size = int(image_size / 4);
    PlaneSet set;
    for (auto& plane : set.planes) {
        uint32_t count = 0;
        if (!read_count(stream, &count)) return set_error(dErrRead);
        const int length = int(std::min<long long>(count, image_size));
        int code = dOk;
        unsigned char* data = read_block(stream, length, &code);
        if (!data) return set_error(code);
        plane = decode_plane(data, length, plane_size);
        std::free(data);
        if (!plane) return set_error(dErrCorrupt);
        total += 4 + length;
    }
    if (int code = take_size(*this, info.width, info.height)) return set_error(code);
    unsigned char* pixels = buffer();
    for (int i = 0; i < plane_size; ++i)
        for (int k = 0; k < 4; ++k)
            pixels[4 * i + k] = set.planes[k][i];
    clear_padding(*this);
    return total > INT_MAX ? set_error(dErrRead) : int(total);
}

int dImage::read(const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [this](InputData* in) { return read(in); });
}

int dImage::read(const char* path) {
    return dReadFrom(
        path, [this](InputData* in) { return read(in); }, this);
}

int dImage::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dImage::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

int dImage::write(unsigned char* buffer, int capacity) const {
    return dWriteTo(buffer, capacity, [this](OutputData* out) { return write(out); });
}

int dImage::write(const char* path) const {
    return dWriteTo(
        path, [this](OutputData* out) { return write(out); }, this);
}

int dImage::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dImage::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}
