/*
 * Works out what a compositing call should leave in one destination pixel, so that a test can
 * compare it with a kernel's output. composite_pixel and j_pixel each restate one routine: the
 * source alpha, scaled by op, becomes a weight k, the channel helpers blend with it, and the
 * destination alpha is updated last. Two roundings of a division by 255 run through everything,
 * since the scalar and the MMX paths differ in them. The random mode draws from an Rng the caller
 * passes along, so pixels must be visited in the order of the code under test. The functions at
 * the end build and compare test images.
 */
#pragma once
// Plain per-pixel statements of the compositing arithmetic, written straight from the
// formulas with ordinary integer division, to check the library's kernels (lookup
// reciprocals, vector code, hoisted branches) against. Also the images the tests share.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>

#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

namespace ref {

// Divides by 255 with rounding, as (p + 127) * 257 / 65536: 129 gives 1, but 128 gives 0, just
// under the step. Negative products work too: -255 gives -1.
inline int64_t d255(int64_t p) {
    return (p * 257 + 32639) >> 16;
}
// As d255, but the lowest bit of p + 127 is lost, which keeps the halved sum of a byte product
// within 16 signed bits (65025 gives 32576). The results can differ by one: for 384, d255 gives 2
// and this gives 1, so the two are not interchangeable.
inline int64_t d255m(int64_t p) {
    return (((p + 127) >> 1) * 514) >> 16;
}
inline int clampb(int64_t v) {
    return int(std::clamp<int64_t>(v, 0, 255));
}
// Byte 0 is blue, 1 green, 2 red and 3 alpha.
inline int ch(uint32_t p, int i) {
    return int((p >> (8 * i)) & 0xFF);
}
inline uint32_t with_alpha(uint32_t p, int a) {
    return (p & 0xFFFFFFu) | uint32_t(a) << 24;
}

/// The run-time generator, restated.
struct Rng {
    // Has no default, so the caller must seed it. From state 1 the first number is 41.
    uint32_t state;
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }
};

// ---- dCompositeImage ----

inline int composite_channel(int mode, bool mmx, int d, int s, int k) {
    // Mode 5 is absent because composite_pixel decides it for the whole pixel.
    switch (mode) {
    case 1:
        // The MMX form rounds the two products separately, hence the clamp. With d = 1, s = 2, k =
        // 128 it gives 1 + 1 - 0 = 2, while the scalar form rounds 128 to 0 and gives 1.
        return mmx ? clampb(d + d255m(s * k) - d255m(d * k)) : int(d + d255((s - d) * k));
    case 2:
        return mmx ? int(d255m((255 - k) * d + k * d255m(d * s)))
                   : int(d255(d255(int64_t(d) * s * k) + (255 - k) * d));
    case 3:
        return int((mmx ? d255m : d255)((255 - k) * d + k * std::max(d, s)));
    case 4:
        return int((mmx ? d255m : d255)((255 - k) * d + k * std::min(d, s)));
    case 6:
        return int(d255(std::abs(255 * d - k * s)));
    case 7:
        return int(d255(255 * d + d255(int64_t(k) * s * (255 - d))));
    case 9:
        return s;
    default:
        return d;
    }
}

// Operations 1 and 3 are the same union of coverages, but only 3 follows the MMX rounding. For a =
// k = 128 the scalar result is 128 + 64 = 192.
inline int mask_op_result(int op, bool mmx, int a, int k) {
    switch (op) {
    case 1:
        return a + int(d255((255 - a) * k));
    case 2:
        return int(d255(a * k));
    case 3:
        return a + int((mmx ? d255m : d255)((255 - a) * k));
    case 4:
        return std::max(0, a - k);
    case 5:
        return std::max(a, k);
    case 6:
        return std::min(a, k);
    case 7:
        return k;
    default:
        return a;
    }
}

/// One pixel of dCompositeImage; da is null without a destination-alpha image and may be d.
inline void composite_pixel(uint32_t& d, uint32_t* da, uint32_t s, uint32_t sa, int op, int mode,
                            int mask_op, bool only_where, bool mmx_flag, Rng& rng) {
    bool mmx;
    if (!da)
        mmx = mmx_flag && mode == 1;
    else
        mmx = mmx_flag && mode >= 1 && mode <= 4 && mask_op == 3;
    // Other modes leave the colour alone, yet the alpha below is still updated.
    const bool colour = (mode >= 1 && mode <= 7) || mode == 9;
    const int a = da ? int(*da >> 24) : 255;
    // Returning here, or taking the transparent branch below, draws no random number; an extra
    // draw would shift the result of each later pixel in mode 5.
    if (da && only_where && mask_op >= 1 && mask_op <= 7 && a == 0) return;
    const int p = int(sa >> 24) * op;
    const int k = int(mmx ? d255m(p) : d255(p));
    if (colour) {
        uint32_t out = d;
        if (da && a == 0) {
            out = (d & 0xFF000000u) | (s & 0xFFFFFFu);
        } else if (mode == 5) {
            // Even at k = 255 a draw whose remainder is 255 keeps the destination.
            if (rng.next() % 256 < k) out = (d & 0xFF000000u) | (s & 0xFFFFFFu);
        } else {
            out = d & 0xFF000000u;
            for (int i = 0; i < 3; ++i)
                out |= uint32_t(composite_channel(mode, mmx, ch(d, i), ch(s, i), k)) << (8 * i);
        }
        d = out;
    }
    // Comes after d is written: when da points at d, this keeps the new colour and replaces just
    // the alpha.
    if (da) *da = with_alpha(*da, mask_op_result(mask_op, mmx, a, k));
}

// ---- dJCompositeImage ----

inline bool j_has_mmx(int mode) {
    return mode != 5 && mode != 9 && mode != 10 && mode != 11;
}

// Mixes in the source's chroma when colour is set, otherwise its luma, by k / na. Channels are
// scaled by 16, so 4080 stands for 255 and the final 0.0625 undoes the scale, truncating.
inline uint32_t j_luma(bool colour, uint32_t d, uint32_t s, int k, int na) {
    auto ycc = [](uint32_t p, double& y, double& cr, double& cb) {
        const double b = 16.0 * ch(p, 0), g = 16.0 * ch(p, 1), r = 16.0 * ch(p, 2);
        y = 0.587 * g + 0.299 * r + 0.114 * b;
        cr = 0.5 * r - 0.41869 * g - 0.08131 * b;
        cb = 0.5 * b - (0.16874 * r + 0.33126 * g);
    };
    double y, cr, cb, ys, crs, cbs;
    ycc(d, y, cr, cb);
    ycc(s, ys, crs, cbs);
    if (colour) {
        cr = cr + (crs - cr) * k / na;
        cb = cb + (cbs - cb) * k / na;
    } else {
        y = y + (ys - y) * k / na;
    }
    auto byte = [](double v) -> uint32_t {
        return v < 0 ? 0 : v > 4080 ? 255 : uint32_t(v * 0.0625);
    };
    return (d & 0xFF000000u) | byte(y + 1.402 * cr) << 16 |
           byte(y - 0.34414 * cb - 0.71414 * cr) << 8 | byte(y + 1.772 * cb);
}

// Blends by k / na, the source's share of the resulting alpha; na must not be 0. Mode 1 with d =
// 100, s = 200, k = 128, na = 192 adds 12800 / 192 = 66 and gives 166.
inline int j_channel(int mode, bool mmx, int d, int s, int k, int na) {
    if (!mmx) {
        switch (mode) {
        case 1:
            return d + (s - d) * k / na;
        case 2:
            return d - int(d255(k * (255 - s) * d / na));
        case 3:
            return d + (std::max(d, s) - d) * k / na;
        case 4:
            return d + (std::min(d, s) - d) * k / na;
        case 6:
            return std::abs(d - s * k / na);
        case 7:
            return d + int(d255(k * (255 - d) * s / na));
        case 8:
            return d + k * int(d255((2 * s - 255) * (d < 128 ? d : 255 - d))) / na;
        case 12: {
            // The factor 66051 and the two shifts by 16 together divide by about 255 squared.
            const int64_t g = (int64_t(255 - d) * d * 66051) >> 16;
            return d + int((g * (2 * s - 255) * k / na) >> 16);
        }
        case 13:
            return d + k * int(d255((2 * s - 255) * (s < 128 ? d : 255 - d))) / na;
        default:
            return d;
        }
    }
    // A rounded 16-bit reciprocal, 341 for na = 192, used by modes 8, 12 and 13; the others divide
    // by na directly.
    const int64_t inv = (na / 2 + 65536) / na;
    switch (mode) {
    case 1:
        return clampb(d + (s * k - d * k) / na);
    case 2:
        return std::max<int64_t>(0, d - k * d255m(d * (255 - s)) / na);
    case 3:
        return clampb(d + k * (std::max(d, s) - d) / na);
    case 4:
        return clampb(d + k * (std::min(d, s) - d) / na);
    case 6:
        return std::abs(d - s * k / na);
    case 7:
        return std::min<int64_t>(255, d + k * d255m((255 - d) * s) / na);
    case 8:
        // At d = 128 this takes d itself, where the scalar form takes 255 - d = 127; mode 13
        // differs likewise at s = 128.
        return clampb(d + ((d255m((2 * s - 255) * (d > 128 ? 255 - d : d)) * k * inv) >> 16));
    case 12:
        return clampb(d + ((d255((2 * s - 255) * d255((255 - d) * d)) * k * inv) >> 16));
    case 13:
        return clampb(d + ((d255m((2 * s - 255) * (s > 128 ? 255 - d : d)) * k * inv) >> 16));
    default:
        return d;
    }
}

/// One pixel of dJCompositeImage; da is the destination-alpha pixel (possibly d itself).
inline void j_pixel(uint32_t& d, uint32_t& da, uint32_t s, uint32_t sa, int op, int mode, int sub,
                    bool mmx_flag, Rng& rng) {
    const bool mmx = mmx_flag && j_has_mmx(mode);
    const int a = int(da >> 24), p = int(sa >> 24) * op;
    const int kp = int(d255(p)), k = int(mmx ? d255m(p) : kp);
    if (a == 0 && sub == 1) return;
    if (a == 0 && sub == 2) {
        // This branch tests and stores kp, the scalar rounding, even when the MMX path is on.
        if (kp == 0) return;
        d = s;
        if (kp != 255) da = with_alpha(da, kp);
        return;
    }
    // Also keeps na above 0 for the divisions below: with a = 0 and k at least 1, na is at least
    // 1.
    if (k == 0) return;
    // At full weight mode 5 copies without drawing a random number, unlike composite_pixel.
    if ((mode == 1 || mode == 5 || mode == 9) && k == 255) {
        d = s;
        return;
    }
    const int na = a + int((mmx ? d255m : d255)((255 - a) * k));
    uint32_t out;
    if (mode == 0)
        out = d;
    else if (mode == 9)
        out = s;
    else if (mode == 5)
        out = rng.next() % 256 < k ? s : d;
    else if (mode == 10 || mode == 11)
        out = j_luma(mode == 10, d, s, k, na);
    else {
        // The mask on each channel stops a negative or too large scalar result from spilling into
        // its neighbours.
        out = d & 0xFF000000u;
        for (int i = 0; i < 3; ++i)
            out |= (uint32_t(j_channel(mode, mmx, ch(d, i), ch(s, i), k, na)) & 0xFF) << (8 * i);
    }
    d = out;
    // Must follow the write to d, which may be the same pixel and would otherwise overwrite the
    // new alpha.
    da = with_alpha(da, na);
}

} // namespace ref

using DirectPtr = dDirectImagePtr;

/// A w x h direct image of random pixels; channel bytes favour 0, 128 and 255 so that every
/// special case (transparent, opaque, zero weight, full weight) occurs often.
inline DirectPtr random_image(int w, int h, std::mt19937& gen) {
    DirectPtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    std::uniform_int_distribution<int> pick(0, 9), any(0, 255);
    auto byte = [&]() -> uint32_t {
        switch (pick(gen)) {
        case 0:
            return 0;
        case 1:
            return 255;
        case 2:
            return 128;
        default:
            return uint32_t(any(gen));
        }
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = byte() << 24 | byte() << 16 | byte() << 8 | byte();
    // Which draw lands in which channel is up to the compiler, as the operands of | have no fixed
    // order, so a seed fixes the picture only within one build.
    return image;
}

/// A w x h direct image of random colours whose alphas come in runs of 1 to 24 pixels, each
/// run transparent, opaque or of random alphas: pictures have such runs, and vector kernels
/// take shortcuts over whole blocks of them.
inline DirectPtr runs_image(int w, int h, std::mt19937& gen) {
    DirectPtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    std::uniform_int_distribution<int> kind(0, 2), length(1, 24), any(0, 255);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    // Kept outside the loops, so a run carries on from the end of one row into the next.
    int left = 0, run = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (left-- == 0) left = length(gen), run = kind(gen);
            const uint32_t alpha = run == 0 ? 0 : run == 1 ? 255 : uint32_t(any(gen));
            image->pixels(y)[x] = alpha << 24 | colour(gen);
        }
    return image;
}

inline DirectPtr copy_of(const dDirectImage* image) {
    return DirectPtr(dCreateDirectImage(image));
}

inline DirectPtr filled(int w, int h, uint32_t pixel) {
    DirectPtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        std::fill_n(image->pixels(y), w, pixel);
    return image;
}

// Compares alpha as well as colour, over the size of a; b must be at least as large, since its
// size is not checked.
inline bool same_pixels(const dDirectImage* a, const dDirectImage* b) {
    for (int y = 0; y < a->height(); ++y)
        if (!std::equal(a->pixels(y), a->pixels(y) + a->width(), b->pixels(y))) return false;
    return true;
}
