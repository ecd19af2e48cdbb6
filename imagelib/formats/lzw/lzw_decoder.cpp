#include "formats/lzw/lzw_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes allocated beyond the capacity, so that short strings are copied with one fixed
// 16-byte move whose tail lands in free space.
constexpr int slack = 16;

} // namespace

dLzwDecoder::dLzwDecoder(int minimum_code_size, int capacity, int capacity_limit)
    : valid_(minimum_code_size >= 0 && minimum_code_size <= dLzwMaxMinimumCodeSize) {
    int m = valid_ ? minimum_code_size : 0;
    initial_width_ = width_ = m + 1;
    clear_code_ = previous_code_ = uint16_t(1u << m);
    next_code_ = uint16_t(clear_code_ + 2);
    output_capacity_ = std::clamp(capacity, 0, std::max(capacity_limit, 0));
    if (output_capacity_ > 0) {
        output_ = static_cast<unsigned char*>(std::malloc(size_t(output_capacity_) + slack));
        if (!output_) {
            output_capacity_ = 0;
            out_of_memory_ = true;
        }
    }
}

void dLzwDecoder::free_output() {
    std::free(output_);
    output_ = nullptr;
}

bool dLzwDecoder::grow(int64_t needed, int64_t step) {
    int64_t capacity = int64_t(output_capacity_) + step;
    if (capacity < needed || capacity > INT_MAX - slack) return false;
    auto* grown = static_cast<unsigned char*>(std::realloc(output_, size_t(capacity) + slack));
    if (!grown) {
        out_of_memory_ = true;
        return false;
    }
    output_ = grown;
    output_capacity_ = int32_t(capacity);
    return true;
}

bool dLzwDecoder::make_room(uint32_t length) {
    const int64_t needed = int64_t(output_count_) + length;
    if (needed <= output_capacity_ && output_) return true;
    // Steps of at least 4096 bytes, and never less than half of what is there, so that a
    // first guess far too small still costs few reallocations.
    const int64_t step =
        std::max<int64_t>((int64_t(length) + 4096) & ~int64_t(4095), output_capacity_ / 2);
    return grow(needed, step);
}

// Writes the string of code at the output count; room for length bytes has been made. A
// table string is copied from the entry's run, which then moves to the fresh copy.
void dLzwDecoder::write_string(uint16_t code, uint32_t length) {
    unsigned char* out = output_ + output_count_;
    if (code < clear_code_) {
        *out = static_cast<unsigned char>(code);
    } else {
        Entry& entry = table_[code];
        const unsigned char* from = output_ + entry.offset;
        if (entry.offset + length > uint32_t(output_count_)) {
            // The code defined one step ago ends with the first byte of its own copy: its
            // run reaches exactly up to the copy.
            std::memcpy(out, from, length - 1);
            out[length - 1] = out[0];
        } else if (length <= slack) {
            // Loaded whole before it is stored, so an overlap past the string is harmless.
            unsigned char bytes[slack];
            std::memcpy(bytes, from, slack);
            std::memcpy(out, bytes, slack);
        } else {
            std::memcpy(out, from, length);
        }
        entry.offset = uint32_t(output_count_);
    }
    output_count_ += int32_t(length);
}

int dLzwDecoder::feed(const unsigned char* data, int n) {
    if (n == 0) return 1;
    if (previous_code_ == clear_code_ + 1) return 0;
    return decode(data, n);
}

int dLzwDecoder::decode(const unsigned char* data, int n) {
    if (!valid_ || n < 0) return -1;
    const uint16_t clear = clear_code_;
    const uint16_t end = uint16_t(clear + 1);
    if (previous_code_ == end) return 0;
    const bool flushing = n == 0;
    // The bit reader works on locals: the output stores could otherwise alias the members.
    uint32_t bits = bit_buffer_;
    int held = std::max(bits_held_, 0);
    int width = width_;
    uint32_t mask = (1u << width) - 1;
    int at = 0;
    int answer;
    for (;;) {
        if (flushing) {
            if (held <= 0) {
                held = 0;
                answer = 1;
                break;
            }
        } else {
            // A whole code may still be held when the bytes run out: it is taken at the
            // next call, so each call ends exactly where its bytes do.
            if (at >= n) {
                answer = 1;
                break;
            }
            while (held < width && at < n) {
                bits |= uint32_t(data[at++]) << held;
                held += 8;
            }
            if (held < width) {
                answer = 1;
                break;
            }
        }
        const uint16_t code = uint16_t(bits & mask);
        bits >>= width;
        held -= width;

        const uint16_t previous = previous_code_;
        if (previous == clear) {
            previous_code_ = code;
            if (code == end) {
                answer = 0;
                break;
            }
            continue;
        }
        if (previous >= next_code_) {
            answer = -1;
            break;
        }
        const uint32_t length = previous < clear ? 1 : table_[previous].length;
        if (next_code_ < 4096) {
            table_[next_code_] = {uint32_t(output_count_), length + 1};
            ++next_code_;
            if (next_code_ > mask && next_code_ < 4096) {
                ++width;
                mask = 2 * mask + 1;
            }
        }
        if (!make_room(length)) {
            answer = -1;
            break;
        }
        write_string(previous, length);
        previous_code_ = code;
        if (code == end) {
            answer = 0;
            break;
        }
        if (code == clear) {
            width = initial_width_;
            mask = (1u << width) - 1;
            next_code_ = uint16_t(clear + 2);
        }
    }
    bit_buffer_ = bits;
    bits_held_ = held;
    width_ = width;
    return answer;
}

void dLzwDecoder::finish() {
    if (!valid_) return;
    const uint16_t end = uint16_t(clear_code_ + 1);
    if (previous_code_ == end) return;
    if (decode(nullptr, 0) != 1) return;
    const uint16_t pending = previous_code_;
    if (pending == clear_code_ || pending >= next_code_) return;
    const uint32_t length = pending < clear_code_ ? 1 : table_[pending].length;
    if (int64_t(output_count_) + length > output_capacity_ &&
        !grow(int64_t(output_count_) + length, length))
        return;
    write_string(pending, length);
}
