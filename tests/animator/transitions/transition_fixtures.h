#pragma once
// Small screens, pictures and a screen renderer for the transition tests.

#include <functional>

#include "animator/document/attribute_frame.h"
#include "animator/document/frame_drawing.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/transition_frames.h"
#include "core/model/image_exports.h"

namespace anm_test {

/// An attribute frame of w x h with a global palette whose background entry is green.
inline AttributeFrame MakeScreen(int w, int h) {
    AttributeFrame attribute;
    attribute.SetWidth(w);
    attribute.SetHeight(h);
    dColormap map(2);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 0, 255, 0, 255);
    attribute.SetColormap(map);
    attribute.SetGlobalPalette(true);
    attribute.SetBackgroundIndex(1);
    return attribute;
}

/// A w x h picture of colour(x, y) (0xAARRGGBB).
inline dDirectImagePtr MakeImage(int w, int h, const std::function<uint32_t(int, int)>& colour) {
    dDirectImagePtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = colour(x, y);
    return image;
}

/// Few, well-separated colours, so that the reduction to a palette keeps them exactly.
inline uint32_t StartColour(int x, int y) {
    return 0xFF000000u | uint32_t(24 * x) << 16 | uint32_t(24 * y) << 8;
}
inline uint32_t EndColour(int x, int y) {
    return 0xFF0000FFu | uint32_t(255 - 24 * y) << 16 | uint32_t(24 * x) << 8;
}

/// The screen as it looks while frame `step` of the list is shown: every frame up to it
/// composited in order over an opaque black screen (generated frames either cover the
/// whole screen or stay in place, so their disposal changes nothing here).
inline dDirectImagePtr ScreenAt(const TransitionFrames& list, const AttributeFrame& attribute,
                                size_t step) {
    dDirectImagePtr canvas =
        MakeFilledImage(attribute.GetWidth(), attribute.GetHeight(), 0xFF000000u);
    for (size_t i = 0; i <= step && i < list.size(); ++i)
        CompositeImageFrame(*list[i], canvas.get());
    return canvas;
}

/// The largest difference of a colour channel between two pictures of one size.
inline int MaxDifference(const dDirectImage& a, const dDirectImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16}) {
                const int d =
                    int(a.pixels(y)[x] >> shift & 0xFF) - int(b.pixels(y)[x] >> shift & 0xFF);
                most = std::max(most, d < 0 ? -d : d);
            }
    return most;
}

} // namespace anm_test
