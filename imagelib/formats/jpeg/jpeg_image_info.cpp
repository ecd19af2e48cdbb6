/*
 * Manages the lifetime of a JPEG description's settings and of the metadata blocks it owns.
 * Copying and destruction both go through one reset, so old blocks are released before new ones
 * are attached. The setters likewise replace what is held and store their own copy of the source.
 */
#include "formats/jpeg/jpeg_image_info.h"

#include <cstdlib>
#include <cstring>

#include "formats/exif/owned_records.h"

dJPGImageInfo::dJPGImageInfo() {
    file_type = dFileJPEG;
}

dJPGImageInfo::dJPGImageInfo(const dJPGImageInfo& other) : dImageInfo(other) {
    // The member initialisers have already nulled the owned pointers, so the reset inside frees
    // nothing here.
    copy_from(other);
}

dJPGImageInfo& dJPGImageInfo::operator=(const dJPGImageInfo& other) {
    // Without this test, self-assignment would free the comment and records before copying them.
    if (this != &other) {
        dImageInfo::operator=(other);
        copy_from(other);
    }
    return *this;
}

dJPGImageInfo::~dJPGImageInfo() {
    reset_all();
}

void dJPGImageInfo::copy_from(const dJPGImageInfo& other) {
    reset_all();
    h_sample_factor = other.h_sample_factor;
    v_sample_factor = other.v_sample_factor;
    y_qtable = other.y_qtable;
    c_qtable = other.c_qtable;
    progressive_mode = other.progressive_mode;
    // Repeated after the base copy because reset_all has just put both resolutions back to 72.
    x_resolution = other.x_resolution;
    y_resolution = other.y_resolution;
    num_components = other.num_components;
    if (other.comment.length > 0) set_comment(other.comment.text, other.comment.length);
    if (other.tiff_info) set_tiff_info(other.tiff_info);
    if (other.exif) Set_exif(other.exif);
    if (other.gps_info) set_gps_info(other.gps_info);
}

void dJPGImageInfo::reset_all() {
    reset_comment();
    reset_tiff_info();
    reset_exif_info();
    reset_gps_info();
    progressive_mode = false;
    x_resolution = y_resolution = 72.0f;
    h_sample_factor = 2;
    v_sample_factor = 1;
}

void dJPGImageInfo::reset_comment() {
    std::free(comment.text);
    // Clears the pointer with the length, so a later reset or the destructor frees null, not the
    // old block.
    comment = {};
}

void dJPGImageInfo::reset_tiff_info() {
    dFreeRecord(tiff_info);
}

void dJPGImageInfo::reset_exif_info() {
    dFreeRecord(exif);
}

void dJPGImageInfo::reset_gps_info() {
    dFreeRecord(gps_info);
}

bool dJPGImageInfo::set_comment(const char* text, int length) {
    // Frees the old block first, so text must not point into the current comment.
    reset_comment();
    if (length <= 0) return true;
    // No terminator is added: a length of 5 allocates exactly 5 bytes.
    char* block = static_cast<char*>(std::malloc(size_t(length)));
    if (!block) return false;
    if (text)
        std::memcpy(block, text, size_t(length));
    else
        std::memset(block, 0, size_t(length));
    comment = {length, block};
    return true;
}

// A null source leaves an empty record: Save answers false for it, Set true.
bool dJPGImageInfo::set_tiff_info(const _STiffInfo* info) {
    return dRenewRecord(tiff_info, info);
}

bool dJPGImageInfo::Set_exif(const ExifDirInfo* source) {
    return dRenewRecord(exif, source);
}

bool dJPGImageInfo::set_gps_info(const _SGpsInfo* info) {
    return dRenewRecord(gps_info, info);
}
