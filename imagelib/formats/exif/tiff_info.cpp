/*
 * Manages a TIFF record whose texts are heap copies of its own. Copying and assignment go through
 * Save, which empties the record, copies the plain fields and then duplicates each text listed in
 * kTexts; Reset frees the same list.
 */
#include "formats/exif/tiff_info.h"

#include <cstring>
#include <ctime>
#include <new>

namespace {

// A text field missing here would have its bare pointer copied by Save and never be freed by
// Reset.
_STiffText _STiffInfo::*const kTexts[] = {
    &_STiffInfo::image_description, &_STiffInfo::make,   &_STiffInfo::model,
    &_STiffInfo::software,          &_STiffInfo::artist, &_STiffInfo::rights};

} // namespace

dTiffInfo::dTiffInfo() : _STiffInfo{} {}

// The base is zeroed first because Save starts with Reset, which deletes the text pointers.
dTiffInfo::dTiffInfo(const dTiffInfo& other) : _STiffInfo{} {
    Save(&other);
}

dTiffInfo& dTiffInfo::operator=(const dTiffInfo& other) {
    if (this != &other) Save(&other);
    return *this;
}

void dTiffInfo::Reset() {
    for (auto text : kTexts)
        delete[](this->*text).text;
    static_cast<_STiffInfo&>(*this) = _STiffInfo{};
}

bool dTiffInfo::set_text(_STiffText* field, const char* text, uint32_t length) {
    // The old text goes first, so text must not point into it.
    delete[] field->text;
    *field = _STiffText{0, nullptr};
    if (!text || length == 0) return true;
    // A zero after the bytes lets the text be read as a string whatever its length says.
    char* copy = new (std::nothrow) char[size_t(length) + 1];
    if (!copy) return false;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    *field = _STiffText{length, copy};
    return true;
}

bool dTiffInfo::Save(const _STiffInfo* source) {
    if (!source) return false;
    if (source == this) return true;
    Reset();
    // The source's pointers are blanked before the assignment; otherwise a failed copy would leave
    // this record deleting texts it does not own.
    _STiffInfo plain = *source;
    for (auto text : kTexts)
        plain.*text = _STiffText{0, nullptr};
    static_cast<_STiffInfo&>(*this) = plain;
    for (auto text : kTexts)
        if (!set_text(&(this->*text), (source->*text).text, (source->*text).length)) return false;
    return true;
}

bool fill_date_time(char field[20], const char* source) {
    if (source) {
        size_t n = strnlen(source, 20);
        std::memcpy(field, source, n);
        std::memset(field + n, 0, 20 - n);
        return true;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[20] = {};
    // The pattern gives 4+2+2+2+2+2 digits and 5 separators, 19 characters; on failure field is
    // left untouched.
    if (!localtime_r(&now, &local) ||
        std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local) != 19)
        return false;
    std::memcpy(field, text, 20);
    return true;
}
