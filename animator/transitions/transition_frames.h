#pragma once
// The steps every transition generator shares: the background colour of the animation, a
// true-colour picture reduced to a palette of at most 255 colours, and a palette picture
// turned into a new image frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animator/document/image_frame.h"
#include "core/model/image_ptr.h"

class AttributeFrame;

/// The reduction options of a generation.
struct TransitionOptions {
    /// Off: every generated frame carries its own palette.
    bool keepGlobalPalette = false;
    /// The image handle's dither mode; 2 is Floyd-Steinberg error diffusion.
    int dither = 2;
};

/// Called with k after the k-th generated frame.
using TransitionProgress = std::function<void(int)>;

/// The generated frames in display order; the list owns them until the caller takes them.
using TransitionFrames = std::vector<std::unique_ptr<ImageFrame>>;

/// A reduced picture: its transparent index (-1 for none) and whether the true-colour
/// input had transparent pixels (false when no transparent entry came out).
struct ReducedImage {
    dPseudoImagePtr image;
    int transparentIndex = -1;
    bool hasTransparency = false;
};

/// The background colour of the animation as 0xAARRGGBB with alpha 255; opaque black
/// without an attribute frame.
uint32_t TransitionBackground(const AttributeFrame* attribute);

/// True when any pixel's alpha is 0; false for none.
bool HasTransparentPixels(const dDirectImage* image);

/// A new w x h true-colour image filled with `argb`; null for an empty size.
dDirectImagePtr MakeFilledImage(int width, int height, uint32_t argb);

/// A new screen-sized true-colour image of the background colour at alpha 0; null when the
/// screen is empty.
dDirectImagePtr MakeBackgroundImage(const AttributeFrame& attribute);

/// Reduces `image` (handed over) to 255 colours with the dither mode; fully transparent
/// pixels share one entry, coloured with the background colour. image null on failure.
ReducedImage ReduceTransitionImage(const AttributeFrame& attribute, dDirectImagePtr image,
                                   int dither);
/// The same on a copy: the caller keeps `image`.
ReducedImage ReduceTransitionImage(const AttributeFrame& attribute, const dDirectImage& image,
                                   int dither);

/// Where a generated frame stands and how it is disposed.
struct TransitionPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = kDisposalBackground;
};

/// A new frame owned by the attribute frame holding `picture` (the caller keeps it), with
/// the reduction's transparency; null when the picture cannot be installed.
std::unique_ptr<ImageFrame> MakePaletteFrame(AttributeFrame& attribute, dPseudoImage& picture,
                                             int transparentIndex, bool hasTransparency,
                                             const TransitionPlace& place,
                                             const TransitionOptions& options);

/// A full-screen frame at (0, 0) with disposal 1 of `image` reduced (the caller keeps it),
/// or of the background index at alpha 0 when there is no image; null on failure.
std::unique_ptr<ImageFrame> MakeTransitionFrame(AttributeFrame& attribute,
                                                const dDirectImage* image,
                                                const TransitionOptions& options);

/// Reduces `image` (handed over) into a full-screen frame at (0, 0) with disposal 2 and
/// appends it; false when the reduction or the frame fails.
bool AppendReducedFrame(TransitionFrames& frames, AttributeFrame& attribute, dDirectImagePtr image,
                        const TransitionOptions& options);
