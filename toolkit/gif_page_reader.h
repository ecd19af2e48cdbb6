#pragma once
// The toolkit's single-image GIF file: the library's GIF file class that reads the whole
// GIF (every page, to count them) and keeps its first image page, as the library takes it:
// a palette image with its transparency, the logical screen and the page's settings.

#include "formats/gif/gif_image_file.h"

class dGifImage;

/// Whether a container read, whole or cut short, holds an image page with its pixels: what
/// a file cut short must have to be read still.
bool GifReadAnImage(const dGifImage& gif);
/// The cause of a failed read of a GIF container as its readers report it: a page of no
/// width or height (the raster's dErrBadSize) is damaged data; other codes stand.
int GifReadError(int code);

class vGifImageFile : public dGifImageFile {
  public:
    /// Reads the whole GIF and takes its first image page: 1 when taken, 0 when taking it
    /// failed (the code in the status), or the container's negative code (GifReadError).
    /// From a path, a file whose reading broke off (dErrRead) after the pixels of an image
    /// page still gives its first image; from memory it does not.
    int read(const char* path);
    int read(const char* data, int size);
    /// Takes the first image page of the container (dGifImageFile::take_first_image) and
    /// counts the container's pages; false with the code in the status.
    bool take_first_page(const dGifImage& gif);
    /// get_imageinfo: the common record and, for a GIF record, the GIF settings; false
    /// without an image.
    bool get_info(dImageInfo& info) { return get_imageinfo(info) == dOk; }

    /// The pages of the container read (images and extensions); 0 before a page is taken.
    int page_count = 0;

  private:
    int finish_read(const dGifImage& gif, bool accept_partial);
};
