#pragma once
// JPEG quantisation tables described by a q level from 0 (all ones) through 50 (the
// standard tables of ITU-T T.81 Annex K) to 100 (all 255), so that a level can be read back
// from any table found in a file.

#include <cstdint>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// A 64-entry quantisation table in natural (row by row) order.
class dExQTable {
  public:
    dExQTable() { reset_qtable(); }

    /// Entries 0, not valid.
    void reset_qtable();
    /// Copies table: 0 becomes 1, and with limit an entry above 255 becomes 255. Marks the
    /// table valid.
    bool set_qtable(const uint32_t table[64], bool limit);
    /// Entry i = table[i] x scale rounded, at least 1 (at most 255 with limit). Leaves the
    /// valid flag as it was.
    bool set_qtable(const uint32_t table[64], float scale, bool limit);

    /// floor(sum of weight x log2 entry), the low frequencies counting double.
    int bare_q_level() const { return bare_q_level(table_); }
    static int bare_q_level(const uint32_t table[64]);
    /// The bare level of table scaled as set_qtable (table, scale, true) scales it.
    static int bare_q_level(const uint32_t table[64], float scale);

    const uint32_t* qtable() const { return table_; }
    bool valid() const { return valid_; }

  protected:
    /// The level 0..100 of the own entries against a standard table's five bare levels.
    int level_of(const int bounds[5]) const;
    /// The standard table scaled so that level_of answers level where it can.
    void set_level(int level, const uint32_t standard[64], const int bounds[5]);

  private:
    uint32_t table_[64];
    bool valid_ = false;
};

/// The luminance table: Annex K table K.1 by default.
class dYQTable : public dExQTable {
  public:
    dYQTable();
    int get_q_level() const;
    /// Entries are always limited to 1..255; limit has no effect.
    bool set_q_level(int level, bool limit = true);

    static const uint32_t _std_qtable[64];
    /// Bare levels of the standard table scaled by 0, 0.5, 1, 2 and 255.
    static const int _min_bare_q_level, _hlf_bare_q_level, _std_bare_q_level, _dbl_bare_q_level,
        _max_bare_q_level;
};

/// The chrominance table: Annex K table K.2 by default.
class dCQTable : public dExQTable {
  public:
    dCQTable();
    int get_q_level() const;
    bool set_q_level(int level, bool limit = true);

    static const uint32_t _std_qtable[64];
    static const int _min_bare_q_level, _hlf_bare_q_level, _std_bare_q_level, _dbl_bare_q_level,
        _max_bare_q_level;
};

QUOR_API_END
