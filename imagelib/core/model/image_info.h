#pragma once
// The format-independent description of an image file, which every format fills (and
// extends with a record of its own kind) without decoding all pixels where it can.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// What a file holds, as told by dImageFile::read_filetype and carried in dImageInfo.
enum dFileType : int {
    dFileUnknown = -1,
    dFileWOX = 0, ///< the native image stream and the layered Wox file
    dFileBMP = 1,
    dFileGIF = 2,
    dFileJPEG = 3,
    dFileTIFF = 4,
    dFileFPX = 5,
    dFilePCD = 6,
    dFilePNG = 7,
};

/// Compression kinds of dImageInfo::compression.
enum dImageCompression : short {
    dCompressionUnknown = 0, ///< not given, or a kind not listed
    dCompressionNone = 1,
    dCompressionRLE = 2, ///< BMP RLE4 and RLE8
    dCompressionLZW = 3,
    dCompressionJPEG = 4,
    dCompressionPackBits = 5,
    dCompressionCCITTRLE = 6,
    dCompressionCCITTG3 = 7,
    dCompressionCCITTG4 = 8,
    dCompressionDeflate = 9,
};

class dImageInfo {
  public:
    dImageInfo() = default;
    dImageInfo(const dImageInfo&) = default;
    dImageInfo& operator=(const dImageInfo&) = default;
    virtual ~dImageInfo() = default;

    /// The dFileType of the extended record; -1 for a plain dImageInfo. Formats fill their
    /// extension only when the record passed is of their kind.
    virtual int type() const { return dFileUnknown; }
    void print() const {}

    int file_type = dFileUnknown;
    int screen_width = -1; ///< the canvas the image is placed on (GIF logical screen)
    int screen_height = -1;
    int x_offset = 0; ///< the image's position on that canvas
    int y_offset = 0;
    int width = 0;
    int height = 0;
    short bit_count = 0;        ///< bits per pixel as the format reports it
    short compression = 0;      ///< a dImageCompression
    float x_resolution = 72.0f; ///< dots per inch
    float y_resolution = 72.0f;
};

QUOR_API_END
