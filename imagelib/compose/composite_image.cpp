/*
 * Blends a block of one image into another, pixel by pixel, and can merge the same weight into a
 * destination-alpha image. The public forms all end in the full one, which has the block checked
 * and clipped, picks one row kernel for the mode and arithmetic, and runs it for each row. Inside
 * a kernel the source alpha and the opacity give a weight k, the colour step mixes the channels by
 * k, and the mask operation turns k into a new alpha. Dissolve draws on a shared random sequence,
 * so its rows stay in order on one thread.
 */
#include "compose/composite_image.h"

#include <algorithm>

#include "compose/composite_frame.h"
#include "compose/div255.h"
#include "core/model/cpu_features.h"
#include "core/model/crt_random.h"
#include "core/model/operation_frame.h"

namespace {

constexpr uint32_t kAlpha = 0xFF000000u;
constexpr uint32_t kColour = 0x00FFFFFFu;

int channel(uint32_t pixel, int shift) {
    return int((pixel >> shift) & 0xFF);
}

// The alpha byte times the opacity, scaled back to a byte: alpha 255 at opacity 51 gives 13005 /
// 255 = 51. The result is the k of the steps below.
template <bool Mmx> int weight(uint32_t alpha_pixel, int opacity) {
    const int p = int(alpha_pixel >> 24) * opacity;
    return int(Mmx ? div255_mmx(p) : div255(p));
}

// One colour channel of every mode but dissolve; the packed arithmetic exists for the
// first four modes only.
template <int Mode, bool Mmx> int colour_step(int d, int s, int k) {
    if constexpr (Mode == dCompositeNormal) {
        // The two products are rounded separately, so their sum could step just outside a byte;
        // the clamp keeps it from spilling into the next channel.
        if constexpr (Mmx)
            return std::clamp(int(d + div255_mmx(s * k) - div255_mmx(d * k)), 0, 255);
        // The difference may be negative: d = 200, s = 100, k = 51 gives -5100 / 255 = -20, so
        // 180.
        return int(d + div255((s - d) * k));
    } else if constexpr (Mode == dCompositeMultiply) {
        if constexpr (Mmx) return int(div255_mmx((255 - k) * d + k * div255_mmx(d * s)));
        // At k = 255, d = 200 and s = 51 the inner division gives 10200, the second term is 0, and
        // the result is 40.
        return int(div255(div255(int64_t(d) * s * k) + (255 - k) * d));
    } else if constexpr (Mode == dCompositeLighten || Mode == dCompositeDarken) {
        // The larger or smaller channel becomes the target, and d moves towards it by k; when d is
        // already the target it stays.
        const int64_t m = Mode == dCompositeLighten ? std::max(d, s) : std::min(d, s);
        const int64_t p = (255 - k) * d + k * m;
        return int(Mmx ? div255_mmx(p) : div255(p));
    } else if constexpr (Mode == dCompositeDifference) {
        // The weight scales the source before the subtraction, so k = 0 leaves d. With d = 100, s
        // = 40 and k = 255 the result is 60.
        return int(div255(std::abs(255 * d - k * s)));
    } else {
        static_assert(Mode == dCompositeScreen);
        // With d = 155, s = 51 and k = 255 the inner division gives 5100, and (39525 + 5100) / 255
        // = 175.
        return int(div255(255 * d + div255(int64_t(k) * s * (255 - d))));
    }
}

template <int Mode, bool Mmx> uint32_t colour_pixel(uint32_t d, uint32_t s, int k) {
    if constexpr (Mode == dCompositeCopyColor) {
        // The weight is not used: the source colour is copied even where k is 0.
        return (d & kAlpha) | (s & kColour);
    } else {
        const int b = colour_step<Mode, Mmx>(channel(d, 0), channel(s, 0), k);
        const int g = colour_step<Mode, Mmx>(channel(d, 8), channel(s, 8), k);
        const int r = colour_step<Mode, Mmx>(channel(d, 16), channel(s, 16), k);
        return (d & kAlpha) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
}

// The colour step of one pixel; dissolve draws its number here.
template <int Mode, bool Mmx> uint32_t composite_pixel(uint32_t d, uint32_t s, int k) {
    if constexpr (Mode == dCompositeDissolve)
        return (dRand() & 255) < k ? (d & kAlpha) | (s & kColour) : d;
    else
        return colour_pixel<Mode, Mmx>(d, s, k);
}

// The new alpha comes from the old alpha a and the weight k. An op outside 1 to 7 returns a, which
// leaves the mask as it was.
template <bool Mmx> int mask_alpha(int op, int a, int k) {
    switch (op) {
    case dMaskOver:
        return a + int(div255((255 - a) * k));
    case dMaskMultiply:
        return int(div255(a * k));
    case dMaskPaint:
        return a + int(Mmx ? div255_mmx((255 - a) * k) : div255((255 - a) * k));
    case dMaskErase:
        return std::max(0, a - k);
    case dMaskMax:
        return std::max(a, k);
    case dMaskMin:
        return std::min(a, k);
    case dMaskReplace:
        return k;
    default:
        return a;
    }
}

// The pointers name the first pixel of the block in one row and change per row; the other fields
// hold for the whole call.
struct RowArgs {
    uint32_t* dst;
    uint32_t* dst_alpha;
    const uint32_t* src;
    const uint32_t* src_alpha;
    int32_t width;
    int opacity;
    int mask_op;
    bool only_where_alpha;
};

using RowKernel = void (*)(const RowArgs&);

// Without a destination-alpha image: the colour step only; the alpha byte stays.
template <int Mode, bool Mmx> void colour_row(const RowArgs& a) {
    for (int32_t i = 0; i < a.width; ++i)
        a.dst[i] =
            composite_pixel<Mode, Mmx>(a.dst[i], a.src[i], weight<Mmx>(a.src_alpha[i], a.opacity));
}

// With a destination-alpha image: pixels it does not cover take the source colour, and the
// weight goes into its alpha by the mask operation. Mode 0 stands for every mode without a
// colour step. The alpha pixel is read again after the colour step, which may have written
// it when the destination is its own alpha image.
template <int Mode, bool Mmx> void masked_row(const RowArgs& a) {
    for (int32_t i = 0; i < a.width; ++i) {
        // Read before the colour step, and used both to choose that step and as the old alpha of
        // the mask operation.
        const int alpha = int(a.dst_alpha[i] >> 24);
        if (a.only_where_alpha && alpha == 0) continue;
        const int k = weight<Mmx>(a.src_alpha[i], a.opacity);
        if constexpr (Mode != 0) {
            // The colour under a fully transparent pixel has no meaning to blend with, so the
            // source colour goes in whole whatever k is. Dissolve draws no number here.
            if (alpha == 0)
                a.dst[i] = (a.dst[i] & kAlpha) | (a.src[i] & kColour);
            else
                a.dst[i] = composite_pixel<Mode, Mmx>(a.dst[i], a.src[i], k);
        }
        const int new_alpha = mask_alpha<Mmx>(a.mask_op, alpha, k);
        a.dst_alpha[i] = (a.dst_alpha[i] & kColour) | uint32_t(new_alpha) << 24;
    }
}

template <template <int, bool> class Row> RowKernel plain_kernel(int mode) {
    switch (mode) {
    case dCompositeNormal:
        return Row<dCompositeNormal, false>::run;
    case dCompositeMultiply:
        return Row<dCompositeMultiply, false>::run;
    case dCompositeLighten:
        return Row<dCompositeLighten, false>::run;
    case dCompositeDarken:
        return Row<dCompositeDarken, false>::run;
    case dCompositeDissolve:
        return Row<dCompositeDissolve, false>::run;
    case dCompositeDifference:
        return Row<dCompositeDifference, false>::run;
    case dCompositeScreen:
        return Row<dCompositeScreen, false>::run;
    case dCompositeCopyColor:
        return Row<dCompositeCopyColor, false>::run;
    // Any other mode gets the kernel without a colour step; a masked row then still updates the
    // alpha.
    default:
        return Row<0, false>::run;
    }
}

template <template <int, bool> class Row> RowKernel packed_kernel(int mode) {
    switch (mode) {
    case dCompositeNormal:
        return Row<dCompositeNormal, true>::run;
    case dCompositeMultiply:
        return Row<dCompositeMultiply, true>::run;
    case dCompositeLighten:
        return Row<dCompositeLighten, true>::run;
    default:
        return Row<dCompositeDarken, true>::run;
    }
}

// A struct wraps the function because a class template can be passed to plain_kernel as a template
// argument and a function template cannot. The Mode test is needed to compile: colour_step has no
// branch for mode 0 and would fail its static_assert.
template <int Mode, bool Mmx> struct ColourRow {
    static void run(const RowArgs& a) {
        if constexpr (Mode != 0) colour_row<Mode, Mmx>(a);
    }
};

template <int Mode, bool Mmx> struct MaskedRow {
    static void run(const RowArgs& a) { masked_row<Mode, Mmx>(a); }
};

// Value 8 lies between the modes but names none, hence the separate test for copy colour.
bool has_colour_step(int mode) {
    return (mode >= dCompositeNormal && mode <= dCompositeScreen) || mode == dCompositeCopyColor;
}

// Picks the row kernel once per call: the packed arithmetic runs where the MMX flag is set,
// for normal mode without a destination-alpha image and for modes 1 to 4 painting with mask
// operation 3.
RowKernel pick_kernel(bool masked, int mode, int mask_op) {
    const bool mmx = dMMXEnabled();
    if (!masked) {
        if (mode == dCompositeNormal && mmx) return ColourRow<dCompositeNormal, true>::run;
        return plain_kernel<ColourRow>(mode);
    }
    if (mmx && mode >= dCompositeNormal && mode <= dCompositeDarken && mask_op == dMaskPaint)
        return packed_kernel<MaskedRow>(mode);
    return plain_kernel<MaskedRow>(mode);
}

} // namespace

int dCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, int x, int y, int32_t w, int32_t h,
                    const dDirectImage* src, const dDirectImage* src_alpha, int sx, int sy,
                    unsigned char opacity, int mode, int mask_op, int only_where_alpha) {
    CompositeBlock block;
    if (int rc = dBeginComposite(dst, dst_alpha, x, y, w, h, src, src_alpha, sx, sy, block))
        return rc;
    // Seeded once per call, after the checks, so a rejected call leaves the sequence alone.
    if (mode == dCompositeDissolve) dSrandTime();

    // Tested on the caller's pointer, since block.dst_alpha falls back to dst and is not null.
    const bool masked = dst_alpha != nullptr;
    if (!masked && !has_colour_step(mode)) {
        // Nothing to do: the monitor still sees the operation begin and end.
        dProgress progress(dCompositeProgressId, block.h, src->monitor_arg());
        progress.begin();
        progress.finish();
        return dOk;
    }
    const RowKernel kernel = pick_kernel(masked, mode, mask_op);
    RowArgs args{};
    args.width = block.w;
    args.opacity = opacity;
    args.mask_op = mask_op;
    // The limit counts only with a real mask operation. With mask_op 0, pixels of alpha 0 are
    // still painted.
    args.only_where_alpha = only_where_alpha && mask_op >= dMaskOver && mask_op <= dMaskReplace;
    // Dissolve draws from the one random sequence row after row.
    const bool parallel = mode != dCompositeDissolve;
    const int rc = dForEachBlockRow(block, src, dCompositeProgressId, parallel,
                                    [&block, &args, kernel](int j) {
                                        // Each row works on its own copy, because rows may run on
                                        // several threads at once and must not share the pointers.
                                        RowArgs row = args;
                                        row.dst = block.dst_row(j);
                                        row.dst_alpha = block.dst_alpha_row(j);
                                        row.src = block.src_row(j);
                                        row.src_alpha = block.src_alpha_row(j);
                                        kernel(row);
                                    });
    return rc ? dCompositeFail(src, src_alpha, rc) : dOk;
}

int dCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, const dRectangle& r,
                    const dDirectImage* src, const dDirectImage* src_alpha, dPoint origin,
                    unsigned char opacity, int mode, int mask_op, int only_where_alpha) {
    return dCompositeImage(dst, dst_alpha, r.x, r.y, r.w, r.h, src, src_alpha, origin.x, origin.y,
                           opacity, mode, mask_op, only_where_alpha);
}

int dCompositeImage(dDirectImage* dst, int x, int y, int32_t w, int32_t h, const dDirectImage* src,
                    const dDirectImage* src_alpha, int sx, int sy, unsigned char opacity,
                    int mode) {
    // Mask operation 0 and no limit are mere fillers, as neither is used without a
    // destination-alpha image.
    return dCompositeImage(dst, nullptr, x, y, w, h, src, src_alpha, sx, sy, opacity, mode, 0, 0);
}

int dCompositeImage(dDirectImage* dst, const dRectangle& r, const dDirectImage* src,
                    const dDirectImage* src_alpha, const dPoint& origin, unsigned char opacity,
                    int mode) {
    return dCompositeImage(dst, nullptr, r.x, r.y, r.w, r.h, src, src_alpha, origin.x, origin.y,
                           opacity, mode, 0, 0);
}
