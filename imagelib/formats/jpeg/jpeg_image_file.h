#pragma once
// The JPEG member of the image file family: reads a JPEG stream into a new direct image
// and writes a direct image as JPEG, with the settings and metadata (comment, sampling,
// quantisation, progressive mode, TIFF, Exif and GPS records) in an embedded
// dJPGImageInfo.

#include <cstdint>
#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/vfile.h"
#include "core/model/image_file.h"
#include "formats/jpeg/jpeg_image_info.h"

QUOR_API_BEGIN

class OJpegRdr;
class OJpegWtr;
struct _SJpegInfo;
struct dImageInfoReaderRegistration;

/// Progress ids of JPEG reading and writing.
constexpr int dJPGReadProgressId = 15003;
constexpr int dJPGWriteProgressId = 15103;

class dJPGImageFile : public dImageFile {
  public:
    /// No image and an all-zero info: a writer first sets its settings (set_imageinfo).
    dJPGImageFile();
    dJPGImageFile(const dJPGImageFile& other);
    dJPGImageFile& operator=(const dJPGImageFile& other);
    ~dJPGImageFile() override;

    /// The info's resolution (rounded for the integer forms).
    int32_t x_resolution() const override;
    int32_t y_resolution() const override;
    float x_fresolution() const override { return info_.x_resolution; }
    float y_fresolution() const override { return info_.y_resolution; }
    /// Direct images only; -1110 for any other.
    int set_image(const dImage* image, bool copy) override;
    /// 0..65535, else -1100.
    int set_x_resolution(int32_t dpi) override;
    int set_y_resolution(int32_t dpi) override;
    /// Any value >= 0, else -1100.
    int set_x_fresolution(float dpi) override;
    int set_y_fresolution(float dpi) override;
    /// Fills the common fields of the held image, and the JPEG fields of a dJPGImageInfo.
    /// -1 without an image, -1000 when a copy cannot be allocated.
    int get_imageinfo(dImageInfo& info) override;
    /// Takes the writing settings of info (all of them from a dJPGImageInfo). 0.
    int set_imageinfo(dImageInfo& info) override;

    // Settings ----------------------------------------------------------------------------
    /// Luminance sampling when writing: 1..4 each, within libjpeg's 10 blocks per MCU with
    /// the two chroma blocks; else -1100 and the factors stay.
    int set_sample_factor(int h, int v);
    /// Scale libjpeg's standard tables by 2^(-n/4) instead of using the info's tables.
    int set_quality_shift(int n);
    int set_use_quality_shift(bool use);
    /// Both tables to level 0..100; turns the quality shift off.
    int set_q_level(int level);
    int set_progressive_mode(int on);
    /// Decoding scale in eighths, 1..8; else -1100 and the scale stays.
    int set_dec_scale(int eighths);
    int dec_scale() const { return dec_scale_; }
    int quality_shift() const { return quality_shift_; }
    bool use_quality_shift() const { return use_quality_shift_; }

    bool Set_tiff_info(const _STiffInfo* tiff);
    bool Set_exif(const ExifDirInfo* exif);
    /// Null does nothing.
    bool Set_gps_info(const _SGpsInfo* gps);
    bool Set_Exif(const _STiffInfo* tiff, const ExifDirInfo* exif, const _SGpsInfo* gps);
    void Reset_Exif();
    void Reset_tiff_info() { info_.reset_tiff_info(); }
    void Reset_exif_info() { info_.reset_exif_info(); }
    void Reset_gps_info() { info_.reset_gps_info(); }

    /// Table 0 (luminance) or 1 (chrominance) in natural order; false with -1100 for
    /// another index, with -1 for a table that is not valid.
    bool Get_QTable(int which, unsigned short table[64]) const;
    long image_width() const { return image_width_; }
    long image_height() const { return image_height_; }
    int com_bytes() const { return info_.comment.length; }
    const char* com_string() const {
        return info_.comment.length > 0 ? info_.comment.text : nullptr;
    }
    const _STiffInfo* tiff_info() const { return info_.tiff_info; }
    const ExifDirInfo* exif() const { return info_.exif; }
    const _SGpsInfo* gps_info() const { return info_.gps_info; }
    const dJPGImageInfo& info() const { return info_; }

    /// After a read that succeeded, whether its data ended before the picture's end
    /// marker: the rows the data did not reach are plain grey.
    bool data_ended_early() const { return data_ended_early_; }

    /// Reports progress to the monitor; false (status -3000) when it asks to stop.
    bool Call_monitor(int id, long total, long current) const;

    // Reading: width x height of the new image, 0 on failure (code in the status) -----------
    long read(const unsigned char* data, long length);
    long read(const char* path);
    long read(int descriptor);
    long read(FILE* file);
    long read(HANDLE handle);
    long read(dVFile* file);
    /// Header and markers only, filling the settings as a read does.
    bool read_info(const unsigned char* data, int length);
    bool read_info(const char* path);
    bool read_info(int descriptor);
    bool read_info(FILE* file);
    bool read_info(HANDLE handle);

    // Writing: the stream position after the file, 0 on failure --------------------------
    long write(unsigned char* data, int capacity) const;
    long write(const char* path) const;
    long write(int descriptor) const;
    long write(FILE* file) const;
    long write(HANDLE handle) const;
    long write(dVFile* file) const;

    /// Describes a JPEG source from its header: 0 or a negative code. A dJPGImageInfo also
    /// gets the component count and whether the file is progressive, whose decoding holds
    /// every coefficient of the picture at once.
    static int read_imageinfo(dImageInfo& info, const unsigned char* data, int length);
    static int read_imageinfo(dImageInfo& info, const char* path);
    static int read_imageinfo(dImageInfo& info, int descriptor);
    static int read_imageinfo(dImageInfo& info, FILE* file);
    static int read_imageinfo(dImageInfo& info, HANDLE handle);
    static int read_imageinfo(dImageInfo& info, InputData* stream);

  protected:
    long read(InputData* stream);
    bool read_info(InputData* stream);
    bool _read_info(OJpegRdr* reader, InputData* stream, _SJpegInfo* header);
    long write(OutputData* stream) const;
    /// Prints a message when given and stores code and detail. Answers the code.
    int Set_error(int code, int detail, const char* message = nullptr) const;
    void Reset() { info_.reset_all(); }

  private:
    void copy_settings(const dJPGImageFile& other);
    long decode(OJpegRdr& reader, dDirectImage* image);
    bool write_comment(OJpegWtr& writer) const;

    static const dImageInfoReaderRegistration info_reader_;

    dJPGImageInfo info_;
    long image_width_ = 0;
    long image_height_ = 0;
    int dec_scale_ = 8;
    int quality_shift_ = 0;
    bool use_quality_shift_ = false;
    bool data_ended_early_ = false;
};

QUOR_API_END
