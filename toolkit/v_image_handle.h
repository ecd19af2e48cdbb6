#pragma once
// The one image facade of both programs: loads, measures, draws, converts and saves an
// image through the loader it owns, and answers "nothing" when it has none.

#include <cstdint>

#include "core/monitor.h"

class dImage;
class dPseudoImage;
class vGeneric;
class vImageProp;
class vGifProp;
class vPngProp;
namespace platform {
class CFile;
class DeviceContext;
class Palette;
} // namespace platform

class vImageHandle {
  public:
    vImageHandle() = default;
    ~vImageHandle() { release(); }
    vImageHandle(const vImageHandle&) = delete;
    vImageHandle& operator=(const vImageHandle&) = delete;

    /// Each load replaces the loader with a new one that has the handle's monitor; a
    /// failed load leaves that loader empty. A file read records its length in the
    /// property object.
    bool load_file(const char* path);
    bool load_memory(const char* data, int size);
    bool load_from_mimg(platform::CFile* file, int index);
    /// A new loader adopts the true-colour image (the handle frees it from then on).
    bool set_image(dImage* image, int transparency, int x, int y, int screen_width,
                   int screen_height);
    void release();

    bool is_valid() const;
    void get_size(int& width, int& height) const;
    int width() const;
    int height() const;
    void get_offset(int& x, int& y) const;
    int transparency_kind() const;
    vImageProp* properties() const;
    int pixel_index(int x, int y) const;
    int transparent_index() const;
    /// The kind the loader recorded; 0 without one.
    int file_kind() const;
    bool is_animated() const;

    /// Stores the monitor and gives it to the current loader.
    void set_monitor(const dMonitorArg* monitor);
    bool set_transparent_index(int index);
    bool set_transparent_color(int colour);
    /// A palette image of 2..256 colours; false for an alias-held image or another count.
    bool reduce_colors(int colours, bool keep_transparency, int dither, int palette, int count,
                       const unsigned char* entries);
    bool resize(int width, int height);
    /// 0 empty, 1 true colour, 2 palette.
    int image_kind() const;
    /// Turns the image clockwise by 0, 90, 180 or 270 degrees with its logical screen.
    bool rotate(int angle);
    /// Mirror the image inside its logical screen.
    bool mirror_horizontal();
    bool mirror_vertical();
    /// Cuts the logical screen down to a rectangle of screen coordinates.
    bool crop(int left, int top, int right, int bottom);
    /// A new palette image of the handle's image, the caller's (destroyed through the
    /// library); null for a true-colour image or an empty handle.
    dPseudoImage* copy_palette_image() const;
    /// copy_palette_image, after which the handle lets go of its image.
    dPseudoImage* detach_palette_image();
    /// The image as a new true-colour image; the loader is emptied when one is returned.
    dImage* detach_image();

    /// Draws into (left, top)-(right, bottom) with the image's origin at (left + x,
    /// top + y): fit 0 actual size, 1 shrink to fit, 2 fit, else each axis apart.
    void draw(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x, int y,
              bool centre, int fit, bool opaque, platform::Palette* palette);
    void draw_scaled(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x,
                     int y, bool opaque, float scale_x, float scale_y, platform::Palette* palette);

    /// The loader's write result (a positive byte count on success); 0 without a loader.
    int save_gif(const char* path, const vGifProp* prop);
    int save_gif(platform::CFile* file, const vGifProp* prop);
    int save_png(const char* path, const vPngProp* prop);
    int save_png(platform::CFile* file, const vPngProp* prop);
    int save_bmp(const char* path, const vImageProp* prop);
    /// The container's new image count, or 0; only kind 3 (PNG) is accepted.
    int append_to_mimg(platform::CFile* file, const vPngProp* prop, int kind);

  private:
    vGeneric* new_loader(const dMonitorArg* monitor);

    vGeneric* loader_ = nullptr;
    const dMonitorArg* monitor_ = nullptr;
    // Kept for the animator's additions (red, green, blue, alpha, and a spare value);
    // nothing here reads them.
    uint8_t colour_[4] = {255, 0, 0, 0};
    int spare_ = 0;
};
