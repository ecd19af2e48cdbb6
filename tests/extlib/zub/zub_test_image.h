#pragma once
// Small A, R, G, B images for calling libzub directly.

#include <cstdint>
#include <vector>

#include "zub/zub.h"

struct ZubTestImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    ZubTestImage(int w, int h) : width(w), height(h), bytes(std::size_t(w) * h * 4, 0) {}

    uint8_t* at(int x, int y) { return &bytes[(std::size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &bytes[(std::size_t(y) * width + x) * 4]; }
    void set(int x, int y, uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = at(x, y);
        p[0] = a, p[1] = r, p[2] = g, p[3] = b;
    }
    bool operator==(const ZubTestImage& other) const = default;
};

/// A deterministic opaque pattern with detail in every channel.
inline ZubTestImage zub_pattern(int w, int h) {
    ZubTestImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.set(x, y, 255, uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53),
                      uint8_t((x ^ y) * 29));
    return image;
}

/// Runs command on one or two sources into a new image of their size; the result code
/// through rc.
inline ZubTestImage zub_run(const char* command, const ZubTestImage& src, int* rc,
                            const ZubTestImage* second = nullptr,
                            const ZUB_Progress* progress = nullptr) {
    ZubTestImage out(src.width, src.height);
    const unsigned char* planes[2] = {src.bytes.data(),
                                      second ? second->bytes.data() : src.bytes.data()};
    *rc = ZUB_EffectBySize(command, planes, src.width, src.height, out.bytes.data(), src.width,
                           src.height, progress);
    return out;
}
