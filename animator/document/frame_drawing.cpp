/*
 * Draws image frames on a device context and composites them onto a true-colour canvas. The
 * picture functions take a place, and the frame functions pass the frame's own rectangle to them.
 * CompositeFramesBefore builds on these to rebuild the screen as earlier frames leave it, working
 * from the first frame since each result depends on the ones before.
 */
#include "animator/document/frame_drawing.h"

#include <memory>

#include "animator/document/image_frame.h"
#include "animator/utils/image_drawing.h"
#include "compose/j_composite_image.h"
#include "compose/resize_image.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "toolkit/display/draw_fit.h"
#include "toolkit/v_image_handle.h"

namespace {

// Touching edges do not count: a place at x -10 with width 10 ends at 0 and is outside. The sums
// are 64-bit so that a large position plus a size cannot overflow.
bool overlaps(const dRectangle& place, const dDirectImage& canvas) {
    return place.w > 0 && place.h > 0 && place.x < canvas.width() && place.y < canvas.height() &&
           int64_t(place.x) + place.w > 0 && int64_t(place.y) + place.h > 0;
}

} // namespace

void DrawFramePicture(vImageHandle& picture, const dRectangle& place, platform::DeviceContext* dc,
                      double zoom) {
    const int left = int(place.x * zoom), top = int(place.y * zoom);
    // The far edge is scaled as a position, not as left plus a scaled width, so neighbours meet
    // without a gap: x 3, width 5 at zoom 1.5 ends at 12, where a frame at x 8 begins.
    const int right = int((double(place.x) + place.w) * zoom);
    const int bottom = int((double(place.y) + place.h) * zoom);
    if (vGeneric* loader = picture.loader_to_change())
        loader->draw(dc, left, top, right, bottom, 0, 0, false, vFitStretch, false, nullptr);
}

bool CompositeFramePicture(const vImageHandle& picture, const dRectangle& place,
                           dDirectImage* canvas) {
    if (!canvas) return false;
    dPseudoImagePtr palette(picture.loader().copy_palette_image());
    if (!palette) return false;
    // A frame may lie wholly off the screen; the library refuses an empty block, but there
    // is simply nothing to draw.
    if (!overlaps(place, *canvas)) return true;
    if (palette->width() != place.w || palette->height() != place.h) {
        // The resized copy is made before reset frees the old image, so reading from palette here
        // is valid.
        palette.reset(dResizeImage(palette.get(), place.w, place.h));
        if (!palette) return false;
    }
    dDirectImagePtr promoted(dPromoteImage(palette.get()));
    palette.reset();
    if (!promoted) return false;
    // The canvas is both backdrop and result, and the promoted picture supplies both colour and
    // mask. The library returns 0 for success.
    return dJCompositeImage(canvas, canvas, place.x, place.y, place.w, place.h, promoted.get(),
                            promoted.get(), 0, 0, 255, dJNormal, dJCopyOnTransparent) == 0;
}

namespace {

dRectangle place_of(const ImageFrame& frame) {
    return {frame.GetLeft(), frame.GetTop(), frame.GetWidth(), frame.GetHeight()};
}

} // namespace

void DrawImageFrame(ImageFrame& frame, platform::DeviceContext* dc, double zoom) {
    DrawFramePicture(frame.GetPicture(), place_of(frame), dc, zoom);
}

bool CompositeImageFrame(const ImageFrame& frame, dDirectImage* canvas) {
    return CompositeFramePicture(frame.GetPicture(), place_of(frame), canvas);
}

bool CompositeFramesBefore(const std::vector<AnmFrame*>& frames, const AnmFrame* stop,
                           const ARGB& background, dDirectImage* canvas) {
    for (const AnmFrame* f : frames) {
        // A stop frame that is not in the list is never met, so the whole list is composited.
        if (f == stop) break;
        if (!f->IsImage()) continue;
        const auto& image = static_cast<const ImageFrame&>(*f);
        switch (image.GetDisposal()) {
        case 0:
        case 1:
            // A failure ends the walk with the earlier frames already on the canvas.
            if (!CompositeImageFrame(image, canvas)) return false;
            break;
        case 2:
            // The picture need not be drawn first, since the fill covers its whole place.
            FillImageRect(canvas, image.GetLeft(), image.GetTop(), image.GetWidth(),
                          image.GetHeight(), background);
            break;
        default:
            break;
        }
    }
    return true;
}
