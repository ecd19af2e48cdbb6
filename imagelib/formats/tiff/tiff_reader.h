#pragma once
// The TIFF reader: one page of a TIFF file decoded through libtiff into a direct raster
// (0xAARRGGBB) or a pseudo raster (index and alpha) with its colour table, together with the
// page's descriptive tags and its Exif and private sub-directories.

#include <cstdint>

#include "core/api/quor_api.h"
#include "formats/codec/codec_procs.h"
#include "formats/codec/codec_status.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/exif/gps_info.h"
#include "formats/exif/sub_directory_reader.h"
#include "formats/exif/tiff_info.h"
#include "formats/tiff/tiff_page_index.h"

QUOR_API_BEGIN

class OTiffLzwStrips;

/// The colour table of a pseudo read: count entries of r, g, b and a zero byte.
struct OTiffColorTable {
    int count = 0;
    uint8_t entries[256][4] = {};
};

/// Reason numbers of the reader's statuses.
enum OTiffReadReason : int32_t {
    OTiffBadHeader = 4096,
    OTiffNoColorMap = 4099,
    OTiffNoPhotometric = 4100,
    OTiffFewSamples = 4103,
    OTiffBadBits = 4609,
    OTiffBadPhotometric = 4610,
    OTiffBadInkSet = 4611,
    OTiffNoConverter = 8191,
};

/// Reads one page. Every operation answers true on success; on failure it keeps the first
/// status and answers false. Calling order: bind, open, select_page, one read, close.
class OTiffRdr {
  public:
    /// Decoded bytes a page may declare per byte of the file (above LZW's best ratio).
    static constexpr uint64_t kMaxExpansion = 4096;

    OTiffRdr();
    OTiffRdr(const OTiffRdr&) = delete;
    OTiffRdr& operator=(const OTiffRdr&) = delete;
    ~OTiffRdr() { close(); }

    OInputProcs procs;
    OCodecStatus status;
    OProgressHook progress;
    /// The first extra sample is copied as alpha whatever its kind.
    bool extra_sample_as_alpha = false;

    bool bind(void* user, OReadProc read, OSeekProc seek) { return procs.set(user, read, seek); }
    /// The private sub-directory (tag 39043) is read with this table and callback; without
    /// a table it is not read.
    void set_private_directory(const OTiffFieldInfo* table, OSubDirectoryCallback callback,
                               void* user);

    /// What earlier reads of the same file found (the caller has checked that it is the
    /// same file): open takes the page count from it instead of counting, select_page jumps
    /// to the directories it knows, and both add what they find. Null reads without one.
    void set_page_index(dTiffPageIndex* index) { index_ = index; }

    /// Checks the header and counts the pages; true when there is at least one.
    bool open();
    /// Makes page (0-based) current and reads its tags and sub-directories.
    bool select_page(int page);
    /// Whether the page is what the file can hold: not empty, no more decoded bytes than the
    /// file's bytes can expand to, and every strip or tile able to give its own rows (malformed
    /// data, 768, otherwise). A cheap check of the header and the block tables, made before
    /// anyone asks whether the memory holds the page.
    bool check_holds();
    /// check_holds, and no more pixels than a picture may have (dMaxDirectPixels; 256, as
    /// the image's creation would). Whether the memory left holds it is the caller's to
    /// ask. The reads check it too.
    bool check_size();
    /// The bytes of the page's samples, rows packed to whole bytes.
    uint64_t page_bytes() const;
    /// Whether each strip or tile can give the rows it holds, from its byte count and the
    /// least its compression takes for them: a byte a byte stored; PackBits' 64, LZW's and
    /// deflate's largest expansion of that many bytes; a byte a row of CCITT RLE (a word
    /// of RLEW), a bit a row of CCITT G3 and G4; a JPEG stream's markers and a bit a block
    /// (unless it codes arithmetically). True where no bound is known.
    bool blocks_can_fill();
    /// Decode the current page into a raster of width x height allocated by the caller:
    /// direct rows of width pixels, pseudo rows padded to an even pixel count.
    bool read_direct(uint32_t* pixels, int width, int height);
    bool read_pseudo(uint16_t* pixels, int width, int height);
    /// Releases libtiff's state.
    void close();

    uint32_t image_width() const { return width_; }
    uint32_t image_length() const { return length_; }
    int bits_per_sample() const { return bits_; }
    int samples_per_pixel() const { return samples_; }
    int extra_samples() const { return extra_count_; }
    /// Samples per pixel less the extra samples.
    int color_samples() const { return samples_ - extra_count_; }
    int compression() const { return compression_; }
    int photometric() const { return photometric_; }
    int page_count() const { return page_count_; }
    const dTiffInfo& tiff_info() const { return info_; }
    const ExifDirInfo& exif() const { return exif_; }
    /// True when the Exif record carries an ExifVersion.
    bool has_exif() const;
    const dGpsInfo& gps() const { return gps_; }
    uint32_t exif_offset() const { return exif_offset_; }
    uint32_t gps_offset() const { return gps_offset_; }
    uint32_t private_offset() const { return private_offset_; }
    const OTiffColorTable& color_table() const { return colors_; }

    /// For libtiff's callbacks.
    void record_error(const char* module, const char* text);
    long file_size() const { return file_size_; }

  private:
    struct Block;
    struct Layout;
    bool fail(int32_t code, int32_t subcode = 0) {
        status.set(code, subcode);
        return false;
    }
    /// Whether the first directory holds entries (a file of none is damaged; libtiff calls
    /// it a failed allocation); the offset and count read from the stream.
    bool first_directory_has_entries();
    /// The directory offset of page from the index, 0 when it cannot be found there.
    uint64_t indexed_directory(int page);
    /// The offset the directory at offset links to, 0 at the end of the chain or when the
    /// link cannot be read within the file.
    uint64_t next_directory(uint64_t offset);
    bool read_at(uint64_t offset, uint8_t* field, int size);
    bool read_tags();
    bool read_sub_directories();
    bool setup_direct(Layout& layout);
    bool setup_pseudo(Layout& layout);
    bool build_color_table();
    bool gather_into(Layout& layout, void* pixels, long stride, int width, int height);
    bool gather(const Layout& layout, void* pixels, long stride, uint32_t rows, uint32_t columns);
    /// Reads one strip or tile into each plane's buffer: strips through the page's own
    /// LZW decoding where it takes them (strips null where it takes none), else libtiff.
    bool read_block(const Layout& layout, uint32_t band_row, uint32_t column,
                    uint8_t* const buffers[4], long size, OTiffLzwStrips* strips);
    void convert(const Layout& layout, const Block& block, void* pixels, long stride, uint32_t rows,
                 uint32_t first_row, uint32_t first_column, uint32_t count_rows,
                 uint32_t count_columns) const;

    void* tif_ = nullptr;
    long file_size_ = 0;
    bool big_tiff_ = false;
    bool big_endian_ = false;
    uint64_t first_directory_ = 0;
    int page_count_ = 0;
    dTiffPageIndex* index_ = nullptr;
    dTiffInfo info_;
    ExifDirInfo exif_;
    dGpsInfo gps_;
    uint32_t exif_offset_ = 0;
    uint32_t gps_offset_ = 0;
    uint32_t private_offset_ = 0;
    const OTiffFieldInfo* private_table_ = nullptr;
    OSubDirectoryCallback private_callback_ = nullptr;
    void* private_user_ = nullptr;

    uint32_t width_ = 0;
    uint32_t length_ = 0;
    int bits_ = 1;
    int samples_ = 1;
    int extra_count_ = 0;
    int first_extra_ = 0;
    int compression_ = 1;
    int planar_ = 1;
    int photometric_ = 1;
    int conversion_photometric_ = 1;
    uint32_t rows_per_strip_ = 0;
    bool bottom_up_ = false;
    OTiffColorTable colors_;
};

QUOR_API_END
