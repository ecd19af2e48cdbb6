// Quarter turns and mirrors of a toolkit image inside its logical screen. New pixels are
// made before anything is replaced, so a failure leaves the image as it was.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "compose/mirror_image.h"
#include "compose/quarter_turn.h"
#include "core/model/image_exports.h"
#include "core/pixels/crop_image.h"
#include "toolkit/display/index_dib_copies.h"
#include "toolkit/vimage.h"

namespace {

// rotate lets through just 0, 90, 180 and 270, so the default case stands for 0 here.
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

struct Box {
    int left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

// Boxes that do not meet give crossed edges, which empty() reports: 0 to 10 with 20 to 30 gives
// left 20 and right 10.
Box intersect(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

/// An 8-bit DIB of the part `part` (image coordinates) of `source`, with its colour table.
kroIndex8bDib* crop_dib(const kroIndexDib& source, const Box& part) {
    // part has to be non-empty and inside source, as crop makes sure. The unique_ptr frees the new
    // DIB when create fails.
    auto dib = std::unique_ptr<kroIndex8bDib>(new (std::nothrow) kroIndex8bDib);
    const int w = part.right - part.left, h = part.bottom - part.top;
    if (!dib || !dib->create(w, h, source.colour_count(), source.colour_table())) return nullptr;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dib->pixel_address(0, y);
        for (int x = 0; x < w; ++x)
            row[x] = uint8_t(source.index_at(part.left + x, part.top + y));
    }
    return dib.release();
}

} // namespace

bool vImage::rotate(int angle) {
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return false;
    if (!loaded_) return false;
    // Copies of the state are taken first, because set_image clears the members, the crop
    // rectangle among them.
    const int sw = screen_width_, sh = screen_height_, w = width_, h = height_;
    const int x = x_, y = y_;
    const bool swap = angle == 90 || angle == 270;
    int left = x, top = y;
    // With a screen of 100 × 80 and a 30 × 20 image at (10, 5), a quarter turn gives left 80 - 20
    // - 5 = 55 and top 10 on a screen of 80 × 100.
    if (angle == 90) left = sh - h - y, top = x;
    if (angle == 180) left = sw - w - x, top = sh - h - y;
    if (angle == 270) left = y, top = sw - w - x;
    const int new_sw = swap ? sh : sw, new_sh = swap ? sw : sh;
    const bool had_crop = has_crop_;
    const int L = crop_[0], T = crop_[1], R = crop_[2], B = crop_[3];

    bool ok = false;
    if (is_palette_) {
        kroIndexDib* turned = dib_ ? RotateIndexDib(*dib_, angle) : nullptr;
        if (!turned) return false;
        ok = set_image(turned, left, top, new_sw, new_sh);
    } else {
        if (!direct_) return false;
        const int transparency = transparency_;
        dDirectImage* turned = dRotate90Image(direct_.get(), turn_of(angle));
        if (!turned) return false;
        ok = set_image(turned, transparency, left, top, new_sw, new_sh);
    }
    // The crop rectangle turns with the screen, once the new pixels are in.
    if (!ok || !had_crop) return ok;
    if (angle == 0) set_crop_rect(L, T, R, B);
    // Edges are exclusive, so no 1 is subtracted: on a screen 80 high the rectangle (10, 5, 40,
    // 25) becomes (55, 10, 75, 40).
    if (angle == 90) set_crop_rect(sh - B, L, sh - T, R);
    if (angle == 180) set_crop_rect(sw - R, sh - B, sw - L, sh - T);
    if (angle == 270) set_crop_rect(T, sw - R, B, sw - L);
    return true;
}

bool vImage::mirror_horizontal() {
    if (!loaded_) return false;
    const int left = screen_width_ - width_ - x_;
    const bool had_crop = has_crop_;
    const int L = crop_[0], T = crop_[1], R = crop_[2], B = crop_[3], W = screen_width_;
    if (is_palette_) {
        // The DIB is mirrored in place without set_image, so x_ has to be moved by hand, and that
        // is done only after the mirroring has succeeded.
        if (!dib_ || !dib_->mirror_horizontal()) return false;
        x_ = left;
    } else {
        if (!direct_) return false;
        dDirectImage* mirrored = dMirrorHImage(direct_.get());
        if (!mirrored ||
            !set_image(mirrored, transparency_, left, y_, screen_width_, screen_height_))
            return false;
    }
    // The edges swap roles: on a screen 100 wide, 10 to 40 becomes 60 to 90. On the true-colour
    // path set_image has cleared the rectangle, so it is set again from the copies.
    if (had_crop) set_crop_rect(W - R, T, W - L, B);
    return true;
}

bool vImage::mirror_vertical() {
    if (!loaded_) return false;
    // The gap below the image becomes the gap above it: height 20 at y = 5 on a screen 80 high
    // moves to 55.
    const int top = screen_height_ - height_ - y_;
    const bool had_crop = has_crop_;
    const int L = crop_[0], T = crop_[1], R = crop_[2], B = crop_[3], H = screen_height_;
    if (is_palette_) {
        if (!dib_ || !dib_->flip_vertical()) return false;
        y_ = top;
    } else {
        if (!direct_) return false;
        dDirectImage* mirrored = dMirrorVImage(direct_.get());
        if (!mirrored ||
            !set_image(mirrored, transparency_, x_, top, screen_width_, screen_height_))
            return false;
    }
    if (had_crop) set_crop_rect(L, H - B, R, H - T);
    return true;
}

bool vImage::crop(int left, int top, int right, int bottom) {
    if (!loaded_) return false;
    const Box screen = intersect({left, top, right, bottom}, {0, 0, screen_width_, screen_height_});
    const Box kept = intersect({x_, y_, x_ + width_, y_ + height_}, screen);
    // Nothing of the image inside the rectangle: refused, so that the screen and the
    // pixels never disagree.
    if (screen.empty() || kept.empty()) return false;
    // Cutting a 100 × 80 screen with a 30 × 20 image at (10, 5) to (20, 0)-(60, 50) keeps (20,
    // 5)-(40, 25), which is (10, 0)-(30, 20) of the image. It then sits at (0, 5) on a screen of
    // 40 × 50.
    const Box part = intersect({kept.left - x_, kept.top - y_, kept.right - x_, kept.bottom - y_},
                               {0, 0, width_, height_});
    const int new_left = kept.left - screen.left, new_top = kept.top - screen.top;
    const int new_width = screen.right - screen.left, new_height = screen.bottom - screen.top;

    if (is_palette_) {
        kroIndex8bDib* cut = dib_ ? crop_dib(*dib_, part) : nullptr;
        if (!cut) return false;
        return set_image(cut, new_left, new_top, new_width, new_height);
    }
    if (!direct_) return false;
    const int transparency = transparency_;
    dDirectImage* cut = dCropImage(direct_.get(), part.left, part.top, part.right - part.left,
                                   part.bottom - part.top);
    if (!cut) return false;
    // kept lies inside the new screen, so place has no need to enlarge it. A crop rectangle set
    // earlier is dropped with the old image.
    return set_image(cut, transparency, new_left, new_top, new_width, new_height);
}
