/*
 * Expresses palette quantizing as a run of the shared dither engine: the in-place form widens the
 * quantize settings into a full dither argument, and the allocating form goes through it.
 */
#include "compose/quantize_image.h"

#include "compose/palette_dither_frame.h"

int dQuantizeImage(dPseudoImage* dst, const dDirectImage* src, const dQuantizeArg* arg) {
    dDitherArg full;
    // With a null arg, or for dither fields that have no quantize counterpart, the engine sees
    // what dDitherArg's own construction leaves.
    if (arg) {
        full.reserved = arg->reserved, full.no_cache = arg->no_cache;
        full.colormap = arg->colormap, full.palette_kind = arg->palette_kind;
        full.wsc = arg->wsc, full.levels = arg->levels, full.max_colors = arg->max_colors;
        full.octree_depth = arg->octree_depth;
    }
    return dDitherIntoPseudo(dst, src, full, dDitherFlavour::quantize);
}

dPseudoImage* dQuantizeImage(const dDirectImage* src, const dQuantizeArg* arg) {
    return dCreateByInPlace<dPseudoImage>(
        src, dErrBadSize, [&](dPseudoImage* dst) { return dQuantizeImage(dst, src, arg); });
}
