#pragma once
// The properties of a TIFF file: its descriptive tags and its Exif directory.

#include "toolkit/properties/exif_records.h"
#include "toolkit/properties/image_prop.h"

class vTiffProp : public vImageProp {
  public:
    int kind() const override { return vPropTiff; }
    /// From a TIFF or JPEG record: copies of its descriptive and Exif records (those it
    /// has).
    bool init_from_info(const dImageInfo* info) override;
    /// From a TIFF or JPEG object: copies of its records (those it has).
    bool copy_from(const vImageProp* other) override;

    /// Replace a record with a copy; false for none or a failed copy.
    bool set_tiff_info(const _STiffInfo* record) { return records_.set_tiff_info(record); }
    bool set_exif(const ExifDirInfo* record) { return records_.set_exif(record); }
    const dTiffInfo* tiff_info() const { return records_.tiff_info(); }
    const ExifDirInfo* exif() const { return records_.exif(); }

  private:
    vExifRecords records_;
};
