#pragma once
// Small palette pictures and frames for the animator's document tests.

#include <memory>

#include "animator/document/image_frame.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

namespace anm_test {

using PseudoPtr = dPseudoImagePtr;
using DirectPtr = dDirectImagePtr;

/// A w x h palette image of `colours` grey entries, opaque, pixel (x, y) = (x + y) % colours.
inline PseudoPtr MakePicture(int w, int h, int colours) {
    PseudoPtr image(dCreatePseudoImage());
    image->set_dimension(w, h, nullptr);
    dColormap map(colours);
    for (int i = 0; i < colours; ++i)
        map.set_color(i, i * 255 / (colours > 1 ? colours - 1 : 1), i, 255 - i, 255);
    image->set_colormap(map);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = uint16_t(0xFF00 | ((x + y) % colours));
    return image;
}

/// A frame of the given picture size at (left, top), its width and height the picture's.
inline std::unique_ptr<ImageFrame> MakeFrame(AttributeFrame* owner, int w, int h, int colours,
                                             int left = 0, int top = 0) {
    auto frame = std::make_unique<ImageFrame>(owner);
    PseudoPtr picture = MakePicture(w, h, colours);
    frame->SetImage(picture.get(), 1);
    frame->SetWidth(w, true);
    frame->SetHeight(h, true);
    frame->SetLeft(left, true);
    frame->SetTop(top, true);
    return frame;
}

} // namespace anm_test
