#pragma once
// The one image facade of both programs: loads, measures, draws, converts and saves an
// image through the loader (v_generic.h) it owns, and answers "nothing" when it has none.

#include <cstdint>
#include <string>

#include "core/model/monitor.h"
#include "toolkit/v_generic.h"

class dImage;
class dPseudoImage;
class vImageProp;
class vGifProp;
class vJpegProp;
class vPngProp;
namespace platform {
class CFile;
class DeviceContext;
class Palette;
} // namespace platform

/// What an image handle holds.
enum vImageKind : int {
    vImageKindNone = 0,
    vImageKindTrueColour = 1,
    vImageKindPalette = 2,
};

/// Members without a comment of their own pass the call to the loader's member of the same
/// name (v_generic.h), which says what it does; without a loader they change nothing and
/// answer false, 0, -1 or null.
class vImageHandle {
  public:
    vImageHandle() = default;
    ~vImageHandle() { release(); }
    /// A handle with no monitor, the default added-entry colour, a copy of the other's
    /// image (assign) and the other's spare value.
    vImageHandle(const vImageHandle& other);
    vImageHandle& operator=(const vImageHandle&) = delete;

    /// Releases the own image, then copies the other's into a new loader that has the
    /// other's monitor; false, and empty, when the other holds no loaded image.
    bool assign(const vImageHandle& other);

    /// Each load replaces the loader with a new one that has the handle's monitor; a
    /// failed load leaves that loader empty. A file read records its length in the
    /// property object.
    bool load_file(const char* path);
    /// load_file for a caller that wants true-colour pixels: a PNG of grey levels or
    /// palette indices is decoded straight into them, without a copy of its indices.
    bool load_true_colour_file(const char* path);
    bool load_memory(const char* data, int size);
    bool load_from_mimg(platform::CFile* file, int index);
    /// A new loader adopts the true-colour image (the handle frees it from then on); on
    /// failure the image stays the caller's.
    bool set_image(dImage* image, int transparency, int x, int y, int screen_width,
                   int screen_height);
    /// Installs a palette image, which stays the caller's, at (left, top) of a logical
    /// screen (kept when both sides are positive). Mode vTransparencyOpaque keeps every index; in
    /// the other modes a colormap without a transparent entry (usable flag 0) and with room for one
    /// gets one added in the handle's added-entry colour (the caller's image gets the new
    /// colormap), the transparent entry turns white and every pixel of mask 0 takes its index. The
    /// old image is replaced only once the new one is made: false, and the handle as it
    /// was, on failure.
    bool set_palette_image(dPseudoImage* image, int mode, int left, int top, int screen_width,
                           int screen_height);
    void release();

    /// The loader, for what only asks about the image: an empty loader, which answers
    /// "nothing", when the handle has none.
    const vGeneric& loader() const;
    /// The loader, for what changes, draws or saves the image; null when the handle has
    /// none.
    vGeneric* loader_to_change() { return loader_; }

    bool is_valid() const { return loader().is_valid(); }
    bool is_loaded() const { return loader().is_loaded(); }
    /// The size: (0, 0) without an image.
    void get_size(int& width, int& height) const { loader().size(width, height); }
    /// The width and height of the image; 0 without one.
    int width() const;
    int height() const;
    /// The image's position in its logical screen: (0, 0) without an image.
    void get_offset(int& x, int& y) const { loader().offset(x, y); }
    int transparency_kind() const { return loader().transparency_kind(); }
    /// The loader's property object while it holds an image, else null.
    vImageProp* properties() const;
    int pixel_index(int x, int y) const { return loader().pixel_index(x, y); }
    int transparent_index() const { return loader().transparent_index(); }
    /// The kind the loader recorded while it holds an image, else 0.
    int file_kind() const;
    bool is_animated() const { return loader().is_animated(); }
    bool data_ended_early() const { return loader().data_ended_early(); }
    int image_kind() const { return loader().image_kind(); }
    int palette_size() const { return loader().palette_size(); }
    const uint8_t* palette_entries() const { return loader().palette_entries(); }
    dPseudoImage* copy_palette_image() const { return loader().copy_palette_image(); }

    /// Stores the monitor and gives it to the current loader.
    void set_monitor(const dMonitorArg* monitor);
    bool set_transparent_index(int index) {
        return loader_ && loader_->set_transparent_index(index);
    }
    bool add_transparent_index(int index) {
        return loader_ && loader_->add_transparent_index(index);
    }
    void clear_transparent_index() {
        if (loader_) loader_->clear_transparent_index();
    }
    /// Stores the colour (0x00RRGGBB) that set_palette_image gives an added transparent
    /// entry, and recolours the transparent entry of a held palette image; false when no
    /// image was recoloured.
    bool set_transparent_color(int colour);
    /// Stores the colour (0x00RRGGBB) that set_palette_image gives an added transparent
    /// entry, leaving the held image as it is.
    void set_added_entry_color(int colour) { added_entry_colour_ = colour & 0x00FFFFFF; }
    /// A value the handle keeps for its owner and never reads.
    int spare() const { return spare_; }
    void set_spare(int value) { spare_ = value; }
    /// A palette image of 2..256 colours; false for an animated image or another count.
    bool reduce_colors(int colours, bool keep_transparency, int dither, int palette, int count,
                       const unsigned char* entries);
    bool resize(int width, int height) { return loader_ && loader_->resize(width, height); }
    void set_offset(int left, int top) {
        if (loader_) loader_->set_offset(left, top);
    }
    void set_screen_size(int width, int height) {
        if (loader_) loader_->set_screen_size(width, height);
    }
    /// Turns the image clockwise by 0, 90, 180 or 270 degrees with its logical screen.
    bool rotate(int angle) { return loader_ && loader_->rotate(angle); }
    /// Mirror the image inside its logical screen.
    bool mirror_horizontal() { return loader_ && loader_->mirror_horizontal(); }
    bool mirror_vertical() { return loader_ && loader_->mirror_vertical(); }
    /// Cuts the logical screen down to a rectangle of screen coordinates.
    bool crop(int left, int top, int right, int bottom) {
        return loader_ && loader_->crop(left, top, right, bottom);
    }
    dPseudoImage* detach_palette_image() {
        return loader_ ? loader_->detach_palette_image() : nullptr;
    }
    dImage* detach_image() { return loader_ ? loader_->detach_image() : nullptr; }

    /// Draws into (left, top)-(right, bottom) with the image's origin at (left + x,
    /// top + y), scaled as vDrawFit `fit` says.
    void draw(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x, int y,
              bool centre, int fit, bool opaque, platform::Palette* palette) {
        if (loader_)
            loader_->draw(dc, left, top, right, bottom, x, y, centre, fit, opaque, palette);
    }
    void draw_scaled(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x,
                     int y, bool opaque, float scale_x, float scale_y, platform::Palette* palette) {
        if (loader_)
            loader_->draw_scaled(dc, left, top, right, bottom, x, y, opaque, scale_x, scale_y,
                                 palette);
    }

    /// Gives the loader the handle's monitor and saves: the loader's write result (a positive
    /// byte count on success); 0 without a loader.
    int save_gif(const char* path, const vGifProp* prop);
    int save_gif(platform::CFile* file, const vGifProp* prop);
    int save_jpeg(const char* path, const vJpegProp* prop);
    int save_jpeg(platform::CFile* file, const vJpegProp* prop);
    int save_png(const char* path, const vPngProp* prop);
    int save_png(platform::CFile* file, const vPngProp* prop);
    int save_bmp(const char* path, const vImageProp* prop);
    int append_to_mimg(platform::CFile* file, const vPngProp* prop, int kind);

    /// The toolkit status code (vStatusToCode) of the last load or save: 0 after a success,
    /// else its cause: 1 cancelled, -9 malformed data, -3 file access, -5 no image or an
    /// invalid argument, -1 out of memory, -100 anything else.
    int last_status() const { return status_; }
    /// Why the last load or save failed, as a clause for the user: the memory shortfall
    /// when the load refused its picture for its size, that the file is no picture when no
    /// reader of the loader recognised it (vNotAPicture), why the file could not be opened
    /// (OpenFailureText: another program holding it), else the cause of the library's code
    /// (vErrorText); empty after a success.
    std::string failure_cause() const;
    /// Why the last load refused its picture before reading it, its status then -1: the
    /// picture's size and the memory it needs beside the memory left, as a clause for the
    /// user; empty when it refused nothing.
    const std::string& memory_shortfall() const;

  private:
    vGeneric* new_loader(const dMonitorArg* monitor);
    /// Records the outcome of a load and answers it.
    bool loaded(bool ok);
    /// Records the outcome of a save from its result (positive on success) and answers it.
    int saved(int result);

    /// In modes other than vTransparencyOpaque, gives a colormap without a transparent entry one
    /// more entry of the added-entry colour, flag 0, when it has room; false when that fails.
    bool ready_transparent_entry(dPseudoImage* image) const;

    vGeneric* loader_ = nullptr;
    const dMonitorArg* monitor_ = nullptr;
    /// The colour of an added transparent entry, 0x00RRGGBB: pure blue until set.
    int added_entry_colour_ = 0x0000FF;
    int spare_ = 0;
    /// The library's code (dErr*) of the last load or save: dOk after a success.
    int error_ = 0;
    /// Whether the last operation was a load.
    bool loading_ = false;
    int status_ = 0;
};
