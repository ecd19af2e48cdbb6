#pragma once
// The complete description of a PNG file: the common image information, the header
// values and one embedded record of every chunk kind.

#include "core/api/quor_api.h"
#include "core/model/image_info.h"
#include "formats/png/png_chunks.h"
#include "formats/png/png_private_chunk.h"

QUOR_API_BEGIN

/// Filled by dPNGImageFile::get_imageinfo. Copies duplicate the owned chunk data.
class dPNGImageInfo : public dImageInfo {
  public:
    int type() const override { return dFilePNG; }

    /// Samples per pixel of a PNG colour type: 1 for grey levels and palette indices, 2 for
    /// grey and alpha, 3 for RGB, 4 for RGBA; 0 for a type PNG does not define.
    static int channels_of(int32_t color_type) {
        switch (color_type) {
        case 0: // grey
        case 3: // palette
            return 1;
        case 4: // grey and alpha
            return 2;
        case 2: // RGB
            return 3;
        case 6: // RGBA
            return 4;
        default:
            return 0;
        }
    }

    int32_t color_type = -1;
    int32_t bit_depth = 0;
    int32_t interlace_type = 0;
    int32_t compression_type = 0;
    int32_t filter_type = 0;

    dPNGbKGDChunk bKGD;
    dPNGcHRMChunk cHRM;
    dPNGgAMAChunk gAMA;
    dPNGhISTChunk hIST;
    dPNGpHYsChunk pHYs;
    dPNGsBITChunk sBIT;
    dPNGtIMEChunk tIME;
    dPNGtRNSChunk tRNS;
    dPNGtextChunk text;
    dPNGoFFsChunk oFFs;
    dPNGpCALChunk pCAL;
    dPNGsRGBChunk sRGB;
    dPNGPrivateChunk pchunks;
};

QUOR_API_END
