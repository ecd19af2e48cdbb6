/*
 * Fills the JPEG properties from a library record or from another property object. Both paths take
 * the base values first, then the JPEG fields, and the TIFF and Exif records last, through
 * copy_pair, whose result they return. Sources of unrelated formats succeed with the base values
 * alone.
 */
#include "toolkit/properties/jpeg_prop.h"

#include "formats/jpeg/jpeg_image_info.h"
#include "toolkit/properties/tiff_prop.h"

bool vJpegProp::init_from_info(const dImageInfo* info) {
    if (!vImageProp::init_from_info(info)) return false;
    if (info->type() != dFileJPEG) return true;
    const auto* jpg = static_cast<const dJPGImageInfo*>(info);
    components = jpg->num_components;
    // An empty comment is skipped, since set_blob refuses a length of 0; a failed copy ends the
    // call before sampling and levels are taken.
    if (jpg->comment.length > 0 && !set_blob(jpg->comment.text, jpg->comment.length)) return false;
    // Factors that set_sampling refuses do not fail the call; the sampling held before stays.
    set_sampling(jpg->h_sample_factor, jpg->v_sample_factor);
    y_level = jpg->y_qtable.get_q_level();
    c_level = jpg->c_qtable.get_q_level();
    progressive = jpg->progressive_mode;
    return records_.copy_pair(jpg->tiff_info, jpg->exif);
}

bool vJpegProp::copy_from(const vImageProp* other) {
    if (!vImageProp::copy_from(other)) return false;
    // A TIFF file's records go into the Exif segment of a JPEG saved from it.
    if (other->kind() == vPropTiff) {
        const auto* tiff = static_cast<const vTiffProp*>(other);
        return records_.copy_pair(tiff->tiff_info(), tiff->exif());
    }
    if (other->kind() != vPropJpeg) return true;
    const auto* jpeg = static_cast<const vJpegProp*>(other);
    components = jpeg->components;
    set_sampling(jpeg->h_sampling, jpeg->v_sampling);
    y_level = jpeg->y_level;
    c_level = jpeg->c_level;
    progressive = jpeg->progressive;
    return records_.copy_pair(jpeg->tiff_info(), jpeg->exif());
}

bool vJpegProp::set_sampling(int h, int v) {
    // For example, 4 x 2 = 8 is accepted and 4 x 3 = 12 is refused.
    if (h <= 0 || v <= 0 || h * v > 8) return false;
    h_sampling = h;
    v_sampling = v;
    return true;
}
