#pragma once
// The description of a TIFF file: the format-independent fields with the page count and
// the file's descriptive, Exif and GPS records.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/image_info.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/exif/gps_info.h"
#include "formats/exif/tiff_info.h"

QUOR_API_BEGIN

/// A dImageInfo of type 4 that owns its records (null when absent); copies are deep.
class dTIFImageInfo : public dImageInfo {
  public:
    dTIFImageInfo() = default;
    dTIFImageInfo(const dTIFImageInfo& other);
    dTIFImageInfo& operator=(const dTIFImageInfo& other);
    ~dTIFImageInfo() override;

    int type() const override { return dFileTIFF; }

    const dTiffInfo* tiff_info() const { return tiff_; }
    const ExifDirInfo* exif() const { return exif_; }
    const dGpsInfo* gps_info() const { return gps_; }
    /// Each replaces its record with a deep copy of source; null leaves none (false for the
    /// descriptive and GPS records, true for Exif). False when memory runs out.
    bool set_tiff_info(const _STiffInfo* source);
    bool Set_exif(const ExifDirInfo* source);
    bool set_gps_info(const _SGpsInfo* source);
    void reset_tiff_info();
    void Reset_exif();
    void reset_gps_info();

    int32_t page_count = 0;

  private:
    /// Copies the records of other; false when one could not be copied.
    bool copy_records(const dTIFImageInfo& other);

    dTiffInfo* tiff_ = nullptr;
    ExifDirInfo* exif_ = nullptr;
    dGpsInfo* gps_ = nullptr;
};

QUOR_API_END
