#pragma once
// The toolkit's single-image GIF file: reads a whole GIF through the library's container,
// keeps its first image page as a palette image with its transparency, and the logical
// screen and page values for the loader's property object.

#include <cstdint>

#include "core/model/image_file.h"
#include "formats/gif/gif_image.h"

class vGifImageFile : public dImageFile {
  public:
    vGifImageFile();
    ~vGifImageFile() override = default;

    /// Reads the GIF and takes its first image page: 1 when taken, 0 when taking it failed,
    /// or the container's negative code. From a path, a file whose reading broke off
    /// (dErrRead) after at least one page still gives its first image.
    int read(const char* path);
    int read(const char* data, int size);
    /// Takes the first image page of the container (status dErrCorrupt without one,
    /// dErrNoColorTable without any colormap, dErrBadSize when the raster and descriptor disagree).
    bool take_first_page(const dGifImage& gif);
    /// Fills the common record (and the GIF record's own fields when it is one); false
    /// without an image.
    bool get_info(dImageInfo& info) const;

    char signature[4];
    char version[4];
    dGifLogicalScreenDescriptor logical_screen;
    dGifGraphicControlExtension graphic_control;
    dGifImageDescriptor image_descriptor;
    uint8_t lzw_minimum_code_size = 8;
    int page_count = 0;

  private:
    int finish_read(const dGifImage& gif, bool accept_partial);
};
