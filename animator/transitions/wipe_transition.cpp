/*
 * Turns the ordered cells of a wipe into animation frames appended to a list. An opaque end
 * picture becomes small patches that pile up on the screen, and one with transparency becomes
 * full-screen pictures of the wipe so far. In both cases the cell frames are made first and the
 * start picture is then put in front of them. The guard is told that the work is done only after
 * every step has succeeded.
 */
#include <algorithm>

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/generator_guard.h"
#include "animator/transitions/transition_generators.h"
#include "animator/transitions/wipe_cells.h"
#include "core/model/image_exports.h"

namespace {

// Clamping can leave a rectangle without area when the cell lies wholly outside the screen, so the
// size has to be tested afterwards.
WipeCell clipped(WipeCell p, int width, int height) {
    p.left = std::clamp(p.left, 0, width);
    p.right = std::clamp(p.right, 0, width);
    p.top = std::clamp(p.top, 0, height);
    p.bottom = std::clamp(p.bottom, 0, height);
    return p;
}

// An opaque end picture is reduced once; every frame is a patch of it that stays on the
// screen, so the patches pile up over the start frame.
bool patch_frames(TransitionFrames& list, AttributeFrame& attribute, const dDirectImage& end,
                  const std::vector<WipeCell>& cells, const TransitionOptions& options,
                  const TransitionProgress& progress) {
    // Reducing the whole picture once gives all patches the same colormap and the same transparent
    // index; separate reductions could colour neighbouring cells differently.
    ReducedImage reduced = ReduceTransitionImage(attribute, end, options.dither);
    if (!reduced.image) return false;
    const dPseudoImage& whole = *reduced.image;
    int k = 0;
    for (const WipeCell& cell : cells) {
        const WipeCell p = clipped(cell, whole.width(), whole.height());
        const int w = p.right - p.left, h = p.bottom - p.top;
        if (w <= 0 || h <= 0) return false;
        dPseudoImagePtr patch(dCreatePseudoImage());
        if (!patch || patch->set_dimension(w, h, nullptr) < 0 || !whole.colormap() ||
            patch->set_colormap(*whole.colormap()) < 0 ||
            dCopyImage(patch.get(), 0, 0, w, h, &whole, p.left, p.top,
                       dChannelIndex | dChannelIndexAlpha) < 0)
            return false;
        auto frame = MakePaletteFrame(attribute, *patch, reduced.transparentIndex, false,
                                      {p.left, p.top, w, h, kDisposalLeave}, options);
        if (!frame) return false;
        list.push_back(std::move(frame));
        if (progress) progress(++k);
    }
    return true;
}

// An end picture with transparent pixels cannot be laid over the start frame cell by
// cell, so every frame shows the whole screen as far as the wipe has come.
bool screen_frames(TransitionFrames& list, AttributeFrame& attribute, const dDirectImage& start,
                   const dDirectImage& end, const std::vector<WipeCell>& cells,
                   const TransitionOptions& options, const TransitionProgress& progress) {
    // This picture gathers the cells from one frame to the next, beginning as the start picture.
    dDirectImagePtr working(dCreateDirectImage(&start));
    if (!working) return false;
    int k = 0;
    for (const WipeCell& cell : cells) {
        const WipeCell p = clipped(cell, working->width(), working->height());
        // Alpha is copied with the colours, so transparent pixels of the end picture replace
        // opaque ones of the start picture.
        if (dCopyImage(working.get(), p.left, p.top, p.right - p.left, p.bottom - p.top, &end,
                       p.left, p.top,
                       dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue) < 0)
            return false;
        // The frame gets a picture of its own, because the working picture goes on changing with
        // later cells.
        if (!AppendReducedFrame(list, attribute, dDirectImagePtr(dCreateDirectImage(working.get())),
                                options))
            return false;
        if (progress) progress(++k);
    }
    return true;
}

} // namespace

bool MakeWipeTransition(TransitionFrames& list, AttributeFrame& attribute,
                        const dDirectImage& start, const dDirectImage& end, int kind, int frames,
                        const TransitionOptions& options, bool endTransparent,
                        const TransitionProgress& progress) {
    GeneratorGuard guard(list);
    // The list may already hold frames; this remembers where the new ones begin.
    const size_t head = list.size();
    const std::vector<WipeCell> cells =
        WipeCells(kind, attribute.GetWidth(), attribute.GetHeight(), frames - 1);
    // One frame is kept for the start picture, so 10 frames need 9 cells. Fewer than 2 frames give
    // no cells and fail here.
    if (cells.empty() || int(cells.size()) != frames - 1) return false;
    const bool made = endTransparent
                          ? screen_frames(list, attribute, start, end, cells, options, progress)
                          : patch_frames(list, attribute, end, cells, options, progress);
    if (!made) return false;
    auto first = MakeTransitionFrame(attribute, &start, options);
    if (!first) return false;
    // Patches need the start picture to stay beneath them. Full-screen frames need it cleared, or
    // it would show through their transparent pixels.
    first->SetDisposal(endTransparent ? kDisposalBackground : kDisposalLeave);
    list.insert(list.begin() + std::ptrdiff_t(head), std::move(first));
    return guard.done();
}
