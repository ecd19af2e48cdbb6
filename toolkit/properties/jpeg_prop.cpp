#include "toolkit/properties/jpeg_prop.h"

#include <new>

#include "formats/exif/exif_dir_info.h"
#include "formats/exif/tiff_info.h"
#include "formats/jpeg/jpeg_image_info.h"

vJpegProp::~vJpegProp() {
    delete tiff_;
    delete exif_;
}

bool vJpegProp::init_from_info(const dImageInfo* info) {
    if (!vImageProp::init_from_info(info)) return false;
    if (info->type() != dFileJPEG) return true;
    const auto* jpg = static_cast<const dJPGImageInfo*>(info);
    components = jpg->num_components;
    if (jpg->comment.length > 0 && !set_blob(jpg->comment.text, jpg->comment.length)) return false;
    set_sampling(jpg->h_sample_factor, jpg->v_sample_factor);
    y_level = jpg->y_qtable.get_q_level();
    c_level = jpg->c_qtable.get_q_level();
    progressive = jpg->progressive_mode;
    return copy_records(jpg->tiff_info, jpg->exif);
}

bool vJpegProp::copy_from(const vImageProp* other) {
    if (!vImageProp::copy_from(other)) return false;
    if (other->kind() != vPropJpeg) return true;
    const auto* jpeg = static_cast<const vJpegProp*>(other);
    components = jpeg->components;
    set_sampling(jpeg->h_sampling, jpeg->v_sampling);
    y_level = jpeg->y_level;
    c_level = jpeg->c_level;
    progressive = jpeg->progressive;
    return copy_records(jpeg->tiff_, jpeg->exif_);
}

bool vJpegProp::copy_records(const _STiffInfo* tiff, const ExifDirInfo* exif) {
    if (!tiff || !exif) return true;
    return set_tiff_info(tiff) && set_exif(exif);
}

bool vJpegProp::set_sampling(int h, int v) {
    if (h <= 0 || v <= 0 || h * v > 8) return false;
    h_sampling = h;
    v_sampling = v;
    return true;
}

bool vJpegProp::set_tiff_info(const _STiffInfo* info) {
    if (!info) return false;
    delete tiff_;
    tiff_ = new (std::nothrow) dTiffInfo;
    return tiff_ && tiff_->Save(info);
}

bool vJpegProp::set_exif(const ExifDirInfo* exif) {
    if (!exif) return false;
    delete exif_;
    exif_ = new (std::nothrow) ExifDirInfo;
    return exif_ && exif_->Set(exif);
}
