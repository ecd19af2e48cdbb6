#pragma once
// Stands between the image library and libzub in this test program: the program defines
// ZUB_EffectBySize and ZUB_EffectBySizeInOrder itself, which the dynamic linker binds ahead
// of libzub's (the program exports its symbols), records each call and passes it on to
// libzub or answers in its place.

#include <optional>
#include <string>
#include <vector>

#include "core/model/image.h"

struct ZubCall {
    std::string command;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> first_plane; // the bytes libzub was handed
    const unsigned char* planes[2] = {};    // where libzub read them
    unsigned char* dst = nullptr;
    int order = 0; // the byte order of the pixels libzub was handed (ZUB_ORDER_)
};

struct ZubRecorder {
    std::vector<ZubCall> calls;
    /// When set, libzub is not called: dst receives answer_bytes (repeated, as libzub
    /// writes its bytes, in the order of the call) and this result is returned.
    std::optional<int> answer;
    std::vector<unsigned char> answer_bytes;

    void reset() { *this = ZubRecorder(); }
};

ZubRecorder& zub_recorder();

/// A new direct image of w x h filled with the pixel value 0xAARRGGBB.
dDirectImage make_image(int w, int h, uint32_t value = 0xff000000u);
/// Pixels of every row of an image, without row padding.
std::vector<uint32_t> pixels_of(const dDirectImage& image);
