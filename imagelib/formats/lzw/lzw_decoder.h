#pragma once
// The incremental decoder of GIF-style LZW data: codes of up to 12 bits packed least
// significant bit first, a clear code and an end code above the literals, and a table of at
// most 4096 codes. The caller hands it one data sub-block at a time; it appends the
// decoded bytes to a growing buffer that the caller finally takes over.
//
// A code's string is written only when the following code arrives, and the new table entry
// is made at that moment as {output count, length of the previous string + 1}: its last
// byte is the first byte of the next string, which is always the next byte written. So
// every entry is a run of the output itself and no separate string store exists; entries
// hold offsets, so they stay valid when the buffer moves.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

QUOR_API_BEGIN

/// Largest minimum code size a decoder accepts: larger ones would need codes wider than 12
/// bits and more than 4096 table entries.
constexpr int dLzwMaxMinimumCodeSize = 11;
/// Largest first allocation of a decoder's output unless its caller bounds it: the capacity
/// a caller asks for comes from sizes in the file, so only this much is taken before the
/// data proves it needs more.
constexpr int dLzwInitialCapacityLimit = 1 << 22;

class dLzwDecoder {
  public:
    /// A decoder for data of the given minimum code size (0 to 11; any other makes every
    /// call fail as corrupt data) with a first output capacity (4088 is a usual guess when
    /// nothing better is known), of at most `capacity_limit` bytes: a caller that has bounded
    /// the capacity by the data itself takes it whole, and grows no block on the way.
    dLzwDecoder(int minimum_code_size, int capacity, int capacity_limit = dLzwInitialCapacityLimit);
    dLzwDecoder(const dLzwDecoder&) = delete;
    dLzwDecoder& operator=(const dLzwDecoder&) = delete;
    ~dLzwDecoder() { free_output(); }

    /// Gives one data sub-block. 1 for n = 0 (nothing done); 0 once decoding has ended
    /// (the bytes are ignored); otherwise decode's answer.
    int feed(const unsigned char* data, int n);
    /// Decodes what the bytes and the held bits give: 1 when the bytes are used up and
    /// more are wanted, 0 when the end code was read, -1 on bad data or when the output
    /// cannot grow. With n = 0 it flushes the held bits, the missing high bits being 0.
    int decode(const unsigned char* data, int n);
    /// Once, after the last sub-block: flushes the held bits and writes the string of the
    /// code still pending.
    void finish();

    /// The bytes written so far.
    int output_count() const { return output_count_; }
    /// The output buffer (null once taken or when none could be had).
    unsigned char* output() const { return output_; }
    /// Hands the output over: the caller frees it with free().
    unsigned char* take_output() {
        unsigned char* out = output_;
        output_ = nullptr;
        return out;
    }
    /// Releases the output unless the caller has taken it.
    void free_output();
    /// Whether the output could not be had or grown for want of memory (decode then
    /// answered -1, as for bad data).
    bool out_of_memory() const { return out_of_memory_; }

  private:
    struct Entry {
        uint32_t offset; ///< where a copy of the code's string begins in the output
        uint32_t length;
    };

    bool grow(int64_t needed, int64_t step);
    /// Room for length more bytes at the output count; false when the buffer cannot grow.
    bool make_room(uint32_t length);
    void write_string(uint16_t code, uint32_t length);

    Entry table_[4096];
    int32_t initial_width_;
    int32_t width_;
    int32_t bits_held_ = 0;
    uint32_t bit_buffer_ = 0;
    uint16_t clear_code_;
    uint16_t previous_code_;
    uint16_t next_code_;
    int32_t output_count_ = 0;
    int32_t output_capacity_ = 0;
    unsigned char* output_ = nullptr;
    bool out_of_memory_ = false;
    bool valid_;
};

QUOR_API_END

QUOR_API_END
