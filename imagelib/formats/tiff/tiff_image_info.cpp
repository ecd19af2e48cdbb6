/*
 * Gives a TIFF description deep copies of its records and frees them with it. Construction and
 * assignment copy the base part and the page count, then go through copy_records, which sets or
 * resets each record by way of the same methods callers use.
 */
#include "formats/tiff/tiff_image_info.h"

#include "formats/exif/owned_records.h"

dTIFImageInfo::dTIFImageInfo(const dTIFImageInfo& other) : dImageInfo(other) {
    page_count = other.page_count;
    copy_records(other);
}

dTIFImageInfo& dTIFImageInfo::operator=(const dTIFImageInfo& other) {
    // Without this stop a record would be passed as the source of its own replacement.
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
    // The null test keeps an absent record from counting as a failure, since set_tiff_info answers
    // false for null. Set_exif answers true, so it needs no branch.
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

// A null source leaves no record: false for the descriptive and GPS records, true for Exif.
bool dTIFImageInfo::set_tiff_info(const _STiffInfo* source) {
    if (source) return dRenewRecord(tiff_, source);
    reset_tiff_info();
    return false;
}

bool dTIFImageInfo::Set_exif(const ExifDirInfo* source) {
    if (source) return dRenewRecord(exif_, source);
    Reset_exif();
    return true;
}

bool dTIFImageInfo::set_gps_info(const _SGpsInfo* source) {
    if (source) return dRenewRecord(gps_, source);
    reset_gps_info();
    return false;
}

void dTIFImageInfo::reset_tiff_info() {
    dFreeRecord(tiff_);
}

void dTIFImageInfo::Reset_exif() {
    dFreeRecord(exif_);
}

void dTIFImageInfo::reset_gps_info() {
    dFreeRecord(gps_);
}
