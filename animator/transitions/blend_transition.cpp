/*
 * Builds the frames of a cross-fade from a start picture to an end picture. The middle frames come
 * first, by a plain blend when both pictures are opaque and through transparent_step otherwise,
 * and each is handed to AppendReducedFrame. The unblended start and end frames are made last and
 * put around them. Every middle frame is composed afresh from the source pictures, never from the
 * frame before it.
 */
#include <algorithm>
#include <cmath>

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/generator_guard.h"
#include "animator/transitions/transition_generators.h"
#include "compose/j_composite_image.h"
#include "core/model/image_exports.h"

namespace {

constexpr uint8_t kLiftedAlpha = 10;
constexpr uint8_t kFadingAlpha = 42;

uint8_t alpha_of(uint32_t argb) {
    return uint8_t(argb >> 24);
}

void set_alpha(uint32_t& argb, uint8_t alpha) {
    argb = (argb & 0x00FFFFFFu) | uint32_t(alpha) << 24;
}

// A zero result of the compositor counts as success. The opacity is cut to a byte, so callers have
// to keep it within 0 to 255.
bool lay_over(dDirectImage& dst, const dDirectImage& src, int opacity) {
    return dJCompositeImage(&dst, nullptr, 0, 0, dst.width(), dst.height(), &src, nullptr, 0, 0,
                            uint8_t(opacity), dJNormal, dJCopyOnTransparent) == 0;
}

// The end picture's opacity in the middle frame i of a plain blend, kept off both ends.
int blend_opacity(int i, int frames) {
    const float step = 255.0f / float(frames + 1);
    // With 10 frames the step is 255 / 11 = 23.18, so frame 1 gets 24 and frame 8, the last middle
    // one, gets 186.
    const int a = int(std::ceil(float(i) * step));
    return a == 0 ? 1 : std::min(a, 254);
}

// Frame i of a blend in which either picture has transparent pixels: the start picture
// fades out over the background colour during the first half, so that pixels transparent
// in the end picture end up transparent.
dDirectImagePtr transparent_step(const AttributeFrame& attribute, const dDirectImage& base,
                                 const dDirectImage& start, const dDirectImage& end, int l,
                                 int frames, bool startTransparent, bool endTransparent) {
    dDirectImagePtr image(dCreateDirectImage(&base));
    if (!image) return nullptr;
    const float h = 255.0f / float(frames + 1);
    const int half = (frames - 2) / 2;
    const int w = image->width(), height = image->height();
    // Here base is the start picture itself, because a lifted copy is made only when the end
    // picture has no transparent pixels.
    if (endTransparent) {
        const uint32_t background = TransitionBackground(&attribute);
        for (int y = 0; y < height; ++y)
            std::fill(image->pixels(y), image->pixels(y) + w, background);
        if (l < half) {
            // The start picture fades at twice the rate at which the end picture rises. With 10
            // frames, half is 4 and the fade runs 208 at l = 0 down to 69 at l = 3; from l = 4 on
            // the start picture is no longer drawn at all.
            const int fade = std::clamp(255 - int(std::ceil(float(l + 1) * 2 * h)), 0, 255);
            if (!lay_over(*image, base, fade)) return nullptr;
            // Pixels transparent in the start picture would otherwise show the opaque fill, so
            // their alpha is set again: 0 where the end picture is transparent too, kFadingAlpha
            // elsewhere.
            if (startTransparent)
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < w; ++x)
                        if (alpha_of(start.pixels(y)[x]) == 0)
                            set_alpha(image->pixels(y)[x],
                                      alpha_of(end.pixels(y)[x]) == 0 ? 0 : kFadingAlpha);
        } else {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < w; ++x)
                    if (alpha_of(end.pixels(y)[x]) == 0) set_alpha(image->pixels(y)[x], 0);
        }
    }
    const int opacity = std::clamp(int(std::ceil(float(l + 1) * h)), 1, 254);
    if (!lay_over(*image, end, opacity)) return nullptr;
    return image;
}

} // namespace

bool MakeBlendTransition(TransitionFrames& list, AttributeFrame& attribute, int frames,
                         const dDirectImage& start, const dDirectImage& end,
                         const TransitionOptions& options, bool startTransparent,
                         bool endTransparent, const TransitionProgress& progress) {
    GeneratorGuard guard(list);
    // The list may already hold frames, so this position is remembered for the start frame, which
    // is inserted ahead of the middle frames once they exist.
    const size_t head = list.size();
    if (!startTransparent && !endTransparent) {
        for (int i = 1; i <= frames - 2; ++i) {
            // The opacity is a total and not an increment, so each step needs a clean copy of the
            // start picture.
            dDirectImagePtr image(dCreateDirectImage(&start));
            if (!image || !lay_over(*image, end, blend_opacity(i, frames))) return false;
            if (!AppendReducedFrame(list, attribute, std::move(image), options)) return false;
            if (progress) progress(i);
        }
    } else {
        // Only a transparent start keeps a trace of its transparent pixels in the middle.
        dDirectImagePtr lifted;
        if (startTransparent && !endTransparent) {
            lifted.reset(dCreateDirectImage(&start));
            if (!lifted) return false;
            for (int y = 0; y < lifted->height(); ++y)
                for (int x = 0; x < lifted->width(); ++x)
                    if (alpha_of(lifted->pixels(y)[x]) == 0)
                        set_alpha(lifted->pixels(y)[x], kLiftedAlpha);
        }
        const dDirectImage& base = lifted ? *lifted : start;
        // l counts from 0 where the plain blend counts from 1, hence the l + 1 in the opacities
        // and the progress call. Both loops make frames - 2 steps.
        for (int l = 0; l <= frames - 3; ++l) {
            dDirectImagePtr image = transparent_step(attribute, base, start, end, l, frames,
                                                     startTransparent, endTransparent);
            if (!image || !AppendReducedFrame(list, attribute, std::move(image), options))
                return false;
            if (progress) progress(l + 1);
        }
    }
    auto first = MakeTransitionFrame(attribute, &start, options);
    auto last = MakeTransitionFrame(attribute, &end, options);
    if (!first || !last) return false;
    first->SetDisposal(kDisposalBackground);
    last->SetDisposal(kDisposalBackground);
    list.insert(list.begin() + std::ptrdiff_t(head), std::move(first));
    list.push_back(std::move(last));
    return guard.done();
}
