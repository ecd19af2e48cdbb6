#pragma once
// The Exif 2.1 directory carried next to the pixels of JPEG and TIFF files, and the table
// of its tags that the TIFF sub-directory reader checks entries against.

#include <cstdint>

#include "core/api/quor_api.h"
#include "formats/exif/exif_values.h"

QUOR_API_BEGIN

/// The Interoperability directory of an Exif record.
class ExifInteroperability {
  public:
    void Reset() { InteroperabilityIndex.Reset(); }
    ExifAscii InteroperabilityIndex;
};

/// One row of a tag table: a tag with the type and count its entries must have.
struct OTiffFieldInfo {
    uint32_t tag;
    int16_t read_count;  ///< -1 any count, -2 the image's samples per pixel
    int16_t write_count; ///< as read_count
    uint32_t type;       ///< 0 accepts any type
    uint32_t reserved;
    const char* name; ///< descriptive only
};

/// An Exif directory: one member per Exif 2.1 tag. Copies are deep.
class ExifDirInfo {
  public:
    ExifDirInfo() = default;
    ExifDirInfo(const ExifDirInfo& other);
    ExifDirInfo& operator=(const ExifDirInfo& other);
    ~ExifDirInfo() { Reset(); }

    /// Empties every member and deletes the interoperability record.
    void Reset();
    /// A deep copy of source; null only clears and answers true. False when a copy ran out
    /// of memory (what was copied stays).
    bool Set(const ExifDirInfo* source);
    /// The copy written with a new file: versions "0200" and "0100", the members that
    /// describe the scene, none that describe the replaced compressed file; with ycbcr the
    /// components are Y, Cb, Cr and the dimensions those given above 0. Null clears and
    /// answers false.
    bool Convert(const ExifDirInfo* source, bool ycbcr, int width, int height);
    /// Sets each dimension that is above 0; false when either was refused.
    bool Set_dimension(int width, int height);
    /// Whether an entry of a known tag has the type and count its member needs; true for
    /// any other tag.
    static bool check(const _STiffDirEntryExt* entry);
    /// Stores the entry into the member of its tag; a tag that is not a member is ignored
    /// (true). A CFA pattern longer than 4 bytes keeps its first 4.
    bool Set_tag(const _STiffDirEntryExt* entry);

    ExifBytes ExifVersion;
    ExifBytes FlashpixVersion;
    ExifShort ColorSpace;
    ExifBytes ComponentsConfiguration;
    ExifRational CompressedBitsPerPixel;
    ExifLong PixelXDimension;
    ExifLong PixelYDimension;
    ExifByteArray MakerNote;
    ExifByteArray UserComment;
    ExifAscii RelatedSoundFile;
    ExifDateTime DateTimeOriginal;
    ExifDateTime DateTimeDigitized;
    ExifAscii SubSecTime;
    ExifAscii SubSecTimeOriginal;
    ExifAscii SubSecTimeDigitized;
    ExifRational ExposureTime;
    ExifRational FNumber;
    ExifShort ExposureProgram;
    ExifAscii SpectralSensitivity;
    ExifShortArray ISOSpeedRatings;
    ExifByteArray OECF;
    ExifApex BrightnessValue;
    ExifApex ExposureBiasValue;
    ExifRational MaxApertureValue;
    ExifRational SubjectDistance;
    ExifShort MeteringMode;
    ExifShort LightSource;
    ExifShort Flash;
    ExifRational FocalLength;
    ExifRational FlashEnergy;
    ExifByteArray SpatialFrequencyResponse;
    ExifRational FocalPlaneXResolution;
    ExifRational FocalPlaneYResolution;
    ExifShort FocalPlaneResolutionUnit;
    ExifShortArray SubjectLocation;
    ExifRational ExposureIndex;
    ExifShort SensingMethod;
    ExifBytes FileSource;
    ExifBytes SceneType;
    ExifBytes CFAPattern;
    ExifApex ShutterSpeedValue;
    ExifRational ApertureValue;
    ExifInteroperability* interoperability = nullptr;
};

QUOR_API_END
