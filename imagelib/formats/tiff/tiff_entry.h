#pragma once
// Directory entries as the TIFF writer collects them before writing, and the tables that
// hold them.

#include "core/api/quor_api.h"
#include <cstdint>
#include <memory>

QUOR_API_BEGIN

/// One entry before it is written. Values that fit stand in value (bytes left-justified,
/// one or two 16-bit values, one 32-bit value, or one RATIONAL, SRATIONAL or FLOAT value as
/// a 32-bit float); larger ones in data: 16-bit values for SHORT/SSHORT, 32-bit values for
/// LONG/SLONG, 32-bit floats for RATIONAL/SRATIONAL/FLOAT, 64-bit values for DOUBLE, bytes
/// otherwise. With rational_pairs the rationals are already numerator and denominator words.
struct OTiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t value[4] = {};
    std::unique_ptr<uint8_t[]> data;
    bool rational_pairs = false;
};

/// How a store into a table ended.
enum class OTiffStoreResult { Stored, TableFull, BadType, NoMemory };

/// A fixed table of entries, one per tag.
class OTiffEntryTable {
  public:
    static constexpr int kCapacity = 100;

    explicit OTiffEntryTable(int capacity = kCapacity) : capacity_(capacity) {}

    /// A one-value entry from an integer: SHORT/SSHORT keep 16 bits, LONG/SLONG 32, the
    /// fraction types become a float, the rest the low byte. Types 1..11.
    OTiffStoreResult set_value(uint16_t tag, uint16_t type, uint32_t value);
    /// A one-value entry from a float; the integer types truncate toward zero.
    OTiffStoreResult set_float(uint16_t tag, uint16_t type, float value);
    /// A count-value entry from data laid out as described at OTiffEntry (floats for the
    /// fraction types unless pairs is set). Types 1..12.
    OTiffStoreResult set_array(uint16_t tag, uint16_t type, uint32_t count, const void* data,
                               bool pairs = false);

    int count() const { return count_; }
    OTiffEntry& operator[](int i) { return entries_[i]; }
    const OTiffEntry& operator[](int i) const { return entries_[i]; }
    const OTiffEntry* find(uint16_t tag) const;
    /// Orders the entries by tag.
    void sort();
    void clear();

  private:
    OTiffEntry* slot_for(uint16_t tag);

    OTiffEntry entries_[kCapacity];
    int count_ = 0;
    int capacity_;
};

/// A TIFF fraction as two words.
struct OTiffRationalWords {
    uint32_t num;
    uint32_t den;
};

QUOR_API_END
