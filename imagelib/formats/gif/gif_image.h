#pragma once
// The in-memory form of a whole GIF file, animated or not: header, logical screen, global
// colour table, loop count and an ordered list of pages, one per image or extension block
// of the file, so that a file read and written again keeps its frames, comments and
// plain-text blocks in the order of the file.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/model/base_image.h"
#include "core/model/colormap.h"
#include "core/model/monitor.h"
#include "core/model/xstring.h"
#include "core/status/status.h"

QUOR_API_BEGIN

class InputData;
class OutputData;
class dGifImage;
class dGifImageFile;

/// Progress ids of reading (counted in stream bytes) and writing (counted in raster bytes).
constexpr int dGifReadProgressId = 15002;
constexpr int dGifWriteProgressId = 15102;

/// Bits of dGifImage::read_ops.
enum dGifReadOption : int32_t {
    dGifReadDescriptorsOnly = 1, ///< keep descriptors, skip colour tables and image data
    dGifReadFirstImageOnly = 4,  ///< stop after the first image
    /// Keep no page: only count the image pages and their sizes (dGifImage::page_sizes),
    /// so that a stream of millions of descriptors is measured without holding them.
    dGifReadPageSizesOnly = 8,
};

/// What the image descriptors of a read state, counted as they are read.
struct dGifPageSizes {
    int64_t images = 0; ///< image pages
    int64_t pixels = 0; ///< their pixels together
    /// The size of the page with the most pixels (the first of them).
    int32_t largest_width = 0;
    int32_t largest_height = 0;
};

/// The bits b of a colour table that holds n entries: 1 up to 2 entries, 2 up to 4, ...,
/// 8 above 128. A table of b bits has 2^b entries.
int dGifColorTableBits(int n);

struct dGifHeader {
    /// "GIF" and "89a".
    dGifHeader();
    char signature[4];
    char version[4];
};

struct dGifLogicalScreenDescriptor {
    int32_t logical_screen_width = 0;
    int32_t logical_screen_height = 0;
    uint8_t global_color_table_flag = 0;
    uint8_t color_resolution = 0; ///< the 3-bit field as stored: bits per primary - 1
    uint8_t sort_flag = 0;
    int global_color_table_size = 0; ///< entries: a power of two from 2 to 256
    uint8_t background_color_index = 0;
    uint8_t pixel_aspect_ratio = 0; ///< as stored
};

struct dGifGraphicControlExtension {
    uint8_t disposal_method = 0; ///< 0 to 7
    uint8_t user_input_flag = 0;
    uint8_t transparent_color_flag = 0;
    uint16_t delay_time = 0; ///< hundredths of a second
    uint8_t transparent_color_index = 0;
};

struct dGifImageDescriptor {
    int32_t left = 0; ///< pixels of the logical screen
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t local_color_table_flag = 0;
    uint8_t interlace_flag = 0;
    uint8_t sort_flag = 0;
    int local_color_table_size = 0; ///< entries
};

enum dGifPageType : int {
    dGifBarePage = -1,
    dGifImagePage = 0,
    dGifPlainTextPage = 1,
    dGifApplicationPage = 2,
    dGifCommentPage = 3,
};

/// A link of the container's page chain. The container owns its pages and deletes them
/// through this virtual destructor; the links never own what they point to.
class dGifPage {
  public:
    dGifPage() = default;
    /// Copies the links as they are; dGifImage::add_page sets them for the copy.
    dGifPage(const dGifPage&) = default;
    dGifPage& operator=(const dGifPage&) = default;
    virtual ~dGifPage() = default;

    virtual int page_type() const { return dGifBarePage; }

    void set_parent(dGifImage* parent) { parent_ = parent; }
    dGifImage* get_parent() const { return parent_; }
    /// Sets the previous link and, for a page p, p's next link to this page.
    void set_previous(dGifPage* p);
    /// Sets the next link and, for a page p, p's previous link to this page.
    void set_next(dGifPage* p);
    dGifPage* get_previous() const { return previous_; }
    dGifPage* get_next() const { return next_; }

  private:
    dGifImage* parent_ = nullptr;
    dGifPage* previous_ = nullptr;
    dGifPage* next_ = nullptr;
};

/// An image frame: its raster holds the colour indices, 8 bits per pixel, rows top first,
/// each padded to 4 bytes.
class dGifImageData : public dGifPage, public dBaseImage {
  public:
    dGifImageData() = default;
    /// Copies the links, the raster as dBaseImage copies it, the graphic control with its
    /// flag, the descriptor, the minimum code size and a deep copy of the local colormap; a
    /// failed copy leaves its code in the status.
    dGifImageData(const dGifImageData& other);
    dGifImageData& operator=(const dGifImageData& other);
    ~dGifImageData() override;

    int page_type() const override { return dGifImagePage; }
    /// Sets the descriptor's size and creates the 8-bit raster, borrowing data when given
    /// and allocating a new raster when it is null.
    int set_dimension(int32_t width, int32_t height, unsigned char* data) override;
    /// As set_dimension with a dBufferMode for data.
    int set_image(int32_t width, int32_t height, unsigned char* data, int mode) override;

    /// The local colormap, or null.
    dColormap* colormap() const { return colormap_; }
    /// Replaces the local colormap with a deep copy and sets the local table flag and size
    /// (2^dGifColorTableBits entries). 0, dErrNoMemory, or the copy's status code.
    int set_colormap(const dColormap& map);

    uint8_t has_graphic_control = 0;
    dGifGraphicControlExtension graphic_control;
    dGifImageDescriptor image_descriptor;
    uint8_t lzw_minimum_code_size = 0;

  private:
    void copy_fields_from(const dGifImageData& other);

    dColormap* colormap_ = nullptr;
};

/// A plain-text block: a text grid drawn over the logical screen.
class dGifPlainTextExtension : public dGifPage {
  public:
    int page_type() const override { return dGifPlainTextPage; }

    uint8_t has_graphic_control = 0;
    dGifGraphicControlExtension graphic_control;
    int text_grid_left = 0;
    int text_grid_top = 0;
    int text_grid_width = 0;
    int text_grid_height = 0;
    uint8_t character_cell_width = 0;
    uint8_t character_cell_height = 0;
    uint8_t text_foreground_color_index = 0;
    uint8_t text_background_color_index = 0;
    xString text;
};

/// An application block. Only the looping block of the "NETSCAPE" identifier is
/// understood; other application data is not kept.
class dGifApplicationExtension : public dGifPage {
  public:
    dGifApplicationExtension();

    int page_type() const override { return dGifApplicationPage; }

    char application_identifier[9];
    char authentication_code[4];
    int loop_count = 0;
};

class dGifCommentExtension : public dGifPage {
  public:
    int page_type() const override { return dGifCommentPage; }

    xString text;
};

/// A whole GIF file in memory. The programs read and set the header, logical screen and
/// loop count directly.
class dGifImage : public dStatusBase, public dMonitorBase {
  public:
    /// No pages, no global colormap, "GIF89a", a zeroed screen, read options 0, loop
    /// count -1.
    dGifImage() = default;
    /// Copies the monitor, every page by its type (bare pages are not copied), a deep copy
    /// of the global colormap, the read options, header, screen and loop count. A failed
    /// copy leaves its code in the status.
    dGifImage(const dGifImage& other);
    dGifImage& operator=(const dGifImage& other);
    /// Deletes every page and the global colormap.
    ~dGifImage();

    int number_pages() const { return page_count_; }
    /// The pages of type 0.
    int number_images() const { return image_count_; }
    /// The global colormap, or null.
    dColormap* colormap() const { return colormap_; }
    int32_t read_ops() const { return read_ops_; }
    int set_read_ops(int32_t ops) {
        read_ops_ = ops;
        return 0;
    }

    /// Replaces the global colormap with a deep copy and sets the global table flag and
    /// size (2^dGifColorTableBits entries). 0, dErrNoMemory, or the copy's status code.
    int set_colormap(const dColormap& map);
    /// Appends page at the end (the container owns it from then on); null is ignored.
    void add_page(dGifPage* page);
    /// The n-th page from 0, or null past the end: n links are followed from the first
    /// page, so a walk over every page goes by get_page(0) and get_next.
    dGifPage* get_page(int n) const;
    /// The image descriptors of the last read, whatever its read options kept of them.
    const dGifPageSizes& page_sizes() const { return page_sizes_; }

    /// Reads a GIF stream and appends its pages; the bytes consumed, or a negative code
    /// (also in the status). Pages read before a failure stay.
    int read(const unsigned char* data, int length);
    /// dErrOpen when the path cannot be opened.
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);

    /// Writes the container as it stands; the bytes written, or a negative code (also in
    /// the status). A frame whose minimum code size is outside 2..8 or whose pixels do not
    /// fit it cannot be encoded and ends the write with dErrWrite.
    int write(unsigned char* data, int length) const;
    /// Replaces the file only when the whole stream was written; dErrOpen when it cannot be
    /// created.
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;

    dGifHeader header;
    dGifLogicalScreenDescriptor logical_screen;
    /// The count of the first "NETSCAPE" looping block read; -1 when none was read.
    int loop_count = -1;

  protected:
    friend class dGifImageFile;
    int read(InputData* in);
    int write(OutputData* out) const;

  private:
    void copy_from(const dGifImage& other);
    void delete_contents();

    int page_count_ = 0;
    int image_count_ = 0;
    dGifPage* first_page_ = nullptr;
    /// A hint for add_page: the chain's end is searched from here.
    dGifPage* last_page_ = nullptr;
    dColormap* colormap_ = nullptr;
    int32_t read_ops_ = 0;
    dGifPageSizes page_sizes_;
};

/// The links that dGifImage::get_page has followed in this process, every container
/// together: a walk over n pages by get_page(i) for each i follows n(n-1)/2 of them, one by
/// get_next none. The tests read it to keep every walk over the pages linear.
uint64_t dGifPageLinksFollowed();

QUOR_API_END
