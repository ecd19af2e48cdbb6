#include "toolkit/effects/button_effect.h"

#include <algorithm>
#include <cstdlib>

#include "core/pixels/color_space.h"
#include "toolkit/effects/effect_support.h"

KRO_IMPLEMENT_SERIAL(kroEffectButton, kroEffect);

kroEffectButton::kroEffectButton(int32_t level, int32_t intensity) {
    set_level(level);
    set_intensity(intensity);
}

kroEffectButton& kroEffectButton::operator=(const kroEffectButton& other) {
    set_level(other.level_);
    set_intensity(other.intensity_);
    return *this;
}

int32_t kroEffectButton::set_level(int32_t level) {
    level_ = std::clamp(level, -10, 10);
    return level_;
}

int32_t kroEffectButton::set_intensity(int32_t intensity) {
    intensity_ = std::clamp(intensity, 1, 8);
    return intensity_;
}

void kroEffectButton::Serialize(platform::CArchive& ar) {
    int32_t level = level_, intensity = intensity_;
    kro::fields(ar, level, intensity);
    if (ar.IsLoading()) {
        set_level(level);
        set_intensity(intensity);
    }
}

namespace {

enum Region { kNone, kTop, kLeft, kRight, kBottom };

/// The edge region of pixel (x, y) of a w x h image with bevel width c. The left and top
/// bands are c pixels wide, the right and bottom ones c + 1; at the corners the diagonal
/// goes to the left edge at the top left, to the right edge at the top right and to the
/// bottom edge below.
Region region_of(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c) {
    if (x < c) {
        if (y < x) return kTop;
        if (y >= h - 1 - x) return kBottom;
        return kLeft;
    }
    if (x < w - 1 - c) {
        if (y < c) return kTop;
        if (y >= h - 1 - c) return kBottom;
        return kNone;
    }
    if (y < w - 1 - x) return kTop;
    if (y >= h - w + x) return kBottom;
    return kRight;
}

/// The luma step of a region for a raised button; a sunken one takes the opposite.
int raised_step(Region region) {
    switch (region) {
    case kTop:
        return 16;
    case kLeft:
        return 8;
    case kRight:
        return -8;
    case kBottom:
        return -16;
    default:
        return 0;
    }
}

void shift_luma(uint32_t& pixel, int delta) {
    uint8_t y = 0, u = 0, v = 0, r = 0, g = 0, b = 0;
    dTransformYUV(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), &y, &u, &v);
    dYUVTransform(uint8_t(std::clamp(y + delta, 0, 255)), u, v, &r, &g, &b);
    pixel = (pixel & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

} // namespace

dDirectImage* kroEffectButton::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    dDirectImage* image = dCreateDirectImage(source);
    if (!image || (source->buffer() && !image->buffer())) {
        dDestroyDirectImage(image);
        return nullptr;
    }
    const int32_t w = image->width();
    const int32_t h = image->height();
    const int32_t c = std::min(std::abs(level_), std::min(w, h) / 2 - 1);
    // A side of one pixel leaves no room for a bevel.
    if (c < 0 || !image->buffer()) return kro::finish(image);
    const int sign = level_ > 0 ? 1 : -1;
    // The bevel is no library operation: it reports its rows to the source's monitor under
    // operation id 0, and a monitor that answers 0 stops it.
    const dMonitorArg* monitor = source->monitor_arg();
    dMonitorCallData progress;
    progress.total = h;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = image->pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            const Region region = region_of(x, y, w, h, c);
            if (region != kNone) shift_luma(row[x], sign * raised_step(region) * intensity_);
        }
        progress.current = y + 1;
        if (monitor->callback && !monitor->callback(&progress, monitor->user)) {
            source->set_error(dErrCancelled);
            dDestroyDirectImage(image);
            return nullptr;
        }
    }
    return kro::finish(image);
}
