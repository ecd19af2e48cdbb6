#pragma once
// The toolkit's own image: a true-colour library image or a palette image held as a
// display-ready palette DIB, placed at an offset inside a logical screen (the GIF notion
// of a screen with an image at a position).

#include <cstdint>

#include "core/model/dib_types.h"
#include "core/model/image_ptr.h"
#include "core/model/monitor.h"

class dImage;
class dDirectImage;
class dPseudoImage;
class kroIndexDib;
class kroIndex8bDib;
namespace platform {
class DeviceContext;
class Palette;
} // namespace platform

/// Transparency kinds: 1 opaque, 2 only fully transparent and opaque values, 3 some
/// partly transparent value; 0 not known yet.
class vImage {
  public:
    vImage() = default;
    virtual ~vImage() { clear(); }
    vImage(const vImage&) = delete;
    vImage& operator=(const vImage&) = delete;

    virtual int tag() const { return 0; }

    /// Destroys what is held and zeroes every field.
    void clear();

    /// Adopts a true-colour image at (x, y); the screen grows to hold it. The transparency
    /// hint becomes the cached kind. False (and empty) for a missing image.
    bool set_image(dDirectImage* image, int transparency, int x, int y, int screen_width,
                   int screen_height);
    /// Adopts a palette DIB at (x, y); the cached kind is the DIB's.
    bool set_image(kroIndexDib* dib, int x, int y, int screen_width, int screen_height);
    /// Builds a palette DIB from a palette image (which stays the caller's): with
    /// transparency 1 every index is kept, otherwise pixels of alpha 0 take the transparent
    /// entry (with use_flags the first colormap entry whose flag is 0, else an added one).
    bool set_image(const dPseudoImage* image, int transparency, bool use_flags, int x, int y,
                   int screen_width, int screen_height);

    /// Becomes a copy of another image: its pixels (a palette DIB cloned, a true-colour
    /// image duplicated), offset, logical screen, crop rectangle and transparency. False,
    /// and empty, when the other holds nothing or the copy cannot be made.
    bool assign(const vImage& other);

    /// The crop rectangle (left, top, right, bottom in screen coordinates) that turns,
    /// mirrors and copies carry along; an empty rectangle clears it.
    void set_crop_rect(int left, int top, int right, int bottom);
    /// The crop rectangle into out; false (out untouched) when none is set.
    bool crop_rect(int out[4]) const;

    bool loaded() const { return loaded_; }
    bool is_palette() const { return is_palette_; }
    const dDirectImage* direct() const { return direct_.get(); }
    const kroIndexDib* dib() const { return dib_; }
    /// The logical screen's size.
    void size(int& width, int& height) const { width = screen_width_, height = screen_height_; }
    void image_size(int& width, int& height) const { width = width_, height = height_; }
    void offset(int& x, int& y) const { x = x_, y = y_; }
    /// Moves the image inside its screen; the screen is not checked against it.
    void set_offset(int x, int y) { x_ = x, y_ = y; }
    /// Sets the logical screen as given, not checked against the image.
    void set_screen_size(int width, int height) { screen_width_ = width, screen_height_ = height; }

    /// The palette's entry count (the DIB's colour count); 0 for a true-colour image.
    int palette_size() const;
    /// The DIB's colour table as four-byte entries blue, green, red, alpha (valid while the
    /// image is unchanged); null for a true-colour image.
    const uint8_t* palette_entries() const;

    /// The cached kind, computed on first request (0 without an image).
    int transparency_kind();
    /// The stored byte at (x, y) of a palette image (its index at 8 bits); -1 for true colour.
    int pixel_index(int x, int y) const;
    /// The first fully transparent table entry of a palette image, else -1.
    int transparent_index() const;
    bool set_transparent_index(int index);
    /// Makes entry `index` transparent as well, the other entries as they were; false for
    /// a true-colour image or an index outside the table.
    bool add_transparent_index(int index);
    /// Every palette entry opaque; nothing for a true-colour image.
    void clear_transparent_index();
    /// Recolours the transparent entry of a palette image (0x00RRGGBB).
    bool set_transparent_color(int colour);

    /// A new palette image of a palette image (the entries' alpha as colormap flags and
    /// pixel alpha); null otherwise.
    dPseudoImage* to_pseudo() const;
    /// to_pseudo of the part inside the crop rectangle when one is set (null when that
    /// part is empty), of the whole image otherwise.
    dPseudoImage* copy_palette_image() const;
    /// A new true-colour image: the palette image expanded, or a copy.
    dDirectImage* to_direct() const;
    /// to_pseudo for a palette image, to_direct for a true-colour one.
    dImage* copy_image() const;
    /// Hands the image over as a true-colour image and clears; null (and nothing changed)
    /// when there is nothing or the expansion fails.
    dImage* detach();

    /// Replaces the image by a palette image of at most `colours` (2..256) colours.
    /// dither: 0 nearest, 1 ordered cube, 2 Floyd-Steinberg, 3 error carry; palette: 0 colour
    /// cube, 1 octree (4 colours or more), 2 the `count` given entries (blue, green, red,
    /// flag). False, and the image unchanged, on failure.
    bool reduce_colors(int colours, bool keep_transparency, int dither, int palette, int count,
                       const unsigned char* entries, const dMonitorArg* monitor);
    /// Turns the image clockwise by 0, 90, 180 or 270 degrees together with its logical
    /// screen (a pixel (x, y) of a quarter turn lands at (screen height - 1 - y, x)). False,
    /// and the image unchanged, for another angle, nothing loaded or a failure.
    bool rotate(int angle);
    /// Mirrors the image left to right within its screen: the left edge becomes
    /// screen width - width - left. False, and the image unchanged, on failure.
    bool mirror_horizontal();
    /// Mirrors the image top to bottom within its screen likewise.
    bool mirror_vertical();
    /// Cuts the logical screen down to the rectangle (left, top)-(right, bottom) of screen
    /// coordinates, clipped to the screen, and keeps the part of the image inside it. False,
    /// and the image unchanged, when the rectangle misses the screen or the image or the new
    /// pixels cannot be made: an image is never left half cut.
    bool crop(int left, int top, int right, int bottom);

    /// Scales image and logical screen so that the screen becomes about width × height.
    /// False, and the image unchanged, on failure.
    bool resize(int width, int height, bool whole_screen);

    /// Draws the logical screen with its origin at (left + x, top + y), scaled, clipped to
    /// the rectangle (left, top)-(right, bottom), with the given palette (or the display
    /// cube's) selected while drawing. False when nothing was drawn.
    bool draw(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x, int y,
              bool opaque, float scale_x, float scale_y, platform::Palette* palette);
    /// draw with the scale of vDrawFit `fit` (none, shrink only, shrink or enlarge keeping
    /// the aspect, any other both axes apart); centred when asked.
    bool draw_fit(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x,
                  int y, bool centre, int fit, bool opaque, platform::Palette* palette);

  private:
    bool draw_direct(platform::DeviceContext* dc, const RECT& clip, int ix, int iy, bool opaque,
                     float scale_x, float scale_y);
    bool draw_indexed(platform::DeviceContext* dc, const RECT& clip, int ix, int iy, bool opaque,
                      float scale_x, float scale_y);
    bool stretch_indexed(platform::DeviceContext* dc, const RECT& clip, int ix, int iy,
                         float scale_x, float scale_y);
    bool draw_indexed_blended(platform::DeviceContext* dc, const RECT& clip, int ix, int iy,
                              bool opaque, float scale_x, float scale_y);
    void place(int width, int height, int x, int y, int screen_width, int screen_height);
    /// A new palette image of the DIB pixels (left, top)-(right, bottom), image coordinates.
    dPseudoImage* pseudo_of(int left, int top, int right, int bottom) const;

    bool is_palette_ = false;
    dDirectImagePtr direct_;
    kroIndexDib* dib_ = nullptr;
    int screen_width_ = 0;
    int screen_height_ = 0;
    int width_ = 0;
    int height_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool loaded_ = false;
    int transparency_ = 0;
    int crop_[4] = {0, 0, 0, 0};
    bool has_crop_ = false;
};

/// Draws an 8-bit palette DIB (others draw nothing) through the view buffer in bands, keyed or
/// blended by its table's alpha unless opaque.
bool DrawIndexDibBlended(platform::DeviceContext* dc, const RECT& clip, int ix, int iy,
                         const kroIndexDib* dib, float scale_x, float scale_y, bool opaque);
