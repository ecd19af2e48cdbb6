/*
 * Keeps copies of a TIFF record and an Exif record for the object that owns the pair. Each setter
 * builds a new copy and then puts it in place of the old one. copy_pair and copy_each both go
 * through these setters and differ in what they do when only one source is given.
 */
#include "toolkit/properties/exif_records.h"

#include <new>

#include "formats/exif/exif_dir_info.h"
#include "formats/exif/tiff_info.h"

vExifRecords::~vExifRecords() {
    delete tiff_;
    delete exif_;
}

// The copy is made before the old record goes, so that a record can be set from itself.
bool vExifRecords::set_tiff_info(const _STiffInfo* source) {
    if (!source) return false;
    auto* copy = new (std::nothrow) dTiffInfo;
    const bool copied = copy && copy->Save(source);
    delete tiff_;
    tiff_ = copy;
    return copied;
}

bool vExifRecords::set_exif(const ExifDirInfo* source) {
    if (!source) return false;
    auto* copy = new (std::nothrow) ExifDirInfo;
    const bool copied = copy && copy->Set(source);
    delete exif_;
    exif_ = copy;
    return copied;
}

bool vExifRecords::copy_pair(const _STiffInfo* tiff, const ExifDirInfo* exif) {
    if (!tiff || !exif) return true;
    return set_tiff_info(tiff) && set_exif(exif);
}

bool vExifRecords::copy_each(const _STiffInfo* tiff, const ExifDirInfo* exif) {
    bool ok = true;
    if (tiff) ok = set_tiff_info(tiff);
    // set_exif stands before ok, so the Exif record is copied even after the TIFF copy failed.
    if (exif) ok = set_exif(exif) && ok;
    return ok;
}
