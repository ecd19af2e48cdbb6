#pragma once
// The value classes of an Exif directory: one class per kind of Exif field, each able to
// take its value from plain values, from another value or from a directory entry read from
// a file, and to check whether an entry has the type and count it needs.

#include <cstdint>
#include <cstring>
#include <new>

#include "core/api/quor_api.h"
#include "formats/exif/tiff_dir_entry.h"

QUOR_API_BEGIN

/// One unsigned 16-bit value.
class ExifShort {
  public:
    void Reset() { valid_ = 0, value_ = 0; }
    bool Set(uint16_t value);
    bool Set(const ExifShort& other);
    /// The first 16-bit value of the entry.
    bool Set(const _STiffDirEntryExt* entry);
    uint16_t val() const { return valid_ ? value_ : 0; }
    bool valid() const { return valid_ != 0; }
    /// SHORT, count 1.
    static bool check(const _STiffDirEntryExt* entry);

  private:
    uint8_t valid_ = 0;
    uint16_t value_ = 0;
};

/// One unsigned 32-bit value.
class ExifLong {
  public:
    void Reset() { valid_ = 0, value_ = 0; }
    bool Set(uint32_t value);
    bool Set(const ExifLong& other);
    /// A LONG entry's value, or a SHORT entry's 16-bit value.
    bool Set(const _STiffDirEntryExt* entry);
    uint32_t val() const { return valid_ ? value_ : 0; }
    bool valid() const { return valid_ != 0; }
    /// SHORT or LONG, count 1.
    static bool check(const _STiffDirEntryExt* entry);

  private:
    uint8_t valid_ = 0;
    uint32_t value_ = 0;
};

/// An unsigned fraction; valid when the denominator is not 0.
class ExifRational {
  public:
    void Reset() { num_ = 0, den_ = 0; }
    bool Set(uint32_t num, uint32_t den);
    bool Set(const ExifRational& other);
    /// Numerator and denominator from the entry's data; false without data.
    bool Set(const _STiffDirEntryExt* entry);
    uint32_t num() const { return num_; }
    uint32_t den() const { return den_; }
    bool valid() const { return den_ != 0; }
    float get_float() const;
    /// RATIONAL, count 1.
    static bool check(const _STiffDirEntryExt* entry);

  private:
    uint32_t num_ = 0;
    uint32_t den_ = 0;
};

/// A signed fraction (an APEX value); valid when the denominator is not 0.
class ExifApex {
  public:
    void Reset() { num_ = 0, den_ = 0; }
    bool Set(int32_t num, int32_t den);
    bool Set(const ExifApex& other);
    /// Numerator and denominator from the entry's data; false without data.
    bool Set(const _STiffDirEntryExt* entry);
    int32_t num() const { return num_; }
    int32_t den() const { return den_; }
    bool valid() const { return den_ != 0; }
    float get_float() const;
    /// SRATIONAL, count 1.
    static bool check(const _STiffDirEntryExt* entry);

  private:
    int32_t num_ = 0;
    int32_t den_ = 0;
};

/// Up to four bytes, always followed by a zero byte, so four characters read as a string.
class ExifBytes {
  public:
    void Reset();
    /// Copies n bytes; false, unchanged, when n < 0 or n > 4.
    bool Set(const void* bytes, int n);
    /// Copies a source that holds bytes; false, unchanged, for an empty one.
    bool Set(const ExifBytes& other);
    /// The entry's bytes; false, unchanged, for more than 4.
    bool Set(const _STiffDirEntryExt* entry);
    uint8_t val(int i) const { return valid(i) && i < 4 ? bytes_[i] : 0; }
    const char* vals() const {
        return count_ > 0 ? reinterpret_cast<const char*>(bytes_) : nullptr;
    }
    int count() const { return count_; }
    bool valid(int i) const { return i >= 0 && i < count_; }
    /// UNDEFINED, and count n when n > 0.
    static bool check(const _STiffDirEntryExt* entry, int n);

  private:
    int32_t count_ = 0;
    uint8_t bytes_[4] = {};
    // Zero after the bytes, so that vals() reads as a terminated text; never read by name.
    [[maybe_unused]] uint8_t terminator_ = 0;
};

/// An Exif date and time "YYYY:MM:DD HH:MM:SS" with its terminating zero: 20 characters.
class ExifDateTime {
  public:
    void Reset();
    /// Takes the first 20 characters of text (zero-filled after a shorter text); false,
    /// empty, for null.
    bool Set(const char* text);
    bool Set(const ExifDateTime& other);
    /// Only an entry that check accepts.
    bool Set(const _STiffDirEntryExt* entry);
    /// The local time; false, empty, when it does not format to 19 characters.
    bool Set_current_time();
    const char* datetime() const { return valid() ? text_ : nullptr; }
    bool valid() const { return length_ == 20; }
    /// ASCII, count 20, with data.
    static bool check(const _STiffDirEntryExt* entry);

  private:
    int32_t length_ = 0;
    char text_[20] = {};
    // Zero after the text, so that a full 20-character text stays terminated.
    [[maybe_unused]] char terminator_ = 0;
};

/// The owned storage of the array classes: count values; copies are deep.
template <class T> class ExifOwnedArray {
  public:
    ExifOwnedArray() = default;
    ExifOwnedArray(const ExifOwnedArray& other) { Set(other); }
    ExifOwnedArray& operator=(const ExifOwnedArray& other) {
        if (this != &other) Set(other);
        return *this;
    }
    ~ExifOwnedArray() { Reset(); }

    void Reset() {
        delete[] data_;
        data_ = nullptr;
        count_ = 0;
    }
    /// Copies n values; false, empty, for null values, n < 0 or no memory.
    bool Set(const T* values, int n) {
        Reset();
        if (!values || n < 0) return false;
        data_ = new (std::nothrow) T[n > 0 ? size_t(n) : 1];
        if (!data_) return false;
        if (n > 0) std::memcpy(static_cast<void*>(data_), values, sizeof(T) * size_t(n));
        count_ = n;
        return true;
    }
    /// Copies a source that holds at least one value; false, empty, otherwise.
    bool Set(const ExifOwnedArray& other) {
        if (this == &other) return count_ >= 1;
        if (other.count_ < 1) {
            Reset();
            return false;
        }
        return Set(other.data_, other.count_);
    }
    int count() const { return count_; }
    bool valid(int i) const { return i >= 0 && i < count_; }

  protected:
    int32_t count_ = 0;
    T* data_ = nullptr;
};

/// An owned array of bytes.
class ExifByteArray : public ExifOwnedArray<uint8_t> {
  public:
    using ExifOwnedArray::Set;
    bool Set(const void* bytes, int n) { return Set(static_cast<const uint8_t*>(bytes), n); }
    /// The entry's bytes; false, empty, for a count of 0 or missing data.
    bool Set(const _STiffDirEntryExt* entry);
    uint8_t val(int i) const { return valid(i) ? data_[i] : 0; }
    const uint8_t* vals() const { return count_ > 0 ? data_ : nullptr; }
    /// UNDEFINED, and count n when n > 0.
    static bool check(const _STiffDirEntryExt* entry, int n);
};

/// An owned text; differs from the byte array only by the type it accepts.
class ExifAscii : public ExifByteArray {
  public:
    using ExifByteArray::Set;
    /// ASCII, and count n when n > 0.
    static bool check(const _STiffDirEntryExt* entry, int n);
};

/// An owned array of unsigned 16-bit values.
class ExifShortArray : public ExifOwnedArray<uint16_t> {
  public:
    using ExifOwnedArray::Set;
    /// The entry's values; false, empty, for a count of 0 or missing data.
    bool Set(const _STiffDirEntryExt* entry);
    uint16_t val(int i) const { return valid(i) ? data_[i] : 0; }
    const uint16_t* vals() const { return count_ > 0 ? data_ : nullptr; }
    /// SHORT, and count n when n > 0.
    static bool check(const _STiffDirEntryExt* entry, int n);
};

/// An owned array of unsigned fractions.
class ExifRationalArray : public ExifOwnedArray<ExifRational> {
  public:
    /// Copies n fractions; false, empty, for null values, n <= 0 or no memory.
    bool Set(const ExifRational* values, int n);
    /// Takes n fractions from 2n words, numerator then denominator.
    bool Set(const uint32_t* words, int n);
    bool Set(const ExifRationalArray& other) { return ExifOwnedArray::Set(other); }
    bool Set(const _STiffDirEntryExt* entry);
    const ExifRational* val(int i) const { return valid(i) ? &data_[i] : nullptr; }
    /// RATIONAL, and count n when n > 0.
    static bool check(const _STiffDirEntryExt* entry, int n);
};

QUOR_API_END
