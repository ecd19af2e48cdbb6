// The PNG reader on arbitrary bytes, through the file class and the file-type table. A file
// that reads must write without crashing, and what it writes must read back with the same
// size and the same private chunks in the same order.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <zlib.h>

#include <vector>

#include "core/model/image_file.h"
#include "formats/png/png_image_file.h"

namespace {

bool same_private_chunks(const dPNGImageFile& a, const dPNGImageFile& b) {
    if (a.num_pchunk() != b.num_pchunk()) return false;
    for (int i = 0; i < a.num_pchunk(); ++i) {
        const dPNGpChunk* x = a.pchunk(i);
        const dPNGpChunk* y = b.pchunk(i);
        if (std::memcmp(x->name, y->name, 4) != 0 || x->length != y->length) return false;
        if (x->length > 0 && std::memcmp(x->data, y->data, size_t(x->length)) != 0) return false;
    }
    return true;
}

uint32_t be32(const uint8_t* data, size_t at) {
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
           data[at + 3];
}

// Makes every chunk's checksum right, so that mutations reach past libpng's checks.
void fix_checksums(std::vector<uint8_t>& bytes) {
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = be32(bytes.data(), at);
        if (length > bytes.size() - at - 12) break;
        const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], uInt(length) + 4));
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// Whether an input's IHDR declares more than 16 Mpixel whose rows its IDAT chunks could
// really hold once inflated. Deflate lets a few kilobytes stand for such an image; it decodes
// as it should, but only slowly, so the fuzzer leaves it alone. Headers the image data cannot
// fill still go to the reader, which must refuse them before allocating.
bool large_and_fillable(const uint8_t* data, size_t size) {
    if (size < 26) return false;
    const uint64_t width = be32(data, 16), height = be32(data, 20);
    if (width * height <= (uint64_t(16) << 20)) return false;
    static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    const int depth = data[24], color_type = data[25];
    const uint64_t row =
        (width * uint64_t(color_type < 7 ? channels[color_type] : 4) * depth + 7) / 8;
    uint64_t idat = 0;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = be32(data, at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            idat += std::min<uint64_t>(length, size - at - 8);
        if (std::memcmp(data + at + 4, "IEND", 4) == 0 || length > size - at - 12) break;
        at += 12 + size_t(length);
    }
    return row * height <= idat * 1032;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (large_and_fillable(data, size)) return 0;
    // Inputs ending in an odd byte get right checksums; the others keep theirs, so
    // checksum failures stay covered too.
    std::vector<uint8_t> input(data, data + size);
    if (size > 0 && (data[size - 1] & 1)) fix_checksums(input);
    data = input.data();
    const int length = int(size);

    dPNGImageInfo info;
    dImageFile::read_imageinfo(info, data, length);

    for (int32_t ops : {0, int32_t(dPNGReadDirect)}) {
        dPNGImageFile file;
        file.set_read_ops(ops);
        if (file.read(data, length) <= 0) continue;
        const dImage* image = file.image();
        // Generous room: rows at 16 bits per sample, filter bytes, and every chunk.
        const long long capacity =
            8LL * image->width() * image->height() + 4LL * image->height() + size + 65536;
        if (capacity > (64 << 20)) continue;
        auto* out = static_cast<unsigned char*>(std::malloc(size_t(capacity)));
        const int written = file.write(out, int(capacity));
        if (written > 0) {
            dPNGImageFile again;
            if (again.read(out, written) != written) __builtin_trap();
            if (again.image()->width() != image->width() ||
                again.image()->height() != image->height() || !same_private_chunks(file, again))
                __builtin_trap();
        }
        std::free(out);
    }
    return 0;
}
