/*
 * Builds one full turn of the start picture. Each angle in between is turned, reduced to a palette
 * picture and placed by its rotated corners, and an upright copy is then added at either end. A
 * GeneratorGuard watches the list throughout, so any return before done() takes back the frames
 * already added.
 */
#include <algorithm>

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/generator_guard.h"
#include "animator/transitions/transition_generators.h"
#include "compose/quarter_turn.h"
#include "compose/scale_rotate_image.h"
#include "compose/warp_points.h"

namespace {

// Exact quarter turns are done losslessly; other angles turn with the nearest pixel and
// leave the uncovered corners transparent in the background colour.
dDirectImagePtr turned(const dDirectImage& start, dPoint centre, float angle, uint32_t background) {
    // The comparison is exact, so the lossless path needs an angle that lands on the quarter: 5
    // frames give a step of 90 and hit all three, while 4 frames give 120 and 240 and hit none.
    if (angle == 90.0f) return dDirectImagePtr(dRotate90Image(&start, dRotate90Clockwise));
    if (angle == 180.0f) return dDirectImagePtr(dRotate90Image(&start, dRotate180));
    if (angle == 270.0f) return dDirectImagePtr(dRotate90Image(&start, dRotate90CounterClockwise));
    ARGB fill;
    // Alpha 0 is what makes ReduceTransitionImage count the corners as transparent.
    fill.set_xxxx(background & 0x00FFFFFFu);
    return dDirectImagePtr(dRotateImage(&start, centre, angle, fill, dInterNearest));
}

} // namespace

bool MakeRotateTransition(TransitionFrames& list, AttributeFrame& attribute,
                          const dDirectImage& start, int kind, int frames,
                          const TransitionOptions& options, const TransitionProgress& progress) {
    if ((kind != 515 && kind != 516) || frames < 3) return false;
    GeneratorGuard guard(list);
    const size_t head = list.size();
    const int w = attribute.GetWidth(), h = attribute.GetHeight();
    const dPoint centre(int(float(w) * 0.5f), int(float(h) * 0.5f));
    const dPoint corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    const float step = 360.0f / float(frames - 1);
    for (int i = 1; i <= frames - 2; ++i) {
        float angle = float(i) * step;
        if (kind == 516) angle = 360.0f - angle;
        dDirectImagePtr image = turned(start, centre, angle, TransitionBackground(&attribute));
        if (!image) return false;
        dPoint moved[4];
        dRotate4Points(moved, corners, centre, angle);
        // The smallest rotated corner becomes the frame's position. It is negative where the
        // turned picture stands out of the screen.
        int left = moved[0].x, top = moved[0].y;
        for (const dPoint& p : moved) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
        }
        // The size has to be read here, because the move below empties `image`.
        const int iw = image->width(), ih = image->height();
        ReducedImage reduced = ReduceTransitionImage(attribute, std::move(image), options.dither);
        if (!reduced.image) return false;
        auto frame = MakePaletteFrame(attribute, *reduced.image, reduced.transparentIndex,
                                      reduced.hasTransparency,
                                      {left, top, iw, ih, kDisposalBackground}, options);
        if (!frame) return false;
        list.push_back(std::move(frame));
        if (progress) progress(i);
    }
    auto first = MakeTransitionFrame(attribute, &start, options);
    auto last = MakeTransitionFrame(attribute, &start, options);
    if (!first || !last) return false;
    // MakeTransitionFrame sets kDisposalLeave. Left so, the start picture would stay visible
    // behind the transparent corners of the next frame.
    first->SetDisposal(kDisposalBackground);
    last->SetDisposal(kDisposalBackground);
    // Inserting at `head` keeps frames that were in the list before this call in front.
    list.insert(list.begin() + std::ptrdiff_t(head), std::move(first));
    list.push_back(std::move(last));
    if (progress) progress(frames);
    return guard.done();
}
