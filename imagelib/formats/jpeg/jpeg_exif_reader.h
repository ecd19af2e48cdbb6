#pragma once
// Our own bounded reader of the TIFF block of a JPEG file's Exif segment: the descriptive
// tags of IFD0 (which, unlike a TIFF page, has no image tags) and its Exif sub-directory.

#include <cstdint>

#include "formats/codec/codec_status.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/exif/tiff_info.h"

/// Fills tiff and exif from size bytes of block. False with the reason in status (the
/// first error wins) when the header or IFD0 cannot be read or memory runs out; a damaged
/// entry of IFD0 is skipped.
bool read_exif_block(const uint8_t* block, long size, dTiffInfo* tiff, ExifDirInfo* exif,
                     OCodecStatus* status);
