#pragma once
// The option records of dithering and palette quantizing.

#include "core/api/quor_api.h"
#include "core/model/colormap.h"

QUOR_API_BEGIN

/// Ways of mapping pixels onto a palette (dDitherArg::method). Any other value works as
/// Floyd-Steinberg.
enum dDitherMethod : int {
    dNearestColorMethod = 0,
    dFloydSteinbergMethod = 1,
    dErrorCarryMethod = 2,
    dPatternMethod = 3,
};

/// Palettes made when no colormap is given (dDitherArg::palette_kind); any other value
/// makes an octree palette fitted to the image.
enum dPaletteKind : int {
    dColorCubePalette = 1,
    dRGB884Palette = 2,
    dOctreePalette = 3,
};

/// Patterns of the pattern method: 0 to 5 halftone screens, and these two.
enum dDitherPattern : int {
    dOrderedColorPattern = 10,
    dOrderedGreyPattern = 11,
};

/// Options of dDitherImage. A null record means these defaults.
struct dDitherArg {
    int reserved = 8;              ///< not read; callers set it to 8
    int no_cache = 0;              ///< nonzero: no inverse-colour cache
    dColormap* colormap = nullptr; ///< when given, wins over palette_kind
    int palette_kind = dOctreePalette;
    int wsc = 0;          ///< nonzero: keep the 20 system colours (own colours 10..245)
    int levels = 6;       ///< levels of the colour cubes, grey levels of the grey pattern
    int max_colors = 255; ///< colours of the octree palette (at most 236 with wsc)
    int octree_depth = 6; ///< clamped to 2..8
    int method = dNearestColorMethod;
    int pattern = dOrderedColorPattern;
};

/// Options of dQuantizeImage: the first eight fields of dDitherArg.
struct dQuantizeArg {
    int reserved = 8;
    int no_cache = 0;
    dColormap* colormap = nullptr;
    int palette_kind = dOctreePalette;
    int wsc = 0;
    int levels = 6;
    int max_colors = 255;
    int octree_depth = 6;
};

QUOR_API_END
