#include "compose/j_composite_image.h"

#include <algorithm>
#include <cstdlib>

#include "compose/composite_frame.h"
#include "compose/composite_image.h"
#include "compose/div255.h"
#include "compose/j_mode_kernels.h"
#include "compose/over_kernels.h"
#include "core/model/cpu_features.h"
#include "core/model/crt_random.h"
#include "core/model/operation_frame.h"

namespace {

constexpr uint32_t kAlpha = 0xFF000000u;
constexpr uint32_t kColour = 0x00FFFFFFu;

int clamp_byte(int64_t v) {
    return int(std::clamp<int64_t>(v, 0, 255));
}

// One colour channel of the plain arithmetic, for the modes blended channel by channel.
// The numerators stay within 255^3, the range of dDivideByAlpha, except soft light's.
template <int Mode> int plain_step(int d, int s, int k, int na) {
    if constexpr (Mode == dJNormal) {
        return d + dDivideByAlpha((s - d) * k, na);
    } else if constexpr (Mode == dJMultiply) {
        return d - int(div255(dDivideByAlpha(k * (255 - s) * d, na)));
    } else if constexpr (Mode == dJLighten) {
        return d + dDivideByAlpha((std::max(d, s) - d) * k, na);
    } else if constexpr (Mode == dJDarken) {
        return d + dDivideByAlpha((std::min(d, s) - d) * k, na);
    } else if constexpr (Mode == dJDifference) {
        return std::abs(d - dDivideByAlpha(s * k, na));
    } else if constexpr (Mode == dJScreen) {
        return d + int(div255(dDivideByAlpha(k * (255 - d) * s, na)));
    } else if constexpr (Mode == dJOverlay || Mode == dJHardLight) {
        const bool low = Mode == dJOverlay ? d < 128 : s < 128;
        const int t = low ? d : 255 - d;
        return d + dDivideByAlpha(k * int(div255((2 * s - 255) * t)), na);
    } else {
        static_assert(Mode == dJSoftLight);
        const int64_t g = (int64_t(255 - d) * d * 66051) >> 16;
        return d + int((g * (2 * s - 255) * k / na) >> 16);
    }
}

// One colour channel of the packed (MMX) arithmetic. inv is 65536 / A' in 16.16 fixed point.
template <int Mode> int packed_step(int d, int s, int k, int na, int64_t inv) {
    if constexpr (Mode == dJNormal) {
        return clamp_byte(d + dDivideByAlpha(s * k - d * k, na));
    } else if constexpr (Mode == dJMultiply) {
        return std::max(0, d - dDivideByAlpha(k * int(div255_mmx(d * (255 - s))), na));
    } else if constexpr (Mode == dJLighten) {
        return clamp_byte(d + dDivideByAlpha(k * (std::max(d, s) - d), na));
    } else if constexpr (Mode == dJDarken) {
        return clamp_byte(d + dDivideByAlpha(k * (std::min(d, s) - d), na));
    } else if constexpr (Mode == dJDifference) {
        return std::abs(d - dDivideByAlpha(s * k, na));
    } else if constexpr (Mode == dJScreen) {
        return std::min(255, d + dDivideByAlpha(k * int(div255_mmx((255 - d) * s)), na));
    } else {
        int64_t q;
        if constexpr (Mode == dJSoftLight) {
            q = div255((2 * s - 255) * div255((255 - d) * d));
        } else {
            static_assert(Mode == dJOverlay || Mode == dJHardLight);
            const bool high = Mode == dJOverlay ? d > 128 : s > 128;
            q = div255_mmx((2 * s - 255) * (high ? 255 - d : d));
        }
        return clamp_byte(d + ((q * k * inv) >> 16));
    }
}

struct Ycc {
    double y, cr, cb;
};

// Luminance and chroma of a pixel whose channels are scaled by 16.
Ycc to_ycc(uint32_t p) {
    const double b = 16.0 * (p & 0xFF), g = 16.0 * ((p >> 8) & 0xFF), r = 16.0 * ((p >> 16) & 0xFF);
    Ycc c;
    c.y = 0.587 * g + 0.299 * r + 0.114 * b;
    c.cr = 0.5 * r - 0.41869 * g - 0.08131 * b;
    c.cb = 0.5 * b - (0.16874 * r + 0.33126 * g);
    return c;
}

uint32_t scaled_byte(double v) {
    if (v < 0) return 0;
    if (v > 4080) return 255;
    return uint32_t(v * 0.0625);
}

// Colour (mode 10) keeps the destination's luminance and moves its chroma toward the
// source's; luminosity (mode 11) does the converse.
uint32_t luma_chroma_pixel(bool colour, uint32_t d, uint32_t s, int k, int na) {
    Ycc c = to_ycc(d);
    const Ycc src = to_ycc(s);
    if (colour) {
        c.cr = c.cr + (src.cr - c.cr) * k / na;
        c.cb = c.cb + (src.cb - c.cb) * k / na;
    } else {
        c.y = c.y + (src.y - c.y) * k / na;
    }
    const uint32_t r = scaled_byte(c.y + 1.402 * c.cr);
    const uint32_t g = scaled_byte(c.y - 0.34414 * c.cb - 0.71414 * c.cr);
    const uint32_t b = scaled_byte(c.y + 1.772 * c.cb);
    return (d & kAlpha) | r << 16 | g << 8 | b;
}

// The colour step of one pixel whose weight is neither 0 nor, in the copying modes, 255.
// Replace and dissolve copy the whole source pixel; the others keep the destination's alpha.
template <int Mode, bool Mmx> uint32_t colour_pixel(uint32_t d, uint32_t s, int k, int na) {
    if constexpr (Mode == dJAlphaOnly) {
        return d;
    } else if constexpr (Mode == dJReplace) {
        return s;
    } else if constexpr (Mode == dJDissolve) {
        return (dRand() & 255) < k ? s : d;
    } else if constexpr (Mode == dJColor || Mode == dJLuminosity) {
        return luma_chroma_pixel(Mode == dJColor, d, s, k, na);
    } else {
        const int64_t inv = (na / 2 + 65536) / na;
        uint32_t out = d & kAlpha;
        for (int shift = 0; shift < 24; shift += 8) {
            const int dc = int((d >> shift) & 0xFF), sc = int((s >> shift) & 0xFF);
            const int v =
                Mmx ? packed_step<Mode>(dc, sc, k, na, inv) : plain_step<Mode>(dc, sc, k, na);
            out |= (uint32_t(v) & 0xFF) << shift;
        }
        return out;
    }
}

struct RowArgs;
using RowKernel = void (*)(const RowArgs&, int32_t first);

struct RowArgs {
    RowKernel scalar;   ///< the mode's scalar kernel
    dJVectorRow vector; ///< its vector kernel, when the images allow one
    uint32_t* dst;
    uint32_t* dst_alpha;
    const uint32_t* src;
    const uint32_t* src_alpha;
    int32_t width;
    int opacity;
    int sub_type;
};

template <bool Mmx> int weight(int product) {
    return int(Mmx ? div255_mmx(product) : div255(product));
}

// Pixels first .. width - 1 of a row by the general rule and the sub-type rule. The alpha
// pixel is read again after the colour step, which writes it when the destination is its own
// alpha image.
template <int Mode, bool Mmx> void row_kernel(const RowArgs& r, int32_t first) {
    constexpr bool copies_at_full = Mode == dJNormal || Mode == dJDissolve || Mode == dJReplace;
    for (int32_t i = first; i < r.width; ++i) {
        const uint32_t s = r.src[i];
        const int product = int(r.src_alpha[i] >> 24) * r.opacity;
        const int a = int(r.dst_alpha[i] >> 24);
        if (a == 0 && r.sub_type == dJSkipTransparent) continue;
        if (a == 0 && r.sub_type == dJCopyOnTransparent) {
            const int k = weight<false>(product);
            if (k == 0) continue;
            r.dst[i] = s;
            if (k != 255) r.dst_alpha[i] = (r.dst_alpha[i] & kColour) | uint32_t(k) << 24;
            continue;
        }
        const int k = weight<Mmx>(product);
        if (k == 0) continue;
        if (copies_at_full && k == 255) {
            r.dst[i] = s;
            continue;
        }
        const int na = a + weight<Mmx>((255 - a) * k);
        if constexpr (Mode == dJNormal) {
            r.dst[i] = (r.dst[i] & kAlpha) | (dOverPixel<Mmx>(r.dst[i], a, s, k) & kColour);
        } else {
            r.dst[i] = colour_pixel<Mode, Mmx>(r.dst[i], s, k, na);
        }
        r.dst_alpha[i] = (r.dst_alpha[i] & kColour) | uint32_t(na) << 24;
    }
}

// The bulk of a row in the vector kernel, the rest in the scalar one: the canvas's repaint,
// where destination and source carry their own alpha.
void vector_row(const RowArgs& r, int32_t first) {
    const int32_t done =
        r.vector(r.dst + first, r.src + first, r.width - first, r.opacity, r.sub_type);
    r.scalar(r, first + done);
}

template <bool Mmx> RowKernel kernel_for(int mode) {
    switch (mode) {
    case dJAlphaOnly:
        return row_kernel<dJAlphaOnly, Mmx>;
    case dJNormal:
        return row_kernel<dJNormal, Mmx>;
    case dJMultiply:
        return row_kernel<dJMultiply, Mmx>;
    case dJLighten:
        return row_kernel<dJLighten, Mmx>;
    case dJDarken:
        return row_kernel<dJDarken, Mmx>;
    case dJDifference:
        return row_kernel<dJDifference, Mmx>;
    case dJScreen:
        return row_kernel<dJScreen, Mmx>;
    case dJOverlay:
        return row_kernel<dJOverlay, Mmx>;
    case dJSoftLight:
        return row_kernel<dJSoftLight, Mmx>;
    case dJHardLight:
        return row_kernel<dJHardLight, Mmx>;
    default:
        break;
    }
    // Modes without a packed arithmetic.
    switch (mode) {
    case dJDissolve:
        return row_kernel<dJDissolve, false>;
    case dJReplace:
        return row_kernel<dJReplace, false>;
    case dJColor:
        return row_kernel<dJColor, false>;
    case dJLuminosity:
        return row_kernel<dJLuminosity, false>;
    default:
        return nullptr;
    }
}

// Picks the kernels once per call. The vector kernel reads eight pixels before it writes
// them, so it runs only where no image is read after another one is written.
void pick_kernels(int mode, const CompositeBlock& block, RowArgs& args) {
    const bool mmx = dMMXEnabled();
    args.scalar = mmx ? kernel_for<true>(mode) : kernel_for<false>(mode);
    const bool own_alpha = block.dst_alpha == block.dst && block.src_alpha == block.src &&
                           static_cast<const dDirectImage*>(block.dst) != block.src;
    args.vector = own_alpha ? dJModeVectorRow(mode, mmx) : nullptr;
}

} // namespace

int dJCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, int x, int y, int32_t w, int32_t h,
                     const dDirectImage* src, const dDirectImage* src_alpha, int sx, int sy,
                     unsigned char opacity, int mode, int sub_type) {
    CompositeBlock block;
    if (int rc = dBeginComposite(dst, dst_alpha, x, y, w, h, src, src_alpha, sx, sy, block))
        return rc;
    if (mode == dJDissolve) dSrandTime();

    RowArgs args{};
    pick_kernels(mode, block, args);
    if (!args.scalar) {
        // An unknown mode is found after the operation has reported its start.
        dProgress(dCompositeProgressId, block.h, src->monitor_arg()).begin();
        return dCompositeFail(src, src_alpha, dErrFailure);
    }
    const RowKernel kernel = args.vector ? vector_row : args.scalar;
    args.width = block.w;
    args.opacity = opacity;
    args.sub_type = sub_type;
    // Dissolve draws from the one random sequence row after row.
    const bool parallel = mode != dJDissolve;
    const int rc = dForEachBlockRow(block, src, dCompositeProgressId, parallel,
                                    [&block, &args, kernel](int j) {
                                        RowArgs row = args;
                                        row.dst = block.dst_row(j);
                                        row.dst_alpha = block.dst_alpha_row(j);
                                        row.src = block.src_row(j);
                                        row.src_alpha = block.src_alpha_row(j);
                                        kernel(row, 0);
                                    });
    return rc ? dCompositeFail(src, src_alpha, rc) : dOk;
}

int dJCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, const dRectangle& r,
                     const dDirectImage* src, const dDirectImage* src_alpha, dPoint origin,
                     unsigned char opacity, int mode, int sub_type) {
    return dJCompositeImage(dst, dst_alpha, r.x, r.y, r.w, r.h, src, src_alpha, origin.x, origin.y,
                            opacity, mode, sub_type);
}
