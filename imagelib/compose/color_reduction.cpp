/*
 * Turns true-colour images into indexed ones, or builds a palette fitted to one. The three fixed
 * reductions share reduce_onto and differ only in the colormap and in the function that picks an
 * index from red, green and blue. Their creating forms run the in-place form on a new destination,
 * so both give the same pixels. The octree function stands apart: it returns a colormap and maps
 * no pixels. Failures are recorded in the source image's status.
 */
#include "compose/color_reduction.h"

#include <new>

#include "compose/octree_colormap.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

// The shared frame of the fixed-colormap reductions: checks, the destination's colormap,
// then index(r, g, b) for every pixel with the source's alpha kept in the high byte.
template <class IndexFn>
int reduce_onto(dPseudoImage* dst, const dDirectImage* src, const dColormap& map, int progress_id,
                IndexFn&& index) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    // Sizes must match exactly, since the loop below uses the same x and y for both images. The
    // check comes before the colormap is set, so a mismatch leaves the destination's colormap
    // alone.
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrBadSize);
    if (int rc = dst->set_colormap(map)) return src->set_error(rc);
    const int32_t w = src->width();
    return dParallelForEachRow(
        src, src->monitor_arg(), progress_id, src->height() + 1, 0, src->height(),
        [&](int y) {
            const uint32_t* in = src->pixels(y);
            uint16_t* out = dst->pixels(y);
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                const int i = index(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
                // Shifting by 16 brings alpha from the top byte to bits 8 to 15: pixel 0x80FF0000
                // with index 5 is stored as 0x8005.
                out[x] = uint16_t((p >> 16 & 0xFF00) | (i & 0xFF));
            }
        },
        w);
}

template <class InPlace> dPseudoImage* create_reduced(const dDirectImage* src, InPlace&& in_place) {
    return dCreateByInPlace<dPseudoImage>(src, dErrBadSize, in_place);
}

} // namespace

dColormap* dCreateOctreeColormap(const dDirectImage* src, int colors, int depth, int wsc) {
    // A null source has no status to write to, so null is the only sign of this failure; the later
    // ones also record a code.
    if (!src) return nullptr;
    src->reset_error();
    if (src->width() < 1 || src->height() < 1) {
        src->set_error(dErrBadSize);
        return nullptr;
    }
    dProgress progress(dOctreeColormapProgressId, src->height() + 1, src->monitor_arg());
    progress.begin();
    dOctreeColormap octree(depth, wsc);
    // A constructor cannot return a code, so its failure is asked for here, before the tree is
    // used.
    if (int rc = octree.error()) {
        src->set_error(rc);
        return nullptr;
    }
    // With the fitted colours starting at index 10, 236 of them end at 245, which leaves ten
    // entries free at each end of a 256-entry map. Smaller requests pass unchanged.
    if (wsc && colors > 236) colors = 236;
    if (int rc =
            dOctreeAddImage(octree.octree(), src, src->width(), src->height(), colors, &progress)) {
        src->set_error(rc);
        return nullptr;
    }
    // A palette that cannot be numbered for lack of memory is not worth returning.
    if (octree.make_palette() < 0) {
        src->set_error(dErrNoMemory);
        return nullptr;
    }
    progress.finish();
    // The octree is local and ends with this function, so the caller gets a separate plain
    // colormap. Two failures are caught: a null from the allocation, and an error reported by a
    // colormap that was allocated but not completed, which is deleted here.
    auto* result = new (std::nothrow) dColormap(octree);
    if (result && result->error()) {
        delete result;
        result = nullptr;
    }
    if (!result) src->set_error(dErrNoMemory);
    return result;
}

int dPosterizeImage(dPseudoImage* dst, const dDirectImage* src, int levels, int wsc) {
    // The cube serves both as the destination's colormap and for the lookup, so the indices
    // written always refer to the same colours.
    const dRGBNNNColormap cube(levels, wsc);
    return reduce_onto(dst, src, cube, dPosterizeProgressId,
                       [&](int r, int g, int b) { return cube.closest_color(r, g, b); });
}

dPseudoImage* dPosterizeImage(const dDirectImage* src, int levels, int wsc) {
    return create_reduced(
        src, [&](dPseudoImage* dst) { return dPosterizeImage(dst, src, levels, wsc); });
}

int dMonochromeImage(dPseudoImage* dst, const dDirectImage* src) {
    // The luminance is itself the index into the greys, so no colour search is needed.
    return reduce_onto(dst, src, dGreyscaleColormap(), dMonochromeProgressId,
                       [](int r, int g, int b) { return dLuminance(r, g, b); });
}

dPseudoImage* dMonochromeImage(const dDirectImage* src) {
    return create_reduced(src, [&](dPseudoImage* dst) { return dMonochromeImage(dst, src); });
}

int dBilevelImage(dPseudoImage* dst, const dDirectImage* src, unsigned char threshold,
                  const ARGB* color1, const ARGB* color2, int wsc) {
    const dBilevelColormap map(color1, color2, wsc);
    // The indices are asked of the map because wsc moves them; fixed 0 and 1 would be wrong there.
    const int first = map.color1(), second = map.color2();
    return reduce_onto(dst, src, map, dBilevelProgressId, [&](int r, int g, int b) {
        // The comparison is strict: with threshold 128, luminance 127 takes the first colour and
        // 128 the second. Threshold 0 sends every pixel to the second.
        return dLuminance(r, g, b) < threshold ? first : second;
    });
}

dPseudoImage* dBilevelImage(const dDirectImage* src, unsigned char threshold, const ARGB* color1,
                            const ARGB* color2, int wsc) {
    return create_reduced(src, [&](dPseudoImage* dst) {
        return dBilevelImage(dst, src, threshold, color1, color2, wsc);
    });
}
