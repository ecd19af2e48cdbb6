/*
 * Turns direct images into palette images through presets over one option record. Each in-place
 * form fills a dDitherArg and passes it on to dDitherIntoPseudo, directly or by way of
 * dDitherImage. Each creating form wraps its in-place twin and returns a new image, so a change to
 * the options belongs in the in-place form.
 */
#include "compose/dither_image.h"

#include "compose/palette_dither_frame.h"

namespace {

// The creating form of the presets: an empty source gives null and leaves its status.
template <class InPlace> dPseudoImage* create_preset(const dDirectImage* src, InPlace&& in_place) {
    // The null test must come first, as the size is read through src.
    if (!src || src->width() < 1 || src->height() < 1) return nullptr;
    return dCreateByInPlace<dPseudoImage>(src, dErrBadSize, in_place);
}

dDitherArg pattern_arg(int pattern, int wsc, int levels) {
    dDitherArg arg;
    arg.method = dPatternMethod;
    arg.pattern = pattern;
    arg.wsc = wsc;
    arg.levels = levels;
    return arg;
}

} // namespace

int dDitherImage(dPseudoImage* dst, const dDirectImage* src, const dDitherArg* arg) {
    // A null arg means the record's defaults: nearest colour on an octree palette.
    return dDitherIntoPseudo(dst, src, arg ? *arg : dDitherArg(), dDitherFlavour::dither);
}

dPseudoImage* dDitherImage(const dDirectImage* src, const dDitherArg* arg) {
    return dCreateByInPlace<dPseudoImage>(
        src, dErrBadSize, [&](dPseudoImage* dst) { return dDitherImage(dst, src, arg); });
}

int dOrderedDitherImage(dPseudoImage* dst, const dDirectImage* src, int wsc, int levels) {
    const dDitherArg arg = pattern_arg(dOrderedColorPattern, wsc, levels);
    return dDitherIntoPseudo(dst, src, arg, dDitherFlavour::dither);
}

dPseudoImage* dOrderedDitherImage(const dDirectImage* src, int wsc, int levels) {
    return create_preset(
        src, [&](dPseudoImage* dst) { return dOrderedDitherImage(dst, src, wsc, levels); });
}

int dOrderedBWDitherImage(dPseudoImage* dst, const dDirectImage* src, int wsc) {
    // The levels are fixed at 2, so the grey pattern is built from two grey levels.
    const dDitherArg arg = pattern_arg(dOrderedGreyPattern, wsc, 2);
    return dDitherIntoPseudo(dst, src, arg, dDitherFlavour::dither);
}

dPseudoImage* dOrderedBWDitherImage(const dDirectImage* src, int wsc) {
    return create_preset(src,
                         [&](dPseudoImage* dst) { return dOrderedBWDitherImage(dst, src, wsc); });
}

int dFSDitherImage(dPseudoImage* dst, const dDirectImage* src, dColormap* colormap) {
    if (!src) return dErrNoSource;
    // Without a given colormap the source's own is used; if it has none either, the call fails
    // instead of making a palette.
    if (!colormap) colormap = src->colormap();
    if (!colormap) return src->set_error(dErrInvalidArg);
    dDitherArg arg;
    arg.colormap = colormap;
    arg.method = dFloydSteinbergMethod;
    return dDitherImage(dst, src, &arg);
}

dPseudoImage* dFSDitherImage(const dDirectImage* src, dColormap* colormap) {
    return create_preset(src,
                         [&](dPseudoImage* dst) { return dFSDitherImage(dst, src, colormap); });
}

// No colormap is set, so palette_kind decides. Values other than 1 and 2 give an octree palette,
// the only kind that reads max_colors and octree_depth. The engine limits max_colors to 1..256, or
// to 236 with wsc: asking for 256 with wsc yields at most 236 own colours.
int dFSDitherImage(dPseudoImage* dst, const dDirectImage* src, int palette_kind, int wsc,
                   int levels, int max_colors, int octree_depth) {
    dDitherArg arg;
    arg.palette_kind = palette_kind;
    arg.wsc = wsc;
    arg.levels = levels;
    arg.max_colors = max_colors;
    arg.octree_depth = octree_depth;
    arg.method = dFloydSteinbergMethod;
    return dDitherImage(dst, src, &arg);
}

dPseudoImage* dFSDitherImage(const dDirectImage* src, int palette_kind, int wsc, int levels,
                             int max_colors, int octree_depth) {
    return create_preset(src, [&](dPseudoImage* dst) {
        return dFSDitherImage(dst, src, palette_kind, wsc, levels, max_colors, octree_depth);
    });
}
