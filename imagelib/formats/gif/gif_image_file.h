#pragma once
// The GIF member of the file classes: reads the first image of a GIF file into a pseudo
// image (colour index and alpha) and writes a pseudo image as a single-image GIF file,
// keeping the GIF settings (logical screen, transparency, position, interlace, LZW minimum
// code size) as fields with accessors. Both directions go through a dGifImage built for
// the occasion.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/io/vfile.h"
#include "core/model/image_file.h"
#include "formats/gif/gif_image.h"

QUOR_API_BEGIN

/// The GIF information record: a dImageInfo of type 2 with the GIF settings.
class dGifImageInfo : public dImageInfo {
  public:
    int type() const override { return dFileGIF; }

    uint8_t color_resolution = 0;
    uint8_t background_color_index = 0;
    uint8_t aspect_ratio = 0;
    uint8_t transparent = 0;
    uint8_t transparent_color_index = 0;
    uint8_t interlace = 0;
    uint8_t lzw_minimum_code_size = 0;
};

class dGifImageFile : public dImageFile {
  public:
    /// "GIF89a", zeroed screen, graphic control and descriptor, minimum code size 8.
    dGifImageFile() = default;
    dGifImageFile(const dGifImageFile& other) = default;
    dGifImageFile& operator=(const dGifImageFile& other) = default;
    ~dGifImageFile() override = default;

    int32_t logical_screen_width() const { return screen_.logical_screen_width; }
    int32_t logical_screen_height() const { return screen_.logical_screen_height; }
    uint8_t color_resolution() const { return screen_.color_resolution; }
    uint8_t background_color_index() const { return screen_.background_color_index; }
    uint8_t aspect_ratio() const { return screen_.pixel_aspect_ratio; }
    uint8_t transparent() const { return control_.transparent_color_flag; }
    uint8_t transparent_color_index() const { return control_.transparent_color_index; }
    uint8_t interlace() const { return descriptor_.interlace_flag; }
    int x() const { return descriptor_.left; }
    int y() const { return descriptor_.top; }
    /// The code size a write uses: 8 when the stored value is 8 or more or the image has
    /// no colormap; otherwise the larger of the stored value and the bits of the colormap
    /// (raised to cover the transparent index when that is set), at least 2.
    uint8_t lzw_minimum_code_size() const;

    /// Each clears the status, stores the value and answers 0.
    int set_logical_screen_width(int32_t width);
    int set_logical_screen_height(int32_t height);
    int set_color_resolution(uint8_t value);
    int set_background_color_index(uint8_t index);
    int set_aspect_ratio(uint8_t ratio);
    int set_transparent(uint8_t flag);
    int set_transparent_color_index(uint8_t index);
    int set_interlace(uint8_t flag);
    int set_lzw_minimum_code_size(uint8_t bits);
    int set_x(int x);
    int set_y(int y);

    /// Only pseudo images (dErrNoSource otherwise). A screen width or height still 0 takes the
    /// image's; the descriptor's size becomes the image's.
    int set_image(const dImage* image, bool copy) override;
    /// -1 without an image; otherwise the common fields and, for a dGifImageInfo, the GIF
    /// settings. 0.
    int get_imageinfo(dImageInfo& info) override;
    /// -1 without an image; takes the screen size, the position and, for a dGifImageInfo,
    /// the GIF settings. Width and height are not taken. 0.
    int set_imageinfo(dImageInfo& info) override;

    /// Reads the first image; the bytes consumed or a negative code (also in the status).
    int read(const unsigned char* data, int length);
    /// dErrRead when the path cannot be opened.
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);
    int read(const dVFile* file);

    /// Takes the first image page of a container read elsewhere (every page of a file, say)
    /// as read takes it: the container's header and logical screen, the page's settings, and
    /// its pixels as a pseudo image the file owns, with progress {dGifReadProgressId, height
    /// + 1} to monitor (null: none). 0 or a negative code, also in the status: dErrCorrupt
    /// without an image page or its pixels, dErrNoColorTable without a colormap, the image's
    /// codes, dErrCancelled.
    int take_first_image(const dGifImage& gif, const dMonitorArg* monitor);

    /// Writes the image as a single-image GIF file; the bytes written or a negative code
    /// (also in the status).
    int write(unsigned char* data, int length) const;
    /// Replaces the file only when the whole stream was written; dErrWrite when it cannot be
    /// created.
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;
    int write(dVFile* file) const;

    /// Describes a GIF source from its screen and first image descriptor without decoding
    /// pixels; 0 or a negative code (dErrOpen for a path that cannot be opened).
    static int read_imageinfo(dImageInfo& info, const unsigned char* data, int length);
    static int read_imageinfo(dImageInfo& info, const char* path);
    static int read_imageinfo(dImageInfo& info, int descriptor);
    static int read_imageinfo(dImageInfo& info, HANDLE handle);

  protected:
    int read(InputData* in);
    int write(OutputData* out) const;
    static int read_imageinfo(dImageInfo& info, InputData* in);

  private:
    friend struct dGifImageFileRegistration;

    /// take_first_image's settings and checks: the container's and the page's settings
    /// kept, the page's colormap or the container's in map; 0 or the code (not yet set).
    int take_settings(const dGifImage& gif, const dGifImageData* frame, const dColormap*& map);
    /// As take_first_image for a container this file owns: the page's own index buffer is
    /// grown in place into the picture's 16-bit pixels, so that the indices and the picture
    /// are never held side by side; the page is left without pixels.
    int move_first_image(dGifImage& gif, const dMonitorArg* monitor);

    dGifHeader header_;
    dGifLogicalScreenDescriptor screen_;
    dGifGraphicControlExtension control_;
    dGifImageDescriptor descriptor_;
    uint8_t lzw_minimum_code_size_ = 8;
};

QUOR_API_END
