#pragma once
// The properties of a TIFF file: its descriptive tags and its Exif directory.

#include "toolkit/properties/image_prop.h"

class dTiffInfo;
class ExifDirInfo;
struct _STiffInfo;

class vTiffProp : public vImageProp {
  public:
    vTiffProp() = default;
    ~vTiffProp() override;

    int kind() const override { return vPropTiff; }
    /// From a TIFF record: copies of its descriptive and Exif records (those it has).
    bool init_from_info(const dImageInfo* info) override;
    /// From a TIFF object: copies of its records (those it has).
    bool copy_from(const vImageProp* other) override;

    /// Replace a record with a copy; false for none or a failed copy.
    bool set_tiff_info(const _STiffInfo* record);
    bool set_exif(const ExifDirInfo* record);
    const dTiffInfo* tiff_info() const { return tiff_; }
    const ExifDirInfo* exif() const { return exif_; }

  private:
    /// Copies the records that are given; false when a copy fails.
    bool take_records(const _STiffInfo* tiff, const ExifDirInfo* exif);

    dTiffInfo* tiff_ = nullptr;
    ExifDirInfo* exif_ = nullptr;
};
