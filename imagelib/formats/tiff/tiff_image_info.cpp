#include "formats/tiff/tiff_image_info.h"

#include <new>

dTIFImageInfo::dTIFImageInfo(const dTIFImageInfo& other) : dImageInfo(other) {
    page_count = other.page_count;
    copy_records(other);
}

dTIFImageInfo& dTIFImageInfo::operator=(const dTIFImageInfo& other) {
    if (this == &other) return *this;
    dImageInfo::operator=(other);
    page_count = other.page_count;
    copy_records(other);
    return *this;
}

dTIFImageInfo::~dTIFImageInfo() {
    reset_tiff_info();
    Reset_exif();
    reset_gps_info();
}

bool dTIFImageInfo::copy_records(const dTIFImageInfo& other) {
    bool ok = true;
    if (other.tiff_)
        ok = set_tiff_info(other.tiff_) && ok;
    else
        reset_tiff_info();
    ok = Set_exif(other.exif_) && ok;
    if (other.gps_)
        ok = set_gps_info(other.gps_) && ok;
    else
        reset_gps_info();
    return ok;
}

bool dTIFImageInfo::set_tiff_info(const _STiffInfo* source) {
    reset_tiff_info();
    if (!source) return false;
    tiff_ = new (std::nothrow) dTiffInfo;
    return tiff_ && tiff_->Save(source);
}

bool dTIFImageInfo::Set_exif(const ExifDirInfo* source) {
    Reset_exif();
    if (!source) return true;
    exif_ = new (std::nothrow) ExifDirInfo;
    return exif_ && exif_->Set(source);
}

bool dTIFImageInfo::set_gps_info(const _SGpsInfo* source) {
    reset_gps_info();
    if (!source) return false;
    gps_ = new (std::nothrow) dGpsInfo;
    return gps_ && gps_->Save(source);
}

void dTIFImageInfo::reset_tiff_info() {
    delete tiff_;
    tiff_ = nullptr;
}

void dTIFImageInfo::Reset_exif() {
    delete exif_;
    exif_ = nullptr;
}

void dTIFImageInfo::reset_gps_info() {
    delete gps_;
    gps_ = nullptr;
}
