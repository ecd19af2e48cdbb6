/*
 * Fills the TIFF properties from a TIFF or JPEG source, be it a library record or another property
 * object. After the base values, the records go through copy_each, so a source with only one of
 * them gives that one and leaves the other held here unchanged. Other formats succeed with the
 * base values.
 */
#include "toolkit/properties/tiff_prop.h"

#include "formats/jpeg/jpeg_image_info.h"
#include "formats/tiff/tiff_image_info.h"
#include "toolkit/properties/jpeg_prop.h"

bool vTiffProp::init_from_info(const dImageInfo* info) {
    if (!vImageProp::init_from_info(info)) return false;
    if (info->type() == dFileTIFF) {
        const auto* tiff = static_cast<const dTIFImageInfo*>(info);
        return records_.copy_each(tiff->tiff_info(), tiff->exif());
    }
    // A JPEG file's Exif segment carries the same records.
    if (info->type() == dFileJPEG) {
        const auto* jpeg = static_cast<const dJPGImageInfo*>(info);
        return records_.copy_each(jpeg->tiff_info, jpeg->exif);
    }
    return true;
}

bool vTiffProp::copy_from(const vImageProp* other) {
    if (!vImageProp::copy_from(other)) return false;
    if (other->kind() == vPropTiff) {
        const auto* tiff = static_cast<const vTiffProp*>(other);
        return records_.copy_each(tiff->tiff_info(), tiff->exif());
    }
    // A JPEG object may give a single record here, whereas vJpegProp takes them only as a pair.
    if (other->kind() == vPropJpeg) {
        const auto* jpeg = static_cast<const vJpegProp*>(other);
        return records_.copy_each(jpeg->tiff_info(), jpeg->exif());
    }
    return true;
}
