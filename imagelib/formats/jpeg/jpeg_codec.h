#pragma once
// The codec objects through which the JPEG file class uses libjpeg: one decompressor or
// compressor with our error, progress, source and destination managers. Every libjpeg call
// runs inside a wrapper that answers false when libjpeg failed; the failure is kept in the
// object's codec status.
//
// libjpeg's error exit jumps back to the wrapper's setjmp. Only libjpeg's C frames and our
// plain callbacks lie between them, and no callback holds an object with a destructor
// while it can raise an error.

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#define JPEG_INTERNALS
#include <jpeglib.h>
#undef JPEG_INTERNALS

#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "formats/codec/codec_status.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/exif/gps_info.h"
#include "formats/exif/tiff_info.h"
#include "formats/jpeg/jpeg_scan_budget.h"

/// libjpeg's error manager with the codec status and the jump back to the running wrapper.
struct OJpegErrorManager {
    jpeg_error_mgr pub;
    OCodecStatus status;
    jmp_buf jump;
    OJpegErrorManager();
};

/// libjpeg's progress manager feeding a progress hook. A decompression's monitor also
/// charges each scan its blocks as the scan starts (jpeg_scan_budget).
struct OJpegProgress {
    jpeg_progress_mgr pub;
    OProgressHook hook;
    int charged_scan = 0;    ///< the last scan charged
    int64_t block_scans = 0; ///< the blocks of the scans charged so far
    OJpegProgress();
};

/// The reader's source over an InputData, in blocks of 4,096 bytes.
struct OJpegSource {
    jpeg_source_mgr pub;
    InputData* stream = nullptr;
    /// The stream ran out before libjpeg met the end marker: the source gave it one.
    bool ended_early = false;
    JOCTET buffer[4096];
    OJpegSource();
};

/// The writer's destination over an OutputData, in blocks of 1,024 bytes.
struct OJpegDestination {
    jpeg_destination_mgr pub;
    OutputData* stream = nullptr;
    JOCTET buffer[1024];
    OJpegDestination();
};

/// What a header read tells.
struct _SJpegInfo {
    int image_width;
    int image_height;
    int num_components;
    int progressive;
    int restart_interval;
};

/// Decompression options.
struct _SJpegOptions {
    int scale_num_x = 1, scale_denom_x = 1, scale_num_y = 1, scale_denom_y = 1;
    int dct_method = 0;      ///< 1 fast integer, 2 float, else accurate integer
    int upsampling = 0;      ///< 2 fancy, 1 CCIR 601 sampling, else neither
    uint8_t smoothing = 0;   ///< block smoothing
    int out_color_space = 2; ///< 1 grey, 2 RGB, 3 YCbCr, 4 and 7 CMYK, 6 quantised RGB
};

/// One decompression: create, set_source, read_header, then (reading pixels) set_progress,
/// set_options, start, read_row per row and finish. After a false answer only the status
/// may be read.
class OJpegRdr {
  public:
    OJpegRdr();
    OJpegRdr(const OJpegRdr&) = delete;
    OJpegRdr& operator=(const OJpegRdr&) = delete;
    ~OJpegRdr();

    bool create();
    bool set_source(InputData* stream);
    bool set_progress(void* user, OProgressCallback callback);
    bool read_header();
    void get_header(_SJpegInfo* info) const;
    /// False when no JFIF marker was seen.
    bool get_density(int* x, int* y, int* unit) const;
    /// The natural-order table of a component; false (status -1) when there is none.
    bool get_quant_table(int component, uint32_t table[64]);
    /// 1 grey, 2 RGB, 3 YCbCr, 4 CMYK, 5 YCCK, else 0.
    int get_colour_space() const;
    /// Largest sampling factors of the file.
    int max_h_sample() const { return cinfo_.max_h_samp_factor; }
    int max_v_sample() const { return cinfo_.max_v_samp_factor; }
    /// Whether the file codes its picture in more than one scan (progressive, or sequential
    /// with its components in scans of their own). Valid after read_header.
    bool multiple_scans() const {
        return cinfo_.progressive_mode || cinfo_.comps_in_scan < cinfo_.num_components;
    }
    /// The blocks of the frame's components. Valid after read_header.
    JpegFrameBlocks frame_blocks() const;
    bool set_options(const _SJpegOptions& options);
    int output_width() const { return int(cinfo_.output_width); }
    int output_height() const { return int(cinfo_.output_height); }
    /// Whether rows come as 32-bit pixels (2 x 1 and 2 x 2 colour files at full scale,
    /// converted by our own kernels) rather than as libjpeg's output samples.
    bool merged() const { return merged_; }
    bool start();
    /// One output row into row (output width x components, or x 4 when merged).
    bool read_row(uint8_t* row);
    bool finish();
    /// The fewest bytes of coded data a complete picture of the header's frame takes:
    /// Huffman coding spends at least one bit on each 8 x 8 block of each component. -1 for
    /// arithmetic coding, whose adaptive coder spends less. Valid after read_header.
    long long least_coded_bytes() const;
    /// Caps what libjpeg may allocate for its own buffers.
    void set_memory_limit(long bytes) { cinfo_.mem->max_memory_to_use = bytes; }

    const OCodecStatus& status() const { return error_.status; }
    /// Whether the data ended before the end marker, so that libjpeg filled the rest of
    /// the picture in (grey) instead of decoding it.
    bool data_ended_early() const { return source_.ended_early; }
    /// The first comment: data and a terminating zero, length counting both.
    const char* comment() const { return comment_; }
    int comment_length() const { return comment_length_; }
    const _STiffInfo* tiff_info() const { return tiff_; }
    const ExifDirInfo* exif() const { return exif_; }
    const _SGpsInfo* gps_info() const { return nullptr; }

  private:
    static int com_handler(j_decompress_ptr cinfo);
    static int app1_handler(j_decompress_ptr cinfo);
    void parse_exif(const uint8_t* block, long size);
    bool read_group();

    jpeg_decompress_struct cinfo_{};
    OJpegErrorManager error_;
    OJpegProgress progress_;
    OJpegSource source_;
    bool created_ = false;
    char* comment_ = nullptr;
    int comment_length_ = 0;
    _STiffInfo* tiff_ = nullptr;
    ExifDirInfo* exif_ = nullptr;
    bool merged_ = false;
    // The raw rows of one row group of a merged file, and the next row it serves.
    JSAMPARRAY raw_[3] = {};
    int group_rows_ = 0;
    int group_next_ = 0;
    int group_filled_ = 0;
};

/// One compression: create, set_progress, set_colour_space, set_size, set_sampling, the
/// tables, simple_progression, set_exif or set_density, set_destination, start, write_row
/// per row, finish.
class OJpegWtr {
  public:
    OJpegWtr();
    OJpegWtr(const OJpegWtr&) = delete;
    OJpegWtr& operator=(const OJpegWtr&) = delete;
    ~OJpegWtr();

    bool create();
    bool set_progress(void* user, OProgressCallback callback);
    bool set_destination(OutputData* stream);
    /// Rows of 32-bit image pixels (bytes B, G, R, A), converted as RGB rows would be.
    static constexpr int kPixelInput = 0x100;
    /// Three components; kind 2 declares RGB input (kPixelInput image pixels). Then
    /// libjpeg's defaults.
    bool set_colour_space(int kind);
    bool set_size(int width, int height);
    bool set_sampling(int h, int v);
    /// libjpeg's standard tables scaled by 100 x 2^(-n/4) percent.
    bool set_quality_shift(int n);
    bool add_quant_table(int which, const uint32_t table[64], int scale, bool baseline);
    bool simple_progression();
    bool set_density(int x, int y, int unit);
    /// Copies the records for the Exif segment and turns the JFIF header off.
    bool set_exif(const _STiffInfo* tiff, const ExifDirInfo* exif, const _SGpsInfo* gps);
    bool start();
    /// Writes a marker segment of head (head_length bytes) and data (length bytes).
    bool write_marker(int marker, const uint8_t* head, int head_length, const uint8_t* data,
                      long length);
    bool write_row(const uint8_t* row);
    bool finish();

    const OCodecStatus& status() const { return error_.status; }
    /// The scale in percent set_quality_shift uses.
    static int quality_shift_scale(int n);

    // For the Exif marker writer.
    jpeg_compress_struct& compressor() { return cinfo_; }
    const dTiffInfo* tiff_copy() const { return tiff_; }
    const ExifDirInfo* exif_copy() const { return exif_; }
    OCodecStatus& codec_status() { return error_.status; }

  private:
    void clear_records();

    jpeg_compress_struct cinfo_{};
    OJpegErrorManager error_;
    OJpegProgress progress_;
    OJpegDestination destination_;
    bool created_ = false;
    bool exif_flag_ = false;
    dTiffInfo* tiff_ = nullptr;
    ExifDirInfo* exif_ = nullptr;
    dGpsInfo* gps_ = nullptr;
};

/// The codec status of a libjpeg message code.
int32_t jpeg_message_status(int message_code);

/// Builds the Exif APP1 segment of the writer's records (called after start of
/// compression); false with the writer's status set.
bool write_exif_app1(OJpegWtr& writer);
/// Replaces the compressor's frame and scan header writers by ours, which put every table
/// into one DQT and one DHT segment.
void install_exif_headers(j_compress_ptr cinfo);
