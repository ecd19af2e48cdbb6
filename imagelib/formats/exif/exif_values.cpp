/*
 * Moves Exif values out of directory entries, plain values and other values into the value
 * classes, and tests entries for type and count. The check methods accept a null entry and answer
 * false, while the Set methods of the single-value classes read the entry unguarded, so check has
 * to come first. Shorts, longs and short byte groups come from the entry's own value field,
 * fractions and dates from its data pointer. The array classes empty themselves before they
 * allocate and record the count last, so a failed allocation leaves an empty array.
 */
#include "formats/exif/exif_values.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <new>

#include "formats/exif/tiff_entry_values.h"

namespace {

// An n of 0 or less accepts any count, which is how the check methods with an n parameter offer
// "any length". The count is compared unsigned.
bool has_type_count(const _STiffDirEntryExt* entry, int type, int n) {
    return entry && entry->type == type && (n <= 0 || entry->count == uint32_t(n));
}

// The entry's count as an element count, or -1 when it is 0 or too large to hold.
int entry_count(const _STiffDirEntryExt* entry) {
    return entry && entry->count > 0 && entry->count <= INT_MAX ? int(entry->count) : -1;
}

// Copies bytewise because data may have any alignment; the words are taken in the machine's byte
// order, with no swapping here.
void load_word_pair(const void* data, uint32_t* first, uint32_t* second) {
    std::memcpy(first, data, 4);
    std::memcpy(second, static_cast<const uint8_t*>(data) + 4, 4);
}

} // namespace

bool ExifShort::Set(uint16_t value) {
    valid_ = 1, value_ = value;
    return true;
}

bool ExifShort::Set(const ExifShort& other) {
    valid_ = other.valid_, value_ = other.value_;
    return true;
}

bool ExifShort::Set(const _STiffDirEntryExt* entry) {
    uint16_t first;
    // Takes the first two bytes as they lie in memory, not the low half of the 32-bit number; on a
    // big-endian machine the two differ.
    std::memcpy(&first, &entry->value, 2);
    return Set(first);
}

bool ExifShort::check(const _STiffDirEntryExt* entry) {
    return has_type_count(entry, OTiffShort, 1);
}

bool ExifLong::Set(uint32_t value) {
    valid_ = 1, value_ = value;
    return true;
}

bool ExifLong::Set(const ExifLong& other) {
    valid_ = other.valid_, value_ = other.value_;
    return true;
}

bool ExifLong::Set(const _STiffDirEntryExt* entry) {
    // A SHORT value fills only the first half of the field; the other half is padding.
    if (entry->type == OTiffShort || entry->type == OTiffSShort) {
        uint16_t first;
        std::memcpy(&first, &entry->value, 2);
        return Set(uint32_t(first));
    }
    return Set(entry->value);
}

bool ExifLong::check(const _STiffDirEntryExt* entry) {
    return has_type_count(entry, OTiffShort, 1) || has_type_count(entry, OTiffLong, 1);
}

bool ExifRational::Set(uint32_t num, uint32_t den) {
    num_ = num, den_ = den;
    return true;
}

bool ExifRational::Set(const ExifRational& other) {
    return Set(other.num_, other.den_);
}

bool ExifRational::Set(const _STiffDirEntryExt* entry) {
    // Without data the earlier fraction stays in place, so a false result does not mean the member
    // is empty.
    if (!entry->data) return false;
    load_word_pair(entry->data, &num_, &den_);
    return true;
}

float ExifRational::get_float() const {
    // Divides in double because a float cannot hold every 32-bit integer exactly. A zero
    // denominator gives 0, so only valid() tells a missing value from a true zero.
    return den_ ? float(double(num_) / double(den_)) : 0.0f;
}

bool ExifRational::check(const _STiffDirEntryExt* entry) {
    return has_type_count(entry, OTiffRational, 1);
}

bool ExifApex::Set(int32_t num, int32_t den) {
    num_ = num, den_ = den;
    return true;
}

bool ExifApex::Set(const ExifApex& other) {
    return Set(other.num_, other.den_);
}

bool ExifApex::Set(const _STiffDirEntryExt* entry) {
    if (!entry->data) return false;
    uint32_t num, den;
    load_word_pair(entry->data, &num, &den);
    // The words are read unsigned and reinterpreted as signed: 0xFFFFFFFF over 3 becomes -1/3.
    return Set(int32_t(num), int32_t(den));
}

float ExifApex::get_float() const {
    return den_ ? float(double(num_) / double(den_)) : 0.0f;
}

bool ExifApex::check(const _STiffDirEntryExt* entry) {
    return has_type_count(entry, OTiffSRational, 1);
}

void ExifBytes::Reset() {
    count_ = 0;
    std::memset(bytes_, 0, sizeof bytes_);
}

bool ExifBytes::Set(const void* bytes, int n) {
    if (n < 0 || n > 4 || (n > 0 && !bytes)) return false;
    // Clears all four bytes first, so that a shorter value leaves no tail of the old one: "ab"
    // after "0210" is stored as 'a', 'b', 0, 0.
    Reset();
    if (n > 0) std::memcpy(bytes_, bytes, size_t(n));
    count_ = n;
    return true;
}

bool ExifBytes::Set(const ExifBytes& other) {
    return other.count_ > 0 && Set(other.bytes_, other.count_);
}

bool ExifBytes::Set(const _STiffDirEntryExt* entry) {
    if (entry->count > 4) return false;
    // Up to four bytes sit in the value field itself, so its address is the source and data is not
    // consulted. A count of 0 succeeds and leaves the value empty.
    return Set(&entry->value, int(entry->count));
}

bool ExifBytes::check(const _STiffDirEntryExt* entry, int n) {
    return has_type_count(entry, OTiffUndefined, n);
}

void ExifDateTime::Reset() {
    length_ = 0;
    std::memset(text_, 0, sizeof text_);
}

bool ExifDateTime::Set(const char* text) {
    Reset();
    if (!text) return false;
    // Reads no further than a shorter text's terminator.
    std::memcpy(text_, text, strnlen(text, sizeof text_));
    // The length is 20 even for a shorter text, because valid() tests for exactly that number; a
    // 10-character date is followed by 10 zeros.
    length_ = 20;
    return true;
}

bool ExifDateTime::Set(const ExifDateTime& other) {
    Reset();
    if (!other.valid()) return false;
    *this = other;
    return true;
}

bool ExifDateTime::Set(const _STiffDirEntryExt* entry) {
    // Runs before Reset, so a refused entry keeps the old date, and it guarantees the 20 bytes
    // that the copy below reads.
    if (!check(entry)) return false;
    Reset();
    std::memcpy(text_, entry->data, sizeof text_);
    length_ = 20;
    return true;
}

bool ExifDateTime::Set_current_time() {
    Reset();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return false;
    char text[sizeof text_];
    // Nineteen characters and the terminator fill the buffer exactly. A five-digit year would need
    // 21 bytes, for which strftime returns 0.
    if (std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local) != 19) return false;
    std::memcpy(text_, text, sizeof text_);
    length_ = 20;
    return true;
}

bool ExifDateTime::check(const _STiffDirEntryExt* entry) {
    return has_type_count(entry, OTiffAscii, 20) && entry->data;
}

bool ExifByteArray::Set(const _STiffDirEntryExt* entry) {
    int n = entry_count(entry);
    const uint8_t* bytes = n > 0 ? tiff_entry_bytes(entry) : nullptr;
    if (!bytes) {
        Reset();
        return false;
    }
    // The entry's count serves as a byte count, which fits one-byte types such as the one check
    // accepts.
    return Set(bytes, n);
}

bool ExifByteArray::check(const _STiffDirEntryExt* entry, int n) {
    return has_type_count(entry, OTiffUndefined, n);
}

bool ExifAscii::check(const _STiffDirEntryExt* entry, int n) {
    return has_type_count(entry, OTiffAscii, n);
}

bool ExifShortArray::Set(const _STiffDirEntryExt* entry) {
    int n = entry_count(entry);
    const uint8_t* bytes = n > 0 ? tiff_entry_bytes(entry) : nullptr;
    // The copy below reads two bytes for each counted value, so 3 values take 6 bytes; a type of
    // another width would make that length wrong.
    if (!bytes || tiff_type_size(entry->type) != 2) {
        Reset();
        return false;
    }
    // The entry's bytes need not be aligned for 16-bit access.
    Reset();
    data_ = new (std::nothrow) uint16_t[size_t(n)];
    if (!data_) return false;
    std::memcpy(data_, bytes, size_t(n) * 2);
    count_ = n;
    return true;
}

bool ExifShortArray::check(const _STiffDirEntryExt* entry, int n) {
    return has_type_count(entry, OTiffShort, n);
}

bool ExifRationalArray::Set(const ExifRational* values, int n) {
    // The base class accepts n = 0 as a successful empty copy; fractions refuse it.
    if (n <= 0) {
        Reset();
        return false;
    }
    return ExifOwnedArray::Set(values, n);
}

// The words must number 2n: 1, 2, 3, 4 with n = 2 give 1/2 and 3/4.
bool ExifRationalArray::Set(const uint32_t* words, int n) {
    Reset();
    if (!words || n <= 0) return false;
    data_ = new (std::nothrow) ExifRational[size_t(n)];
    if (!data_) return false;
    for (int i = 0; i < n; ++i)
        data_[i].Set(words[2 * i], words[2 * i + 1]);
    count_ = n;
    return true;
}

bool ExifRationalArray::Set(const _STiffDirEntryExt* entry) {
    int n = entry_count(entry);
    Reset();
    if (n <= 0 || !entry->data || tiff_type_size(entry->type) != 8) return false;
    data_ = new (std::nothrow) ExifRational[size_t(n)];
    if (!data_) return false;
    const auto* bytes = static_cast<const uint8_t*>(entry->data);
    for (int i = 0; i < n; ++i) {
        uint32_t num, den;
        // Fraction i starts at byte 8 * i, the third at 16; the size_t factor keeps the offset
        // from overflowing int at large counts.
        load_word_pair(bytes + 8 * size_t(i), &num, &den);
        data_[i].Set(num, den);
    }
    count_ = n;
    return true;
}

bool ExifRationalArray::check(const _STiffDirEntryExt* entry, int n) {
    return has_type_count(entry, OTiffRational, n);
}
