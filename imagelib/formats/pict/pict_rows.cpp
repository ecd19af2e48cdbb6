/*
 * Reads rows of PackBits data from the picture stream, unpacks them and spreads packed indices to
 * one per byte. A row passes from its coded bytes through the unpacker to the index expansion,
 * while two size functions tell how many bytes a row takes when packed and at the least when
 * coded. No state is kept between rows.
 */
#include "formats/pict/pict_rows.h"

#include <algorithm>

namespace {

bool packed_size(int pixel_size) {
    return pixel_size == 1 || pixel_size == 2 || pixel_size == 4 || pixel_size == 8;
}

} // namespace

bool dPictReadCodedRow(dPictStream& in, int row_bytes, int limit, std::vector<uint8_t>& coded) {
    int count = 0;
    if (!(row_bytes > 250 ? in.u16(count) : in.u8(count))) return false;
    const int taken = std::min(count, 2 * limit);
    coded.resize(size_t(taken));
    return in.bytes(coded.data(), taken) && in.skip(uint32_t(count - taken));
}

int64_t dPictFewestRowBytes(bool coded, int row_bytes, int64_t pixel_bytes, int unit) {
    const int64_t run = 128 * int64_t(unit);
    // 300 pixel bytes with unit 1 make 3 runs of 2 bytes, so 6 plus the count: 7 bytes, or 8 when
    // row_bytes exceeds 250.
    const int64_t runs = (pixel_bytes + run - 1) / run * (1 + unit);
    if (coded) return (row_bytes > 250 ? 2 : 1) + runs;
    // Rows as they stand may hold fewer bytes than the width needs (the rest stays 0); a
    // huge width still costs what its bytes would take at PackBits' best.
    return std::max<int64_t>(row_bytes, pixel_bytes / 64);
}

void dPictUnpackBits(const std::vector<uint8_t>& coded, int unit, size_t cap,
                     std::vector<uint8_t>& out) {
    out.clear();
    size_t at = 0;
    while (at < coded.size() && out.size() < cap) {
        const int c = coded[at++];
        if (c < 128) {
            // A literal header c announces c + 1 units; data that stops short gives what is left.
            const size_t n = std::min(size_t(c + 1) * unit, coded.size() - at);
            out.insert(out.end(), coded.begin() + long(at), coded.begin() + long(at + n));
            at += n;
        } else {
            if (coded.size() - at < size_t(unit)) break;
            // A repeat header c writes its unit 257 - c times, so 254 gives 3.
            for (int i = 0; i < 257 - c && out.size() < cap; ++i)
                out.insert(out.end(), coded.begin() + long(at), coded.begin() + long(at + unit));
            at += size_t(unit);
        }
    }
    // A literal may run past cap, as only its start is checked.
    if (out.size() > cap) out.resize(cap);
}

void dPictExpandIndices(const std::vector<uint8_t>& bytes, int pixel_size, uint8_t* row,
                        int width) {
    const int bits = packed_size(pixel_size) ? pixel_size : 8;
    const int per_byte = 8 / bits;
    // With 2 bits the mask is 3 and the shifts run 6, 4, 2, 0, so byte 0x1B becomes 0, 1, 2, 3.
    const int mask = (1 << bits) - 1;
    int x = 0;
    for (size_t i = 0; i < bytes.size() && x < width; ++i)
        for (int k = 0; k < per_byte && x < width; ++k)
            row[x++] = uint8_t((bytes[i] >> (8 - bits * (k + 1))) & mask);
}

size_t dPictIndexBytes(int width, int pixel_size) {
    if (!packed_size(pixel_size)) return size_t(width);
    return (size_t(width) * size_t(pixel_size) + 7) / 8;
}
