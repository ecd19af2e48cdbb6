#pragma once
// The transparency kinds of the toolkit's images.

/// Transparency kinds of toolkit images and palette DIBs, which are also the modes in which
/// palette images are installed: 1 opaque, 2 some pixels or entries fully transparent and
/// the rest opaque, 3 any other alpha; 0 not known.
enum vTransparencyKind : int {
    vTransparencyUnknown = 0,
    vTransparencyOpaque = 1,
    vTransparencyBinary = 2,
    vTransparencyAlpha = 3,
};
