/*
 * Turns true-colour pictures into palette frames for the transition generators. A picture passes
 * through ReduceTransitionImage, which yields palette pixels and a transparent index, and then
 * through MakePaletteFrame, which installs them in a new ImageFrame with its place and disposal.
 * MakeTransitionFrame and AppendReducedFrame chain the two for full-screen frames. Failures travel
 * as null pointers or false, so a caller tests the image of a reduction before using its other
 * fields.
 */
#include "animator/transitions/transition_frames.h"

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "core/model/image_exports.h"
#include "toolkit/v_image_handle.h"

namespace {

constexpr int kTransitionColours = 255;
constexpr int kOctreePalette = 1;
constexpr int kTransparencyBinary = 1;

} // namespace

uint32_t TransitionBackground(const AttributeFrame* attribute) {
    if (!attribute) return 0xFF000000u;
    const dColormap& map = attribute->GetColormap();
    const int index = attribute->GetBackgroundIndex();
    // A background index past the end of the palette gets the same opaque black as a missing
    // attribute frame.
    if (index >= map.size()) return 0xFF000000u;
    const dColorPacket& c = map[index];
    return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// Only alpha 0 counts: a pixel of 0x01FFFFFF is nearly invisible but not transparent here. The
// scan stops at the first match.
bool HasTransparentPixels(const dDirectImage* image) {
    if (!image) return false;
    for (int32_t y = 0; y < image->height(); ++y) {
        const uint32_t* row = image->pixels(y);
        for (int32_t x = 0; x < image->width(); ++x)
            if ((row[x] >> 24) == 0) return true;
    }
    return false;
}

dDirectImagePtr MakeFilledImage(int width, int height, uint32_t argb) {
    if (width <= 0 || height <= 0) return nullptr;
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(width, height, nullptr) < 0) return nullptr;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = image->pixels(y);
        std::fill(row, row + width, argb);
    }
    return image;
}

dDirectImagePtr MakeBackgroundImage(const AttributeFrame& attribute) {
    // Masking off the alpha keeps the colour but makes each pixel one that HasTransparentPixels
    // reports.
    return MakeFilledImage(attribute.GetWidth(), attribute.GetHeight(),
                           TransitionBackground(&attribute) & 0x00FFFFFFu);
}

ReducedImage ReduceTransitionImage(const AttributeFrame& attribute, dDirectImagePtr image,
                                   int dither) {
    ReducedImage out;
    if (!image) return out;
    // Taken from the true-colour pixels before the handle receives and reduces them.
    out.hasTransparency = HasTransparentPixels(image.get());
    vImageHandle handle;
    const int w = image->width(), h = image->height();
    if (!handle.set_image(image.get(), 0, 0, 0, w, h)) return out;
    // Released only after set_image succeeded: on the failure path above the smart pointer still
    // frees the picture, and without the release here it would have two owners.
    image.release(); // the handle owns it now
    if (!handle.reduce_colors(kTransitionColours, true, dither, kOctreePalette, 0, nullptr))
        return out;
    out.transparentIndex = handle.loader().transparent_index();
    // Without a transparent entry there is no index to mark, so the flag found in the input is
    // dropped.
    if (out.transparentIndex < 0)
        out.hasTransparency = false;
    else
        handle.set_transparent_color(int(TransitionBackground(&attribute) & 0x00FFFFFFu));
    // Detached so that the palette picture outlives the local handle.
    out.image.reset(handle.loader_to_change()->detach_palette_image());
    if (!out.image) out.transparentIndex = -1;
    return out;
}

ReducedImage ReduceTransitionImage(const AttributeFrame& attribute, const dDirectImage& image,
                                   int dither) {
    // A failed copy arrives as null and comes back as an empty result.
    return ReduceTransitionImage(attribute, dDirectImagePtr(dCreateDirectImage(&image)), dither);
}

std::unique_ptr<ImageFrame> MakePaletteFrame(AttributeFrame& attribute, dPseudoImage& picture,
                                             int transparentIndex, bool hasTransparency,
                                             const TransitionPlace& place,
                                             const TransitionOptions& options) {
    auto frame = std::make_unique<ImageFrame>(&attribute);
    if (!frame->SetImage(&picture, kTransparencyBinary)) return nullptr;
    if (!options.keepGlobalPalette) frame->SetLocalPalette(true);
    frame->SetLeft(place.left, true);
    frame->SetTop(place.top, true);
    frame->SetWidth(place.width, true);
    frame->SetHeight(place.height, true);
    frame->SetDisposal(place.disposal);
    // With -1 the transparency settings are not touched. With an index but no transparent input
    // pixels, the index is recorded and transparency is switched off.
    if (transparentIndex >= 0) {
        frame->SetTransparentIndex(transparentIndex);
        frame->SetTransparent(hasTransparency);
    }
    return frame;
}

std::unique_ptr<ImageFrame> MakeTransitionFrame(AttributeFrame& attribute,
                                                const dDirectImage* image,
                                                const TransitionOptions& options) {
    const int w = attribute.GetWidth(), h = attribute.GetHeight();
    // This disposal suits a picture that stays on screen; MakeRotateTransition overrides it for
    // its first and last frames.
    const TransitionPlace place{0, 0, w, h, kDisposalLeave};
    if (image) {
        ReducedImage reduced = ReduceTransitionImage(attribute, *image, options.dither);
        if (!reduced.image) return nullptr;
        return MakePaletteFrame(attribute, *reduced.image, reduced.transparentIndex,
                                reduced.hasTransparency, place, options);
    }
    // Only the blank frame needs this check, since it allocates its own pixels from the screen
    // size.
    if (w <= 0 || h <= 0) return nullptr;
    dPseudoImagePtr blank(dCreatePseudoImage());
    if (!blank || blank->set_dimension(w, h, nullptr) < 0) return nullptr;
    blank->set_colormap(attribute.GetColormap());
    const uint16_t cell = uint16_t(attribute.GetBackgroundIndex()); // alpha 0
    for (int y = 0; y < h; ++y)
        std::fill(blank->pixels(y), blank->pixels(y) + w, cell);
    return MakePaletteFrame(attribute, *blank, -1, false, place, options);
}

// The frame takes the screen's size, not the picture's, so `image` must be screen-sized. It is
// consumed even on failure, while the list grows only on success.
bool AppendReducedFrame(TransitionFrames& frames, AttributeFrame& attribute, dDirectImagePtr image,
                        const TransitionOptions& options) {
    const int w = attribute.GetWidth(), h = attribute.GetHeight();
    ReducedImage reduced = ReduceTransitionImage(attribute, std::move(image), options.dither);
    if (!reduced.image) return false;
    auto frame = MakePaletteFrame(attribute, *reduced.image, reduced.transparentIndex,
                                  reduced.hasTransparency, TransitionPlace{0, 0, w, h, 2}, options);
    if (!frame) return false;
    frames.push_back(std::move(frame));
    return true;
}
