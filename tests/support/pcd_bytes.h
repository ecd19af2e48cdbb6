#pragma once
// Builds Photo CD image pacs for the Photo CD tests: the "PCD_IPI" signature at 0x800, the
// orientation byte at 0xE02 and the uncompressed resolutions as PhotoYCC (two luma rows,
// then a row of each chroma channel at half width).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PhotoCdLevel {
    int width;
    int height;
    size_t offset;
};
constexpr PhotoCdLevel kPhotoCdLevels[] = {
    {192, 128, 0x2000}, {384, 256, 0xB800}, {768, 512, 0x30000}};

/// An image pac holding the first `levels` uncompressed resolutions, every sample neutral
/// grey (luma 100) except a red-leaning top-left pixel, with `turns` stored quarter turns.
inline std::vector<unsigned char> photo_cd_pac(int levels, int turns = 0) {
    const PhotoCdLevel& last = kPhotoCdLevels[levels - 1];
    std::vector<unsigned char> b(last.offset + size_t(last.width) * last.height * 3 / 2, 0);
    const std::string signature = "PCD_IPI";
    std::copy(signature.begin(), signature.end(), b.begin() + 0x800);
    b[0xE02] = uint8_t(turns);
    for (int i = 0; i < levels; ++i) {
        const PhotoCdLevel& l = kPhotoCdLevels[i];
        const size_t w = size_t(l.width);
        for (int pair = 0; pair < l.height / 2; ++pair) {
            unsigned char* group = b.data() + l.offset + size_t(pair) * w * 3;
            std::fill(group, group + 2 * w, 100);
            std::fill(group + 2 * w, group + 2 * w + w / 2, 156);
            std::fill(group + 2 * w + w / 2, group + 3 * w, 137);
        }
        b[l.offset + 2 * w + w / 2] = 200; // chroma 2 of the first pixels: redder
    }
    return b;
}
