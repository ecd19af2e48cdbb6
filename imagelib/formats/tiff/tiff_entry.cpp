/*
 * Keeps the tags of a TIFF directory in a fixed-capacity table and converts floats to rationals.
 * The setters look up a tag's slot, replace its contents and count it if it is new. Values of up
 * to 4 bytes usually sit inside the entry, larger ones in a block the entry owns. Entries stay in
 * order of insertion until sort() is called.
 */
#include "formats/tiff/tiff_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "formats/exif/tiff_dir_entry.h"
#include "formats/exif/tiff_entry_values.h"
#include "formats/tiff/tiff_rational.h"

namespace {

// These types are held as floats in memory, even though rationals take two words in a file.
bool is_fraction(uint16_t type) {
    return type == OTiffRational || type == OTiffSRational || type == OTiffFloat;
}

// Clears all four bytes first, so a short or byte value leaves zeros behind it and nothing of an
// earlier value.
void store_one(OTiffEntry& e, uint16_t type, uint32_t integer, float fraction) {
    std::memset(e.value, 0, 4);
    if (is_fraction(type)) {
        std::memcpy(e.value, &fraction, 4);
    } else if (type == OTiffShort || type == OTiffSShort) {
        auto v = uint16_t(integer);
        std::memcpy(e.value, &v, 2);
    } else if (type == OTiffLong || type == OTiffSLong) {
        std::memcpy(e.value, &integer, 4);
    } else {
        e.value[0] = uint8_t(integer);
    }
}

} // namespace

// Returns the tag's entry, or the first unused slot without claiming it. The setters raise count_
// only once they have stored something, so a failure adds no entry. Null means the tag is new and
// the table full.
OTiffEntry* OTiffEntryTable::slot_for(uint16_t tag) {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].tag == tag) return &entries_[i];
    return count_ < capacity_ ? &entries_[count_] : nullptr;
}

const OTiffEntry* OTiffEntryTable::find(uint16_t tag) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].tag == tag) return &entries_[i];
    return nullptr;
}

OTiffStoreResult OTiffEntryTable::set_value(uint16_t tag, uint16_t type, uint32_t value) {
    if (type < 1 || type > 11) return OTiffStoreResult::BadType;
    OTiffEntry* e = slot_for(tag);
    if (!e) return OTiffStoreResult::TableFull;
    bool fresh = e == &entries_[count_];
    store_one(*e, type, value, float(value));
    e->tag = tag, e->type = type, e->count = 1, e->data.reset(), e->rational_pairs = false;
    count_ += fresh;
    return OTiffStoreResult::Stored;
}

OTiffStoreResult OTiffEntryTable::set_float(uint16_t tag, uint16_t type, float value) {
    if (type < 1 || type > 11) return OTiffStoreResult::BadType;
    OTiffEntry* e = slot_for(tag);
    if (!e) return OTiffStoreResult::TableFull;
    bool fresh = e == &entries_[count_];
    // Truncation toward zero, kept inside the 32-bit range the value field can hold.
    double whole = std::trunc(double(value));
    // -2.7 is cut to -2 and stored as 0xFFFFFFFE, while 5e9 is held at 4294967295.
    uint32_t integer = whole >= 0 ? uint32_t(std::min(whole, 4294967295.0))
                                  : uint32_t(int32_t(std::max(whole, -2147483648.0)));
    store_one(*e, type, integer, value);
    e->tag = tag, e->type = type, e->count = 1, e->data.reset(), e->rational_pairs = false;
    count_ += fresh;
    return OTiffStoreResult::Stored;
}

OTiffStoreResult OTiffEntryTable::set_array(uint16_t tag, uint16_t type, uint32_t count,
                                            const void* data, bool pairs) {
    if (type < 1 || type > 12) return OTiffStoreResult::BadType;
    OTiffEntry* e = slot_for(tag);
    if (!e) return OTiffStoreResult::TableFull;
    bool fresh = e == &entries_[count_];
    // Values are held as 4-byte floats, or 8-byte word pairs, for the fraction types.
    int size = is_fraction(type) ? (pairs ? 8 : 4) : tiff_type_size(type);
    // Two shorts fit in the entry, three take 6 bytes and need a block. Pairs and doubles use a
    // block even when the count is 0.
    bool fits = !pairs && type != OTiffDouble && uint64_t(count) * size <= 4;
    std::unique_ptr<uint8_t[]> block;
    uint8_t value[4] = {};
    if (fits) {
        if (count > 0 && data) std::memcpy(value, data, size_t(count) * size);
    } else {
        uint64_t bytes = uint64_t(count) * size;
        if (bytes > UINT32_MAX || (bytes > 0 && !data)) return OTiffStoreResult::NoMemory;
        // Allocated before the entry is touched, so running out of memory leaves an existing value
        // intact. An empty array still gets one byte, so its data pointer is not null.
        block.reset(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
        if (!block) return OTiffStoreResult::NoMemory;
        if (bytes > 0) std::memcpy(block.get(), data, bytes);
    }
    e->tag = tag, e->type = type, e->count = count, e->rational_pairs = pairs;
    std::memcpy(e->value, value, 4);
    e->data = std::move(block);
    count_ += fresh;
    return OTiffStoreResult::Stored;
}

void OTiffEntryTable::sort() {
    // TIFF requires ascending tags. Sorting moves entries, so pointers obtained from find() before
    // it may then show another tag.
    std::sort(entries_, entries_ + count_,
              [](const OTiffEntry& a, const OTiffEntry& b) { return a.tag < b.tag; });
}

void OTiffEntryTable::clear() {
    // Assigning an empty entry also frees the block it owned.
    for (int i = 0; i < count_; ++i)
        entries_[i] = OTiffEntry{};
    count_ = 0;
}

// Uses the given denominator, or with 0 looks for a power of two that keeps the precision of a
// float.
OTiffRationalWords tiff_rational(float x, uint32_t den) {
    double magnitude = std::fabs(double(x));
    bool negative = x < 0;
    uint64_t n;
    uint64_t d;
    if (den > 0) {
        n = uint64_t(std::min(std::floor(magnitude * den + 0.5), 4294967295.0));
        d = den;
    } else {
        double g = magnitude;
        d = 1;
        // For 2.5 this ends at 41943040 over 16777216, which the halving below reduces to 5 over
        // 2.
        while (g < 16777216.0 && d < 16777216) {
            g *= 8;
            d *= 8;
        }
        n = uint64_t(std::min(std::floor(g + 0.5), 4294967295.0));
        while (n > 0 && n % 2 == 0 && d % 2 == 0) {
            n /= 2;
            d /= 2;
        }
        if (n == 0) d = 1;
    }
    auto num = uint32_t(n);
    // A negative value is carried by the numerator in two's complement: -0.5 gives 0xFFFFFFFF over
    // 2.
    return {negative ? uint32_t(0u - num) : num, uint32_t(d)};
}
