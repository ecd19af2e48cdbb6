/*
 * Draws a drop shadow: the library makes a blurred shadow image, a canvas is sized to hold it and
 * the source, and both are composited onto it, shadow first. The shadow image is freed here on
 * success and failure alike, the canvas only on failure. The position outputs are set after the
 * drawing, so a failed run leaves the earlier ones.
 */
#include "toolkit/effects/shadow_effect.h"

#include <algorithm>

#include "compose/j_composite_image.h"
#include "effects/shadow_effect.h"
#include "toolkit/effects/effect_support.h"

using kro::to_int;

KRO_IMPLEMENT_SERIAL(kroEffectShadow, kroEffect);

void kroEffectShadow::Serialize(platform::CArchive& ar) {
    kro::fields(ar, colour, offset_x, offset_y, blur, transparency);
}

namespace {

/// The union of two placed rectangles, its top-left at (0, 0) as both start there or
/// further right and down; false when it does not fit the int range.
bool canvas_size(const dRectangle& a, const dRectangle& b, int32_t& w, int32_t& h) {
    // Widened before adding, as a position near the int limit plus a width would overflow.
    const int64_t right = std::max(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
    const int64_t bottom = std::max(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
    if (right > INT32_MAX || bottom > INT32_MAX) return false;
    w = int32_t(right);
    h = int32_t(bottom);
    return true;
}

} // namespace

dDirectImage* kroEffectShadow::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const int32_t opacity = to_int((100.0 - transparency) * 255 / 100);
    dRectangle inside(0, 0, 0, 0);
    const int32_t box = to_int(2.0 * blur + 1);
    dDirectImage* shadow = dCreateShadowImage(source, kro::to_argb(colour), box, inside);
    if (!shadow) return nullptr;
    // Where the shadow's corner falls relative to the source's; when that is negative, the source
    // moves instead. With inside.x 2, offset 5 gives 3 (shadow at 3, source at 0) and offset -5
    // gives -7 (shadow at 0, source at 7).
    const int32_t d = to_int(double(offset_x) - inside.x);
    const int32_t e = to_int(double(offset_y) - inside.y);
    const dRectangle shadow_at(std::max(d, 0), std::max(e, 0), shadow->width(), shadow->height());
    const dRectangle source_at(std::max(-d, 0), std::max(-e, 0), source->width(), source->height());
    int32_t w = 0, h = 0;
    dDirectImage* canvas = dCreateDirectImage();
    // The order matters: canvas_size fills w and h before set_dimension takes them.
    const bool made = canvas && canvas_size(shadow_at, source_at, w, h) &&
                      canvas->set_dimension(w, h, nullptr) == 0 && canvas->buffer();
    // The composites blend into the canvas, so it has to start out transparent.
    if (made)
        for (int32_t y = 0; y < h; ++y)
            std::fill_n(canvas->pixels(y), w, 0u);
    // The canvas reports the composites' progress as the source's would.
    if (made) canvas->set_monitor_arg(source->monitor_arg());
    const bool drawn =
        made &&
        dJCompositeImage(canvas, canvas, shadow_at.x, shadow_at.y, shadow->width(),
                         shadow->height(), shadow, shadow, 0, 0,
                         uint8_t(std::clamp(opacity, 0, 255)), dJNormal, 0) == 0 &&
        dJCompositeImage(canvas, canvas, source_at.x, source_at.y, source->width(),
                         source->height(), source, source, 0, 0, 255, dJNormal, 0) == 0;
    dDestroyDirectImage(shadow);
    if (!drawn) {
        dDestroyDirectImage(canvas);
        return nullptr;
    }
    position_x = source_at.x;
    position_y = source_at.y;
    return kro::finish(canvas);
}
