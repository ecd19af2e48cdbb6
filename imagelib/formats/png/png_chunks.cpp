/*
 * Holds the values of PNG's ancillary chunks, each record pairing its data with a validity flag. A
 * setter stores a whole new value and raises the flag, or clears the flag for input it does not
 * accept; the one failure code is dErrNoMemory. The histogram, transparency and text records own
 * heap copies, so they have their own copy operations and destructors, and their setters recognise
 * their own pointer when it is passed back.
 */
#include "formats/png/png_chunks.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

#include "core/status/status.h"

namespace {

// PNG keeps at most 256 histogram and palette alpha values.
constexpr int max_palette_values = 256;

bool is_png_color_type(int type) {
    return type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB ||
           type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GA ||
           type == PNG_COLOR_TYPE_RGBA;
}

// A malloc'ed copy of n values, or null (also for n = 0).
template <class T> T* duplicate(const T* values, int n) {
    // The memory comes from malloc, so the owners release it with std::free and not with delete.
    if (!values || n <= 0) return nullptr;
    auto* copy = static_cast<T*>(std::malloc(sizeof(T) * size_t(n)));
    if (copy) std::memcpy(copy, values, sizeof(T) * size_t(n));
    return copy;
}

} // namespace

int dPNGbKGDChunk::set_value(const dPNGColor16* color) {
    // Null leaves the old colour in color_, but background() hides it while the flag is clear.
    if (color) color_ = *color;
    valid_ = color != nullptr;
    return 0;
}

void dPNGcHRMChunk::clear() {
    for (double& v : v_)
        v = -1.0;
    valid_ = 0;
}

int dPNGcHRMChunk::reset() {
    clear();
    return 0;
}

int dPNGcHRMChunk::set_value(double wx, double wy, double rx, double ry, double gx, double gy,
                             double bx, double by) {
    const double values[8] = {wx, wy, rx, ry, gx, gy, bx, by};
    // The negated test also catches NaN, for which v >= 0 is false. One bad value unsets all
    // eight.
    for (double v : values)
        if (!(v >= 0)) return reset();
    std::memcpy(v_, values, sizeof v_);
    valid_ = 1;
    return 0;
}

int dPNGgAMAChunk::reset() {
    gamma_ = -1.0;
    valid_ = 0;
    return 0;
}

int dPNGgAMAChunk::set_value(double gamma) {
    if (!(gamma >= 0)) return reset();
    gamma_ = gamma;
    valid_ = 1;
    return 0;
}

dPNGhISTChunk::dPNGhISTChunk(const dPNGhISTChunk& other) : dPNGAncillaryChunk(other) {
    hist_ = duplicate(other.hist_, other.num_);
    // The count follows the copy, so it never names values that the record does not hold.
    num_ = hist_ ? other.num_ : 0;
    if (!hist_) valid_ = 0;
}

dPNGhISTChunk& dPNGhISTChunk::operator=(const dPNGhISTChunk& other) {
    // Without this the free below would destroy the source of the copy.
    if (this == &other) return *this;
    std::free(hist_);
    hist_ = duplicate(other.hist_, other.num_);
    num_ = hist_ ? other.num_ : 0;
    valid_ = hist_ ? other.valid_ : 0;
    return *this;
}

dPNGhISTChunk::~dPNGhISTChunk() {
    std::free(hist_);
}

int dPNGhISTChunk::set_value(const uint16_t* hist, int n) {
    // Given its own array, the record stays as it is and n is ignored; freeing first would leave
    // nothing to copy.
    if (hist && hist == hist_) return 0;
    std::free(hist_);
    hist_ = nullptr;
    num_ = 0;
    valid_ = 0;
    if (!hist || n <= 0) return 0;
    if (n > max_palette_values) n = max_palette_values;
    hist_ = duplicate(hist, n);
    if (!hist_) return dErrNoMemory;
    num_ = n;
    valid_ = 1;
    return 0;
}

int dPNGUnitPairChunk::reset() {
    // Unit 2 lies outside what set_value accepts, so it can mark the unset state.
    unit_ = 2;
    x_ = y_ = 0;
    valid_ = 0;
    return 0;
}

int dPNGUnitPairChunk::set_value(int unit, uint32_t x, uint32_t y) {
    if (unit != 0 && unit != 1) return reset();
    unit_ = unit;
    x_ = x;
    y_ = y;
    valid_ = 1;
    return 0;
}

int dPNGsBITChunk::reset() {
    color_type_ = -1;
    bits_ = dPNGColor8();
    valid_ = 0;
    return 0;
}

int dPNGsBITChunk::set_value(int color_type, const dPNGColor8* bits) {
    if (!bits || !is_png_color_type(color_type)) return reset();
    color_type_ = color_type;
    bits_ = *bits;
    valid_ = 1;
    return 0;
}

int dPNGtIMEChunk::reset() {
    time_ = dPNGTime();
    valid_ = 0;
    return 0;
}

int dPNGtIMEChunk::set_value(const dPNGTime* time) {
    if (!time) return reset();
    time_ = *time;
    valid_ = 1;
    return 0;
}

dPNGtRNSChunk::dPNGtRNSChunk(const dPNGtRNSChunk& other)
    : dPNGAncillaryChunk(other), color_(other.color_) {
    table_ = duplicate(other.table_, other.count_);
    count_ = table_ ? other.count_ : 0;
}

dPNGtRNSChunk& dPNGtRNSChunk::operator=(const dPNGtRNSChunk& other) {
    if (this == &other) return *this;
    std::free(table_);
    table_ = duplicate(other.table_, other.count_);
    count_ = table_ ? other.count_ : 0;
    color_ = other.color_;
    valid_ = other.valid_;
    return *this;
}

dPNGtRNSChunk::~dPNGtRNSChunk() {
    std::free(table_);
}

int dPNGtRNSChunk::set_value(const unsigned char* table, int count, const dPNGColor16* color) {
    // The record's own table is kept, and count ignored, so a caller can change just the colour by
    // passing trans() back.
    if (!table || table != table_) {
        std::free(table_);
        table_ = nullptr;
        count_ = 0;
        if (table) {
            if (count > max_palette_values) count = max_palette_values;
            // A count of 0 with a non-null table leaves table_ null, yet the record ends up valid.
            if (count < 0 || (count > 0 && !(table_ = duplicate(table, count)))) {
                valid_ = 0;
                return dErrNoMemory;
            }
            count_ = count;
        }
    }
    color_ = color ? *color : dPNGColor16();
    valid_ = table != nullptr || color != nullptr;
    return 0;
}

dPNGtextChunk::dPNGtextChunk(const dPNGtextChunk& other) : dPNGAncillaryChunk(other) {
    // A successful set_value raises the flag whenever entries were copied, so it is lowered again
    // for a source that was not valid.
    if (set_value(other.texts_, other.count_) != 0 || !other.valid_) valid_ = 0;
}

dPNGtextChunk& dPNGtextChunk::operator=(const dPNGtextChunk& other) {
    if (this == &other) return *this;
    if (set_value(other.texts_, other.count_) == 0) valid_ = other.valid_;
    return *this;
}

dPNGtextChunk::~dPNGtextChunk() {
    destroy();
}

void dPNGtextChunk::destroy() {
    delete[] texts_;
    texts_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

int dPNGtextChunk::set_value(const dPNGText* texts, int n) {
    if (texts && texts == texts_) return 0;
    destroy();
    valid_ = 0;
    if (!texts || n <= 0) return 0;
    auto* copy = new (std::nothrow) dPNGText[size_t(n)];
    if (!copy) return dErrNoMemory;
    for (int i = 0; i < n; ++i)
        copy[i] = texts[i];
    texts_ = copy;
    count_ = capacity_ = n;
    valid_ = 1;
    return 0;
}

int dPNGtextChunk::add_value(const dPNGText* entry) {
    if (!entry) return 0;
    if (count_ == capacity_) {
        // From empty the room goes 4, 8, 16; after set_value with 5 entries the next add makes it
        // 10.
        const int capacity = capacity_ < 4 ? 4 : 2 * capacity_;
        auto* grown = new (std::nothrow) dPNGText[size_t(capacity)];
        if (!grown) return dErrNoMemory;
        for (int i = 0; i < count_; ++i)
            grown[i] = texts_[i];
        // Copied before the old entries go: entry may be one of them.
        grown[count_] = *entry;
        // The new count is saved first because destroy sets count_ to 0.
        const int count = count_ + 1;
        destroy();
        texts_ = grown;
        count_ = count;
        capacity_ = capacity;
    } else {
        texts_[count_++] = *entry;
    }
    valid_ = 1;
    return 0;
}

int dPNGsRGBChunk::reset() {
    intent_ = 4;
    valid_ = 0;
    return 0;
}

int dPNGsRGBChunk::set_value(int intent) {
    if (intent < 0 || intent > 3) return reset();
    intent_ = intent;
    valid_ = 1;
    return 0;
}
