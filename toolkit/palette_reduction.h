#pragma once
// The reduction of a true-colour picture to a palette image for a file that holds palette
// images (the GIF of an export, the Animator's frames): the image library's dithering, but
// a picture whose distinct colours all fit in the octree palette asked for keeps exactly
// those colours. The library's octree merges colours that share their top six bits, and its
// inverse-colour cache gives every colour of a 4 x 4 x 4 cell the first one's answer, so a
// picture of few but close colours (anti-aliased text on white) would lose most of them.

#include "compose/dither_arg.h"
#include "core/model/image.h"

/// dDitherImage of `source` by `arg`, except that when `arg` asks for an octree palette
/// fitted to the picture (no colormap given, not the pattern method) and the picture has no
/// more distinct colours (alpha aside) than that palette may hold, the palette holds exactly
/// those colours and every pixel keeps its own: the tree is made as deep as it goes, so that
/// each leaf is one colour and nothing merges, and no cache is used. With no error to carry,
/// every method maps each pixel onto its own colour. Other pictures and records are reduced
/// as dDitherImage reduces them. A new image, or null as dDitherImage answers.
dPseudoImage* vReduceToPalette(const dDirectImage* source, const dDitherArg& arg);
