#pragma once
// The descriptive tags of a TIFF file's main directory, carried through JPEG's Exif segment
// and TIFF reading and writing.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// A text of the record: length bytes at text (owned by a dTiffInfo).
struct _STiffText {
    uint32_t length;
    char* text;
};

/// The descriptive tags; a zero record is empty.
struct _STiffInfo {
    char date_time[20];            ///< "YYYY:MM:DD HH:MM:SS" and a terminating zero
    uint16_t ycbcr_subsampling[2]; ///< horizontal, vertical
    uint32_t ycbcr_positioning;
    float ycbcr_coefficients[3]; ///< luma red, green, blue
    float reference_black_white[6];
    float white_point[2];
    float primary_chromaticities[6];
    uint16_t orientation;
    uint16_t resolution_unit; ///< 2 inch, 3 centimetre
    float x_resolution;
    float y_resolution;
    _STiffText image_description; ///< tag 270
    _STiffText make;              ///< tag 271
    _STiffText model;             ///< tag 272
    _STiffText software;          ///< tag 305
    _STiffText artist;            ///< tag 315
    _STiffText rights;            ///< tag 33432
};

/// An _STiffInfo that owns its texts; copies are deep.
class dTiffInfo : public _STiffInfo {
  public:
    dTiffInfo();
    dTiffInfo(const dTiffInfo& other);
    dTiffInfo& operator=(const dTiffInfo& other);
    ~dTiffInfo() { Reset(); }

    /// Frees the texts and zeroes the record.
    void Reset();
    /// A deep copy of source; false for null, or when a text cannot be allocated (the texts
    /// copied before stay). A text without characters is copied as empty.
    bool Save(const _STiffInfo* source);
    /// Replaces one of the record's texts with a copy of length bytes.
    bool set_text(_STiffText* field, const char* text, uint32_t length);
};

/// Fills a 20-character date-time field: with source, its first 20 characters (no further
/// than its terminator, the rest zero); without, the local time as "%Y:%m:%d %H:%M:%S",
/// true when that made exactly 19 characters.
bool fill_date_time(char field[20], const char* source = nullptr);

QUOR_API_END
