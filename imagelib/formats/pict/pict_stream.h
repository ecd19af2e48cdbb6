#pragma once
// The big-endian reader under the picture decoder: it counts every byte it hands out (the
// opcode loop aligns on that count) and remembers when the data ran out, so that every
// later read fails too and the opcode loop can stop.

#include <cstdint>

#include "core/io/input_data.h"

/// A QuickDraw rectangle as stored: top, left, bottom, right.
struct dPictRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    /// The overlap with other (larger top and left, smaller bottom and right).
    dPictRect intersect(const dPictRect& other) const;
};

class dPictStream {
  public:
    explicit dPictStream(InputData* in) : in_(in) {}

    /// Each reads a value and answers false, from then on for good, when the data ended.
    bool bytes(void* out, int n);
    bool u8(int& value);
    bool u16(int& value);
    bool s16(int& value);
    bool u32(uint32_t& value);
    bool rect(dPictRect& r);
    /// Reads and drops n bytes; a length beyond the data ends at the data's end.
    bool skip(uint32_t n);

    /// The bytes the data still holds, or -1 when the source cannot tell.
    long left() const;

    long count() const { return count_; }
    bool ended() const { return ended_; }

  private:
    InputData* in_;
    long count_ = 0;
    bool ended_ = false;
};
