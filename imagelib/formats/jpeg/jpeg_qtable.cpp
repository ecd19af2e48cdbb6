/*
 * Measures how coarse a JPEG quantisation table is and turns that into a level, or turns a level
 * back into a table. The measure is the whole part of the base-2 logarithm of the weighted product
 * of the entries, placed among five such values taken from a standard table. Going back, set_level
 * searches for a scale, refilling the object's own entries on each try and measuring them with
 * level_of.
 */
#include "formats/jpeg/jpeg_qtable.h"

#include <cstring>

namespace {

// Low frequencies (the top-left 4 x 4 block) count double in the bare level.
constexpr int weight(int i) {
    return (i / 8 < 4 && i % 8 < 4) ? 2 : 1;
}

// Halves round up: 11 at scale 0.5 is 5.5 and becomes 6. A scale of 0 gives 1.
uint32_t scaled_entry(uint32_t value, float scale, bool limit) {
    uint32_t v = uint32_t(double(value) * double(scale) + 0.5);
    if (v < 1) v = 1;
    if (limit && v > 255) v = 255;
    return v;
}

int rounded_step(int b, int from, int to) {
    return int(25.0 * double(b - from) / double(to - from) + 0.5);
}

} // namespace

const uint32_t dYQTable::_std_qtable[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

const uint32_t dCQTable::_std_qtable[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The bare levels of the standard tables scaled by 0, 0.5, 1, 2 and 255 (the tests compute
// them again from the tables).
const int dYQTable::_min_bare_q_level = 0;
const int dYQTable::_hlf_bare_q_level = 336;
const int dYQTable::_std_bare_q_level = 415;
const int dYQTable::_dbl_bare_q_level = 495;
const int dYQTable::_max_bare_q_level = 639;
const int dCQTable::_min_bare_q_level = 0;
const int dCQTable::_hlf_bare_q_level = 407;
const int dCQTable::_std_bare_q_level = 486;
const int dCQTable::_dbl_bare_q_level = 566;
const int dCQTable::_max_bare_q_level = 639;

void dExQTable::reset_qtable() {
    std::memset(table_, 0, sizeof table_);
    valid_ = false;
}

bool dExQTable::set_qtable(const uint32_t table[64], bool limit) {
    for (int i = 0; i < 64; ++i) {
        // A zero entry would make the product in bare_q_level 0 and stop its count there.
        uint32_t v = table[i] == 0 ? 1 : table[i];
        table_[i] = limit && v > 255 ? 255 : v;
    }
    valid_ = true;
    return true;
}

bool dExQTable::set_qtable(const uint32_t table[64], float scale, bool limit) {
    for (int i = 0; i < 64; ++i)
        table_[i] = scaled_entry(table[i], scale, limit);
    return true;
}

int dExQTable::bare_q_level(const uint32_t table[64]) {
    double x = 1.0;
    int count = 0;
    for (int i = 0; i < 64; ++i) {
        for (int w = 0; w < weight(i); ++w)
            x *= double(table[i]);
        // Halving after each entry keeps x below 2, as a full product of large 32-bit entries
        // could pass the range of a double. A 16 in the top-left block multiplies x by 256 and so
        // adds 8. The weights sum to 80, so 255 everywhere gives floor(80 x 7.994) = 639.
        while (x >= 2.0) {
            ++count;
            x *= 0.5;
        }
    }
    return count;
}

int dExQTable::bare_q_level(const uint32_t table[64], float scale) {
    uint32_t scaled[64];
    for (int i = 0; i < 64; ++i)
        scaled[i] = scaled_entry(table[i], scale, true);
    return bare_q_level(scaled);
}

// Interpolates within the span that holds b; a b equal to an inner bound opens the next span.
// Luminance 375 gives 25 + round(25 x 39 / 79) = 37.
int dExQTable::level_of(const int bounds[5]) const {
    const int b = bare_q_level();
    if (b < bounds[1]) return rounded_step(b, bounds[0], bounds[1]);
    if (b < bounds[2]) return 25 + rounded_step(b, bounds[1], bounds[2]);
    if (b < bounds[3]) return 50 + rounded_step(b, bounds[2], bounds[3]);
    return 75 + rounded_step(b, bounds[3], bounds[4]);
}

void dExQTable::set_level(int level, const uint32_t standard[64], const int bounds[5]) {
    float lower = 1.9f, upper = 255.0f;
    if (level < 25)
        lower = 0.0f, upper = 0.5f;
    else if (level < 50)
        lower = 0.4f, upper = 1.0f;
    else if (level < 75)
        lower = 0.9f, upper = 2.0f;
    // A larger scale never lowers an entry, so the level never falls as the scale grows, which the
    // bisection needs.
    for (int tries = 0; tries < 10; ++tries) {
        const float scale = (upper + lower) * 0.5f;
        set_qtable(standard, scale, true);
        const int got = level_of(bounds);
        if (got == level) return;
        if (got < level)
            lower = scale;
        else
            upper = scale;
    }
    // Without an exact match, the entries come from the largest scale tried that measured below
    // level, or from the range's start if none did.
    set_qtable(standard, lower, true);
}

namespace {
const int y_bounds[5] = {dYQTable::_min_bare_q_level, dYQTable::_hlf_bare_q_level,
                         dYQTable::_std_bare_q_level, dYQTable::_dbl_bare_q_level,
                         dYQTable::_max_bare_q_level};
const int c_bounds[5] = {dCQTable::_min_bare_q_level, dCQTable::_hlf_bare_q_level,
                         dCQTable::_std_bare_q_level, dCQTable::_dbl_bare_q_level,
                         dCQTable::_max_bare_q_level};
} // namespace

dYQTable::dYQTable() {
    // This overload also marks the table valid; the scaling one that set_level uses does not.
    set_qtable(_std_qtable, false);
}
int dYQTable::get_q_level() const {
    return level_of(y_bounds);
}
bool dYQTable::set_q_level(int level, bool) {
    set_level(level, _std_qtable, y_bounds);
    return true;
}

dCQTable::dCQTable() {
    set_qtable(_std_qtable, false);
}
int dCQTable::get_q_level() const {
    return level_of(c_bounds);
}
bool dCQTable::set_q_level(int level, bool) {
    set_level(level, _std_qtable, c_bounds);
    return true;
}
