#pragma once
// The properties of a JPEG file: sampling, quantisation levels, progressive mode and the
// TIFF and Exif records carried in the file's Exif segment.

#include "toolkit/properties/exif_records.h"
#include "toolkit/properties/image_prop.h"

class vJpegProp : public vImageProp {
  public:
    int kind() const override { return vPropJpeg; }
    /// From a JPEG record: components, the comment as blob, sampling, the levels of its
    /// tables, progressive mode and its TIFF and Exif records when it has both.
    bool init_from_info(const dImageInfo* info) override;
    /// From a JPEG object: every field; from a TIFF object: its records. Records are taken
    /// only when the other has both.
    bool copy_from(const vImageProp* other) override;

    /// Accepted when h > 0, v > 0 and h x v <= 8; otherwise nothing changes.
    bool set_sampling(int h, int v);
    /// Quality 0..100 as levels 100 - q: both, luminance, chrominance.
    void set_quality(int q) { y_level = c_level = 100 - q; }
    void set_y_quality(int q) { y_level = 100 - q; }
    void set_c_quality(int q) { c_level = 100 - q; }
    /// Replace the record by a copy; false for none or a failed copy.
    bool set_tiff_info(const _STiffInfo* info) { return records_.set_tiff_info(info); }
    bool set_exif(const ExifDirInfo* exif) { return records_.set_exif(exif); }

    const dTiffInfo* tiff_info() const { return records_.tiff_info(); }
    const ExifDirInfo* exif() const { return records_.exif(); }

    int components = 3;
    int h_sampling = 2;
    int v_sampling = 1;
    int y_level = 25; ///< luminance quantisation level: 0 finest, 50 the standard table
    int c_level = 25;
    bool progressive = false;

  private:
    vExifRecords records_;
};
