#pragma once
// Our own little-endian TIFF writer: header, one directory per page with its value blocks,
// the Exif, GPS and private sub-directories, and the image rows cut into strips,
// uncompressed or LZW-compressed.

#include <cstdint>
#include <memory>

#include "core/api/quor_api.h"
#include "formats/codec/codec_procs.h"
#include "formats/codec/codec_status.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/exif/tiff_info.h"
#include "formats/tiff/tiff_codec.h"
#include "formats/tiff/tiff_entry.h"

QUOR_API_BEGIN

struct dColorPacket;

/// Values of the directory's tags that steer writing.
struct OTiffDirState {
    uint32_t image_width = 0;
    uint32_t image_length = 0;
    uint32_t new_subfile_type = 0;
    uint16_t bits_per_sample = 1;
    uint16_t samples_per_pixel = 1;
    uint16_t compression = 1;
    uint16_t photometric = 0;
    uint16_t fill_order = 1;
    uint16_t orientation = 1;
    uint16_t planar_configuration = 1;
    uint16_t predictor = 1;
    uint16_t resolution_unit = 2;
    uint32_t rows_per_strip = 0xFFFFFFFF;
    uint32_t tile_width = 0;
    uint32_t tile_length = 0;
    bool tiled = false;
    float x_resolution = 0;
    float y_resolution = 0;
    uint16_t page_number[2] = {};
    float white_point[2] = {};
    float primary_chromaticities[6] = {};
    float ycbcr_coefficients[3] = {};
    uint16_t ycbcr_subsampling[2] = {2, 2};
    uint16_t ycbcr_positioning = 1;
    float reference_black_white[6] = {};
    uint16_t extra_samples[10] = {};
    int extra_sample_count = 0;
    char date_time[20] = {};
};

/// Writes TIFF pages through a procedure set. Every operation answers true on success; on
/// failure it records the status (the first error wins) and answers false. Bytes already
/// written stay in the stream.
///
/// Calling order for a page: bind procs, set the progress hook (and layered), open, the tag
/// setters (for an Exif sub-directory: fill exif and set tag 34665 to 0), write_directory,
/// the row writers, finish_directory, close.
class OTiffWtr {
  public:
    static constexpr uint16_t kExifTag = 34665;
    static constexpr uint16_t kGpsTag = 34853;
    static constexpr uint16_t kPrivateTag = 39043;

    OTiffWtr();
    OTiffWtr(const OTiffWtr&) = delete;
    OTiffWtr& operator=(const OTiffWtr&) = delete;
    /// Closes: an open directory is finished, so the stream must outlive the writer.
    ~OTiffWtr() { close(); }

    OInOutProcs procs;
    OCodecStatus status;
    OProgressHook progress;
    /// The Exif record written when tag 34665 is set.
    ExifDirInfo exif;
    /// The layered file's header: "WOX" and three zero bytes after the TIFF header.
    bool layered = false;

    /// Starts a new file, or prepares to append a page to the little-endian TIFF the stream
    /// already holds (anything else there is malformed, 768).
    bool open();
    bool set_value(uint16_t tag, uint16_t type, uint32_t value);
    bool set_float(uint16_t tag, uint16_t type, float value);
    bool set_array(uint16_t tag, uint16_t type, uint32_t count, const void* data);
    bool set_image_size(uint32_t width, uint32_t height);
    /// The descriptive tags of a record; in YCbCr mode also the subsampling (unless skipped;
    /// mode 1 allows 1 or 2 across, mode 2 also 2 down), positioning and coefficients.
    bool set_tiff_info(const _STiffInfo* info, bool ycbcr, bool skip_subsampling,
                       int subsampling_mode);
    /// The tags of a direct image written as RGBA with associated alpha.
    bool set_rgba_layout(uint32_t width, uint32_t height, int compression, uint32_t rows);
    /// The tags of a pseudo image written as palette index and alpha.
    bool set_palette_layout(uint32_t width, uint32_t height, int compression, uint32_t rows);
    /// The colour map of up to 256 entries (the rest black).
    bool set_colormap(const dColorPacket* colors, int count);
    /// The tags of a direct image written as subsampled YCbCr.
    bool set_ycbcr_layout(uint32_t width, uint32_t height, int compression, uint32_t rows,
                          const uint16_t subsampling[2]);

    /// Sets up compression and strips (unless skip_setup), then places, links and writes
    /// the directory with its value blocks and sub-directories.
    bool write_directory(bool skip_setup = false);
    /// Rows of 32-bit pixels (bytes B, G, R, A), written as R, G, B, A.
    bool write_rgba_rows(const uint8_t* pixels, int width, int height);
    /// Rows of 16-bit pseudo pixels (index, alpha), each row padded to 4 bytes.
    bool write_palette_rows(const uint8_t* pixels, int width, int height);
    /// Rows of 32-bit pixels encoded as subsampled YCbCr data units, strip by strip.
    bool write_ycbcr_strips(const uint8_t* pixels, int width, int height);
    /// One row; rows go strictly in order. A predictor changes the buffer in place.
    bool write_scanline(uint8_t* buffer, uint32_t row, int sample = 0);
    /// One whole strip of already laid-out bytes. A predictor changes them in place.
    bool write_encoded_strip(uint32_t strip, uint8_t* data, long size);
    /// Flushes the last strip, stores the strip arrays and rewrites the entries.
    bool finish_directory();
    /// Finishes an open directory and frees everything; always succeeds.
    bool close();

    /// Tables a caller fills before write_directory: the GPS and the private directory.
    OTiffEntryTable& gps_table() { return *gps_; }
    OTiffEntryTable& private_table() { return *private_; }
    const OTiffDirState& state() const { return dir_; }
    uint32_t directory_offset() const { return dir_offset_; }

    /// For the compression schemes: the strip buffer and its flush.
    uint8_t* buffer() { return buffer_.get(); }
    long buffer_size() const { return buffer_size_; }
    long& buffer_used() { return buffer_used_; }
    /// Appends the buffer's used bytes to the current strip and empties it.
    bool flush_buffer();
    /// The bytes of one row (or tile row) as the predictor sees it.
    long row_size() const { return row_size_; }

  private:
    bool fail(int32_t code, int32_t subcode = 0) {
        status.set(code, subcode);
        return false;
    }
    bool store(OTiffStoreResult result);
    /// The tags shared by the RGBA and palette layouts: 8-bit samples and associated alpha.
    bool set_alpha_layout(uint32_t width, uint32_t height, int compression, uint32_t rows,
                          uint16_t predictor, uint16_t photometric, uint16_t samples);
    void update_state(uint16_t tag, uint32_t value);
    bool rows_match(const void* pixels, int width, int height, int samples) const;
    bool compute_row_sizes();
    bool setup_strips();
    bool setup_writing();
    bool place_directory();
    bool link_directory(uint32_t offset);
    bool write_table(OTiffEntryTable& table, uint32_t dir_offset, bool main);
    bool write_entry_image(const OTiffEntry& e, uint8_t image[12], uint32_t* value_offset,
                           bool main, int index);
    bool write_block(uint32_t* value_offset, const void* data, uint32_t size);
    bool read_at(long offset, void* data, int size);
    bool write_at(long offset, const void* data, int size);
    bool write_sub_directory(uint16_t tag, OTiffEntryTable& table);
    bool build_exif_table();
    bool begin_strip(uint32_t strip);
    bool end_strip();
    void reset_directory();

    uint8_t header_[8] = {};
    uint32_t first_dir_ = 0;
    uint32_t dir_offset_ = 0;
    std::unique_ptr<OTiffEntryTable> main_;
    std::unique_ptr<OTiffEntryTable> gps_;
    std::unique_ptr<OTiffEntryTable> private_;
    std::unique_ptr<OTiffEntryTable> exif_entries_;
    OTiffDirState dir_;

    uint32_t strips_per_image_ = 0;
    uint32_t total_strips_ = 0;
    std::unique_ptr<uint32_t[]> strip_offsets_;
    std::unique_ptr<uint32_t[]> strip_counts_;
    // The entry images of the open directory, kept to be rewritten when it is finished.
    std::unique_ptr<uint8_t[]> images_;
    int image_count_ = 0;
    int offsets_index_ = -1;
    int counts_index_ = -1;
    uint32_t offsets_block_ = 0;
    uint32_t counts_block_ = 0;
    uint32_t main_values_end_ = 0;

    std::unique_ptr<uint8_t[]> buffer_;
    long buffer_size_ = 0;
    long buffer_used_ = 0;
    long row_size_ = 0;
    long scanline_size_ = 0;
    int64_t current_strip_ = -1;
    uint32_t current_row_ = 0;

    std::unique_ptr<OTiffCodec> codec_;
    bool directory_open_ = false;
    bool writing_setup_ = false;
    bool post_encode_pending_ = false;
    bool opened_ = false;
};

QUOR_API_END
