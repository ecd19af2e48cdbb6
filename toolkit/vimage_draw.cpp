// Drawing a toolkit image onto a device context: true-colour images and keyed or blended
// palette images through the 32-bit view buffer in bands of 32 rows, opaque palette images
// on true-colour displays with one stretching blit.

#include <algorithm>

#include "core/model/image.h"
#include "platform/drawing/device_context.h"
#include "toolkit/display/dither_cube.h"
#include "toolkit/display/draw_fit.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/display/view_dib.h"
#include "toolkit/vimage.h"

namespace {

constexpr int kBandRows = 32;

int draw_round_half(float v) {
    return int(v + 0.5f);
}

bool empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

/// Fills the view buffer band by band with `convert` (band rectangle in view coordinates,
/// image origin in view coordinates) and puts each band on dc. Kinds other than opaque
/// first read the device back, so that keyed and blended pixels land on what is there.
template <class Convert>
bool draw_through_view(platform::DeviceContext* dc, const RECT& clip, int ix, int iy, int kind,
                       Convert convert) {
    // draw can pass a clip whose edges have crossed, when the image lies outside the drawing
    // rectangle; nothing is drawn then.
    if (empty(clip)) return false;
    int w = clip.right - clip.left, h = clip.bottom - clip.top;
    // The buffer covers the whole clip; just the converting and presenting go in bands. memory is
    // declared after view so that it is destroyed first, while the bitmap selected into it still
    // exists.
    kroViewDib view;
    if (!view.create(w, h)) return false;
    platform::DeviceContext memory;
    memory.SelectObject(view.bitmap());
    // The device is read once for the whole clip, before the first band is presented, so no band
    // reads back what another has just drawn.
    if (kind != vDrawOpaque) {
        platform::Palette* previous = memory.SelectPalette(DisplayDitherPalette(), false);
        memory.BitBlt(0, 0, w, h, dc, clip.left, clip.top, SRCCOPY);
        memory.SelectPalette(previous, false);
    }
    // A clip from 10 to 80 gives the bands 10-42, 42-74 and 74-80; the last is cut to the clip.
    for (int top = clip.top; top < clip.bottom; top += kBandRows) {
        int bottom = std::min(top + kBandRows, int(clip.bottom));
        // Subtracting the clip's corner moves everything into view coordinates. The image origin
        // can turn negative: an image at 5 under a clip starting at 20 begins at -15.
        convert(view, 0, top - clip.top, w, bottom - clip.top, ix - clip.left, iy - clip.top);
        view.present_band(dc, clip.left, top, clip.right, bottom, &memory, 0, top - clip.top);
    }
    return true;
}

/// The part of a DIB of w × h pixels that the clip shows at the scales: origin and size,
/// kept inside the DIB and at least one pixel.
struct SourceArea {
    int x, y, w, h;
};
SourceArea source_area(const RECT& clip, int ix, int iy, float scale_x, float scale_y, int w,
                       int h) {
    SourceArea a;
    // Dividing by the scale turns display sizes into DIB pixels: at scale 2, a clip 100 wide that
    // starts 30 right of the image origin needs 50 pixels from column 15.
    a.w = draw_round_half(float(clip.right - clip.left) / scale_x);
    a.h = draw_round_half(float(clip.bottom - clip.top) / scale_y);
    a.x = int(float(clip.left - ix) / scale_x);
    a.y = int(float(clip.top - iy) / scale_y);
    // The origin is clamped first, because the size is then limited to what remains right of and
    // below it, which is at least 1. The DIB itself must measure at least 1 × 1, or the clamp
    // bounds would cross.
    a.x = std::clamp(a.x, 0, w - 1), a.y = std::clamp(a.y, 0, h - 1);
    a.w = std::max(std::min(a.w, w - a.x), 1), a.h = std::max(std::min(a.h, h - a.y), 1);
    return a;
}

} // namespace

bool DrawIndexDibBlended(platform::DeviceContext* dc, const RECT& clip, int ix, int iy,
                         const kroIndexDib* dib, float scale_x, float scale_y, bool opaque) {
    if (!dib || dib->bit_count() != 8) return false;
    int kind = opaque ? vDrawOpaque : dib->transparency_kind();
    return draw_through_view(dc, clip, ix, iy, kind,
                             [&](kroViewDib& view, int x0, int y0, int x1, int y1, int ox, int oy) {
                                 view.convert_index_dib_rows(x0, y0, x1, y1, ox, oy, dib, scale_x,
                                                             scale_y, kind);
                             });
}

bool vImage::draw_fit(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x,
                      int y, bool centre, int fit, bool opaque, platform::Palette* palette) {
    if (!loaded_ || screen_width_ <= 0 || screen_height_ <= 0) return false;
    float rw = float(right - left), rh = float(bottom - top);
    float rx = rw / float(screen_width_), ry = rh / float(screen_height_);
    float scale_x = 1.0f, scale_y = 1.0f;
    vFitScales(fit, rx, ry, scale_x, scale_y);
    // Half of the spare room is added to the caller's offset: a screen of 100 at scale 1 in a
    // rectangle 200 wide moves 50 to the right. A screen larger than the rectangle moves left or
    // up instead.
    if (centre) {
        x += int((rw - float(screen_width_) * scale_x) / 2);
        y += int((rh - float(screen_height_) * scale_y) / 2);
    }
    return draw(dc, left, top, right, bottom, x, y, opaque, scale_x, scale_y, palette);
}

bool vImage::draw(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x,
                  int y, bool opaque, float scale_x, float scale_y, platform::Palette* palette) {
    if (!dc || !loaded_ || screen_width_ <= 0 || screen_height_ <= 0 || right <= left ||
        bottom <= top || scale_x <= 0 || scale_y <= 0)
        return false;
    // From here on there is one way out, through the second SelectPalette, so the caller's palette
    // is back on dc whether or not something was drawn.
    platform::Palette* previous =
        dc->SelectPalette(palette ? palette : DisplayDitherPalette(), false);
    dc->RealizePalette();

    int origin_x = left + x, origin_y = top + y;
    // Both edges are scaled and rounded, and the size is what lies between them: offset 10 and
    // width 15 at scale 0.5 give 5 to 13 (12.5 rounded up), 8 pixels.
    RECT image = {origin_x + draw_round_half(float(x_) * scale_x),
                  origin_y + draw_round_half(float(y_) * scale_y),
                  origin_x + draw_round_half(float(x_ + width_) * scale_x),
                  origin_y + draw_round_half(float(y_ + height_) * scale_y)};
    RECT clip = {std::max(left, int(image.left)), std::max(top, int(image.top)),
                 std::min(right, int(image.right)), std::min(bottom, int(image.bottom))};
    bool drawn = is_palette_
                     ? draw_indexed(dc, clip, image.left, image.top, opaque, scale_x, scale_y)
                     : draw_direct(dc, clip, image.left, image.top, opaque, scale_x, scale_y);
    dc->SelectPalette(previous, false);
    return drawn;
}

bool vImage::draw_direct(platform::DeviceContext* dc, const RECT& clip, int ix, int iy, bool opaque,
                         float scale_x, float scale_y) {
    if (!direct_) return false;
    // Asking for the kind may scan the pixels and caches the result in the object; opaque drawing
    // avoids that.
    int kind = opaque ? vDrawOpaque : transparency_kind();
    return draw_through_view(dc, clip, ix, iy, kind,
                             [&](kroViewDib& view, int x0, int y0, int x1, int y1, int ox, int oy) {
                                 view.convert_image_rows(x0, y0, x1, y1, ox, oy, direct_.get(),
                                                         scale_x, scale_y, kind);
                             });
}

bool vImage::draw_indexed(platform::DeviceContext* dc, const RECT& clip, int ix, int iy,
                          bool opaque, float scale_x, float scale_y) {
    // Checked before either path, because source_area and the stretching blits rely on a clip with
    // some area.
    if (empty(clip) || !dib_) return false;
    if ((dib_->first_transparent() < 0 || opaque) && dc->GetDeviceCaps(platform::BITSPIXEL) > 8)
        return stretch_indexed(dc, clip, ix, iy, scale_x, scale_y);
    return draw_indexed_blended(dc, clip, ix, iy, opaque, scale_x, scale_y);
}

bool vImage::stretch_indexed(platform::DeviceContext* dc, const RECT& clip, int ix, int iy,
                             float scale_x, float scale_y) {
    SourceArea a =
        source_area(clip, ix, iy, scale_x, scale_y, dib_->width(), std::abs(dib_->height()));
    platform::DeviceContext memory;
    memory.SelectObject(dib_->bitmap());
    // COLORONCOLOR drops surplus rows and columns instead of combining them, so shrinking makes no
    // mixed colours.
    dc->SetStretchBltMode(platform::COLORONCOLOR);
    return dc->StretchBlt(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                          &memory, a.x, a.y, a.w, a.h, SRCCOPY);
}

bool vImage::draw_indexed_blended(platform::DeviceContext* dc, const RECT& clip, int ix, int iy,
                                  bool opaque, float scale_x, float scale_y) {
    if (dib_->bit_count() == 8)
        return DrawIndexDibBlended(dc, clip, ix, iy, dib_, scale_x, scale_y, opaque);
    // Other depths are first stretched into an 8-bit DIB of the clip's size.
    SourceArea a =
        source_area(clip, ix, iy, scale_x, scale_y, dib_->width(), std::abs(dib_->height()));
    kroIndex8bDib scaled;
    int w = clip.right - clip.left, h = clip.bottom - clip.top;
    // DrawIndexDibBlended takes the transparency from the DIB it is given, so the scaled DIB is
    // created with the source's table.
    if (!scaled.create(w, h, dib_->colour_count(), dib_->colour_table())) return false;
    platform::DeviceContext from, to;
    from.SelectObject(dib_->bitmap());
    to.SelectObject(scaled.bitmap());
    to.SetStretchBltMode(platform::COLORONCOLOR);
    to.StretchBlt(0, 0, w, h, &from, a.x, a.y, a.w, a.h, SRCCOPY);
    // scaled already has display size, hence scale 1. Its origin is where source pixel (a.x, a.y)
    // falls: with the image at 5, scale 2 and a clip starting at 25, a.x is 10 and 5 + 20 is the
    // clip's edge again.
    return DrawIndexDibBlended(dc, clip, ix + draw_round_half(float(a.x) * scale_x),
                               iy + draw_round_half(float(a.y) * scale_y), &scaled, 1.0f, 1.0f,
                               opaque);
}
