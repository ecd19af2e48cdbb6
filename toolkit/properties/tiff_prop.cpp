#include "toolkit/properties/tiff_prop.h"

#include <new>

#include "formats/exif/exif_dir_info.h"
#include "formats/exif/tiff_info.h"
#include "formats/tiff/tiff_image_info.h"

vTiffProp::~vTiffProp() {
    delete tiff_;
    delete exif_;
}

bool vTiffProp::set_tiff_info(const _STiffInfo* record) {
    if (!record) return false;
    delete tiff_;
    tiff_ = new (std::nothrow) dTiffInfo;
    return tiff_ && tiff_->Save(record);
}

bool vTiffProp::set_exif(const ExifDirInfo* record) {
    if (!record) return false;
    delete exif_;
    exif_ = new (std::nothrow) ExifDirInfo;
    return exif_ && exif_->Set(record);
}

bool vTiffProp::take_records(const _STiffInfo* tiff, const ExifDirInfo* exif) {
    bool ok = true;
    if (tiff) ok = set_tiff_info(tiff);
    if (exif) ok = set_exif(exif) && ok;
    return ok;
}

bool vTiffProp::init_from_info(const dImageInfo* info) {
    if (!vImageProp::init_from_info(info)) return false;
    if (info->type() != dFileTIFF) return true;
    const auto* tiff = static_cast<const dTIFImageInfo*>(info);
    return take_records(tiff->tiff_info(), tiff->exif());
}

bool vTiffProp::copy_from(const vImageProp* other) {
    if (!vImageProp::copy_from(other)) return false;
    if (other->kind() != vPropTiff) return true;
    const auto* tiff = static_cast<const vTiffProp*>(other);
    return take_records(tiff->tiff_, tiff->exif_);
}
