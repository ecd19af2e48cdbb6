// The PNG reader on arbitrary bytes, through the file class and the file-type table. A file
// that reads must write without crashing, and what it writes must read back with the same
// size and the same private chunks in the same order.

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

// Makes every chunk's checksum right, so that mutations reach past libpng's checks.
void fix_checksums(std::vector<uint8_t>& bytes) {
    auto be32 = [&bytes](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
               uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = be32(at);
        if (length > bytes.size() - at - 12) break;
        const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], uInt(length) + 4));
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// The pixel count an input's IHDR declares (0 when it has none where a PNG keeps it).
uint64_t declared_pixels(const uint8_t* data, size_t size) {
    if (size < 24) return 0;
    auto be32 = [data](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
               uint32_t(data[at + 2]) << 8 | data[at + 3];
    };
    return uint64_t(be32(16)) * be32(20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // Deflate lets a few kilobytes stand for a truly huge image; such images decode as
    // they should, but only slowly, so the fuzzer leaves them alone.
    if (declared_pixels(data, size) > (uint64_t(16) << 20)) return 0;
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
