// Quarter turns and mirrors of a toolkit image inside its logical screen. New pixels are
// made before anything is replaced, so a failure leaves the image as it was.

#include <memory>

#include "compose/mirror_image.h"
#include "compose/quarter_turn.h"
#include "core/image_exports.h"
#include "toolkit/index_dib_copies.h"
#include "toolkit/vimage.h"

namespace {

dRotate90Type turn_of(int angle) {
    switch (angle) {
    case 90:
        return dRotate90Clockwise;
    case 180:
        return dRotate180;
    case 270:
        return dRotate90CounterClockwise;
    default:
        return dRotate90Type(0);
    }
}

} // namespace

bool vImage::rotate(int angle) {
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return false;
    if (!loaded_) return false;
    const int sw = screen_width_, sh = screen_height_, w = width_, h = height_;
    const int x = x_, y = y_;
    const bool swap = angle == 90 || angle == 270;
    int left = x, top = y;
    if (angle == 90) left = sh - h - y, top = x;
    if (angle == 180) left = sw - w - x, top = sh - h - y;
    if (angle == 270) left = y, top = sw - w - x;
    const int new_sw = swap ? sh : sw, new_sh = swap ? sw : sh;

    if (is_palette_) {
        kroIndexDib* turned = dib_ ? RotateIndexDib(*dib_, angle) : nullptr;
        if (!turned) return false;
        return set_image(turned, left, top, new_sw, new_sh);
    }
    if (!direct_) return false;
    const int transparency = transparency_;
    dDirectImage* turned = dRotate90Image(direct_, turn_of(angle));
    if (!turned) return false;
    return set_image(turned, transparency, left, top, new_sw, new_sh);
}

bool vImage::mirror_horizontal() {
    if (!loaded_) return false;
    const int left = screen_width_ - width_ - x_;
    if (is_palette_) {
        if (!dib_ || !dib_->mirror_horizontal()) return false;
        x_ = left;
        return true;
    }
    if (!direct_) return false;
    dDirectImage* mirrored = dMirrorHImage(direct_);
    if (!mirrored) return false;
    return set_image(mirrored, transparency_, left, y_, screen_width_, screen_height_);
}

bool vImage::mirror_vertical() {
    if (!loaded_) return false;
    const int top = screen_height_ - height_ - y_;
    if (is_palette_) {
        if (!dib_ || !dib_->flip_vertical()) return false;
        y_ = top;
        return true;
    }
    if (!direct_) return false;
    dDirectImage* mirrored = dMirrorVImage(direct_);
    if (!mirrored) return false;
    return set_image(mirrored, transparency_, x_, top, screen_width_, screen_height_);
}
