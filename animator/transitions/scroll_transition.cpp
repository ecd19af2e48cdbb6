/*
 * Scrolls by sliding a screen-sized window along a strip that holds both pictures. The strip is
 * reduced once and each frame is cut from that result, so the frames share the same colours and
 * transparent index. The window positions come from offsets(), running from the start picture
 * alone to the end picture alone. A failure on the way lets the guard remove the frames added so
 * far.
 */
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/generator_guard.h"
#include "animator/transitions/transition_generators.h"
#include "core/model/image_exports.h"

namespace {

constexpr int kAllChannels = dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue;

// The offsets of the window into the strip: the distance in frames - 1 steps, the first
// distance mod (frames - 1) steps one longer.
std::vector<int> offsets(int distance, int frames, bool down) {
    // Needs frames of at least 2, or the division below is by zero. A distance of 10 in 5 frames
    // gives 0, 3, 6, 8, 10, and with `down` 10, 7, 4, 2, 0.
    const int steps = frames - 1;
    std::vector<int> out{0};
    for (int i = 0; i < steps; ++i)
        out.push_back(out.back() + distance / steps + (i < distance % steps ? 1 : 0));
    if (down)
        for (int& offset : out)
            offset = distance - offset;
    return out;
}

} // namespace

bool MakeScrollTransition(TransitionFrames& list, AttributeFrame& attribute,
                          const dDirectImage& start, const dDirectImage& end, int kind, int frames,
                          const TransitionOptions& options, const TransitionProgress& progress) {
    if (kind < 129 || kind > 132 || frames < 2) return false;
    GeneratorGuard guard(list);
    const int w = attribute.GetWidth(), h = attribute.GetHeight();
    const bool vertical = kind == 129 || kind == 130;
    // The strip holds both pictures side by side in the direction of the scroll.
    dDirectImagePtr strip = MakeFilledImage(vertical ? w : 2 * w, vertical ? 2 * h : h,
                                            TransitionBackground(&attribute));
    if (!strip) return false;
    // For 129 and 132 the end picture lies first and the window runs backwards to it. This test
    // must agree with the `down` argument given to offsets(), or the scroll would start on the end
    // picture.
    const dDirectImage& first = kind == 129 || kind == 132 ? end : start;
    const dDirectImage& second = kind == 129 || kind == 132 ? start : end;
    const int sx = vertical ? 0 : w, sy = vertical ? h : 0;
    if (dCopyImage(strip.get(), 0, 0, w, h, &first, 0, 0, kAllChannels) < 0 ||
        dCopyImage(strip.get(), sx, sy, w, h, &second, 0, 0, kAllChannels) < 0)
        return false;
    ReducedImage reduced = ReduceTransitionImage(attribute, std::move(strip), options.dither);
    // The colormap is dereferenced for each window below, so a strip without one is refused here.
    if (!reduced.image || !reduced.image->colormap()) return false;
    const dPseudoImage& whole = *reduced.image;
    int k = 0;
    for (int offset : offsets(vertical ? h : w, frames, kind == 129 || kind == 132)) {
        dPseudoImagePtr window(dCreatePseudoImage());
        if (!window || window->set_dimension(w, h, nullptr) < 0 ||
            window->set_colormap(*whole.colormap()) < 0 ||
            dCopyImage(window.get(), 0, 0, w, h, &whole, vertical ? 0 : offset,
                       vertical ? offset : 0, dChannelIndex | dChannelIndexAlpha) < 0)
            return false;
        auto frame =
            MakePaletteFrame(attribute, *window, reduced.transparentIndex, reduced.hasTransparency,
                             {0, 0, w, h, kDisposalBackground}, options);
        if (!frame) return false;
        list.push_back(std::move(frame));
        if (progress) progress(++k);
    }
    return guard.done();
}
