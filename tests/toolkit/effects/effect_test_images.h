#pragma once
// Small images for the effect tests of the toolkit and the composer: a colourful pattern
// with varied alpha, owned by a smart pointer and compared pixel by pixel.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/image.h"
#include "core/model/image_exports.h"

struct ImageDeleter {
    void operator()(dDirectImage* image) const { dDestroyDirectImage(image); }
};
using ImagePtr = std::unique_ptr<dDirectImage, ImageDeleter>;

/// A w x h image with a gradient of colours, a bright spot and alpha falling to the right.
inline ImagePtr MakePattern(int32_t w, int32_t h) {
    ImagePtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t r = uint32_t(x * 255 / (w > 1 ? w - 1 : 1));
            const uint32_t g = uint32_t(y * 255 / (h > 1 ? h - 1 : 1));
            const uint32_t b = uint32_t((x * 7 + y * 13) % 256);
            const uint32_t a = 255 - uint32_t(x * 100 / (w > 1 ? w : 1));
            const bool spot = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < 9;
            image->pixels(y)[x] = spot ? 0xFFFFFFFFu : (a << 24 | r << 16 | g << 8 | b);
        }
    return image;
}

/// Every pixel of both images, for a readable comparison.
inline std::vector<uint32_t> Pixels(const dDirectImage* image) {
    std::vector<uint32_t> out;
    if (!image) return out;
    out.push_back(uint32_t(image->width()));
    out.push_back(uint32_t(image->height()));
    for (int32_t y = 0; y < image->height(); ++y)
        out.insert(out.end(), image->pixels(y), image->pixels(y) + image->width());
    return out;
}

/// A monitor that counts its calls and answers `go_on`.
struct CountingMonitor {
    int calls = 0;
    int go_on = 1;
    dMonitorArg arg{&CountingMonitor::callback, this};

    static int callback(const dMonitorCallData*, void* user) {
        auto* self = static_cast<CountingMonitor*>(user);
        ++self->calls;
        return self->go_on;
    }
};
