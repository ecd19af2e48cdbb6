#pragma once
// The engine behind dithering, palette quantizing and the 8-bit BMP conversion: chooses a
// colormap (a given one, a colour cube, an 8-8-4 cube, an octree palette fitted to the
// image, or a pattern's colormap), hands it to the destination, and maps every pixel by
// the chosen method. The destination kind enters through its cursor and an install step
// that copies the colormap into it. The nearest-colour map runs over the library's row
// bands when its answers do not depend on the order of the pixels; the diffusions carry
// each pixel's error to the next and run on the calling thread.

#include <algorithm>
#include <memory>
#include <new>

#include "compose/dither_arg.h"
#include "compose/dither_kernels.h"
#include "compose/octree_colormap.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/halftone_colormap.h"
#include "core/model/image.h"
#include "core/model/ordered_colormaps.h"

/// Progress ids of the engine.
constexpr int dQuantizeProgressId = 12000;
constexpr int dDiffuseProgressId = 12101;
constexpr int dOrderedDitherProgressId = 12102;
constexpr int dHalftoneProgressId = 12103;

/// How the engine maps pixels that the method does not name itself.
enum class dDitherFlavour {
    dither,   ///< every method: 0 nearest, 1 Floyd-Steinberg, 2 error carry, 3 pattern
    quantize, ///< nearest colour only; the method is not read
    bmp8,     ///< as dither, but every method other than 0 and 3 diffuses Floyd-Steinberg
};

/// The pattern's colormap of the pattern method, or null for a pattern that names none.
inline std::unique_ptr<dColormap> dMakePatternColormap(int pattern, int levels, int wsc) {
    dColormap* map = nullptr;
    if (pattern >= 0 && pattern <= 5)
        map = new (std::nothrow) dHalftoneColormap(pattern, wsc);
    else if (pattern == dOrderedColorPattern)
        map = new (std::nothrow) dOrderedDitherColormap(levels, wsc);
    else if (pattern == dOrderedGreyPattern)
        map = new (std::nothrow) dOrderedGreyColormap(levels, wsc);
    return std::unique_ptr<dColormap>(map);
}

/// Whether an octree palette made from the source answers one index for every source colour
/// of an inverse-colour cache cell, so that the cache (which keeps the first answer met in
/// each cell) changes no answer and the pixels may map in any order. A cell spans the top
/// six bits of each channel: a tree no deeper than that puts the whole cell in one leaf,
/// reached by each source colour unless a node failed to allocate.
inline bool dOctreeAnswersEachCell(const dColormap& palette) {
    const dOctree* tree = static_cast<const dOctreeColormap&>(palette).octree();
    return tree->depth() <= 6 && tree->holds_every_color();
}

/// Runs the engine for a checked source and destination of the same size. install(map)
/// copies the colormap into the destination and returns 0 or a code; make_dst() makes the
/// destination cursor once the colormap is in place. Every failure is recorded in the
/// source's status and returned.
template <class MakeDst, class Install>
int dRunDitherEngine(const dDirectImage* src, const dDitherArg& arg, dDitherFlavour flavour,
                     MakeDst&& make_dst, Install&& install) {
    const int32_t w = src->width(), h = src->height();
    dDirectPixelCursor in(*src);

    if (flavour != dDitherFlavour::quantize && arg.method == dPatternMethod) {
        const bool halftone = arg.pattern >= 0 && arg.pattern <= 5;
        // A pattern that names no colormap is a bad argument, not a lack of memory.
        const bool known =
            halftone || arg.pattern == dOrderedColorPattern || arg.pattern == dOrderedGreyPattern;
        if (!known) return src->set_error(dErrInvalidArg);
        const auto map = dMakePatternColormap(arg.pattern, arg.levels, arg.wsc);
        if (!map) return src->set_error(dErrNoMemory);
        if (int rc = map->error()) return src->set_error(rc);
        if (int rc = install(*map)) return src->set_error(rc);
        dProgress progress(halftone ? dHalftoneProgressId : dOrderedDitherProgressId, h + 1,
                           src->monitor_arg());
        progress.begin();
        auto out = make_dst();
        if (int rc = dApplyColormapDither(out, in, w, h, *map, progress)) return src->set_error(rc);
        progress.finish();
        return dOk;
    }

    const bool nearest = flavour == dDitherFlavour::quantize || arg.method == dNearestColorMethod;
    const bool octree = !arg.colormap && arg.palette_kind != dColorCubePalette &&
                        arg.palette_kind != dRGB884Palette;
    dProgress progress(nearest ? dQuantizeProgressId : dDiffuseProgressId,
                       octree ? 2 * h + 1 : h + 1, src->monitor_arg());
    progress.begin();

    dInverseColorCache cache;
    const bool cached = (arg.colormap || octree) && !arg.no_cache;
    // The octree palette is made later; it never has more than 256 entries.
    if (cached && !cache.allocate(arg.colormap ? arg.colormap->size() : 256))
        return src->set_error(dErrNoMemory);

    std::unique_ptr<dColormap> made;
    if (!arg.colormap) {
        if (arg.palette_kind == dColorCubePalette)
            made.reset(new (std::nothrow) dRGBNNNColormap(arg.levels, arg.wsc));
        else if (arg.palette_kind == dRGB884Palette)
            made.reset(new (std::nothrow) dRGB884Colormap());
        else
            made.reset(new (std::nothrow) dOctreeColormap(arg.octree_depth, arg.wsc));
        if (!made) return src->set_error(dErrNoMemory);
        if (int rc = made->error()) return src->set_error(rc);
        if (octree) {
            // A palette image indexes at most 256 entries, 236 of them own with wsc.
            const int colors = std::clamp(arg.max_colors, 1, arg.wsc ? 236 : 256);
            auto* tree = static_cast<dOctreeColormap*>(made.get());
            if (int rc = dOctreeAddImage(tree->octree(), src, w, h, colors, &progress))
                return src->set_error(rc);
            if (int rc = tree->make_palette(); rc < 0) return src->set_error(rc);
        }
    }
    const dColormap& map = arg.colormap ? *arg.colormap : *made;
    if (int rc = install(map)) return src->set_error(rc);

    auto out = make_dst();
    dInverseColorCache* table = cached ? &cache : nullptr;
    const dColorLookup colors(map);
    int rc;
    if (nearest && !table)
        rc = dMapNearestColorInBands(out, in, w, h, colors, false, progress);
    else if (nearest && octree && dOctreeAnswersEachCell(*made))
        rc = dMapNearestColorInBands(out, in, w, h, colors, true, progress);
    else if (nearest)
        rc = dMapNearestColor(out, in, w, h, colors, table, progress);
    else if (flavour == dDitherFlavour::dither && arg.method == dErrorCarryMethod)
        rc = dCarryDiffuseImage(out, in, w, h, colors, table, progress);
    else
        rc = dErrorDiffuseImage(out, in, w, h, colors, table, progress);
    if (rc) return src->set_error(rc);
    progress.finish();
    return dOk;
}
