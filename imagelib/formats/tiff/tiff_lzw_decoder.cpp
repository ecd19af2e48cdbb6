#include "formats/tiff/tiff_lzw_decoder.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFree = 258;
constexpr uint32_t kTableSize = 4096;
constexpr int kMaxWidth = 12;

// The codes of one strip, read most significant bit first from a bit position. Each code
// is taken from the eight bytes at its first byte, so no bits are held between codes.
struct CodeReader {
    const uint8_t* data;
    size_t size;
    uint64_t total_bits;
    uint64_t bit = 0;

    // The next code of width bits; false when the bytes end before it does.
    bool next(int width, uint32_t* code) {
        const uint64_t end = bit + uint64_t(width);
        if (end > total_bits) return false;
        const size_t at = size_t(bit >> 3);
        uint64_t word = 0;
        if (size - at >= 8) {
            std::memcpy(&word, data + at, 8);
            word = __builtin_bswap64(word);
        } else {
            for (size_t i = at; i < size; ++i)
                word |= uint64_t(data[i]) << (56 - 8 * (i - at));
        }
        *code = uint32_t((word << (bit & 7)) >> (64 - width));
        bit = end;
        return true;
    }
};

// Copies a string of length bytes from earlier output at from to out[at]. A string of the
// code being defined ends with its own first byte, which the copy's end reaches (kwkwk).
// Returns the bytes written: fewer than length when the buffer ends first, as libtiff
// writes the beginning of a string that does not fit.
size_t copy_string(uint8_t* out, size_t at, size_t count, uint32_t from, uint32_t length,
                   bool kwkwk) {
    if (length <= 16 && count - at >= 16) {
        // Loaded whole before it is stored: the bytes past the string are written again
        // by the strings after it.
        uint8_t bytes[16];
        std::memcpy(bytes, out + from, 16);
        std::memcpy(out + at, bytes, 16);
    } else {
        const size_t fits = count - at < length ? count - at : length;
        // A kwkwk string's source ends one byte into the copy: only its last byte overlaps.
        std::memcpy(out + at, out + from, kwkwk && fits == length ? fits - 1 : fits);
        if (fits < length) return fits;
    }
    if (kwkwk) out[at + length - 1] = out[from];
    return length;
}

} // namespace

bool OTiffLzwDecoder::decode(const uint8_t* data, size_t size, uint8_t* out, size_t count) {
    if (count == 0 || count > UINT32_MAX || size > (SIZE_MAX >> 3)) return false;
    CodeReader codes{data, size, uint64_t(size) * 8};
    uint32_t next = 0; // no table before the first Clear
    int width = 9;
    size_t at = 0;
    uint32_t previous_at = 0, previous_length = 0;
    uint32_t code;
    for (;;) {
        if (!codes.next(width, &code)) return false;
        if (code == kClearCode) {
            do {
                if (!codes.next(9, &code)) return false;
            } while (code == kClearCode);
            if (code >= kEndCode) return false;
            next = kFirstFree;
            width = 9;
            out[at] = uint8_t(code);
            previous_at = uint32_t(at);
            previous_length = 1;
            if (++at == count) return true;
            continue;
        }
        // End of Information before the buffer is full, a code before any Clear, a table
        // that would grow past 4096 entries (libtiff goes on where no writer does) or a code
        // not yet in the table: libtiff's to decode or to refuse.
        if (code == kEndCode || next == 0 || next == kTableSize || code > next) return false;
        table_[next] = {previous_at, previous_length + 1};
        size_t written;
        if (code < kClearCode) {
            out[at] = uint8_t(code);
            written = 1;
        } else {
            const Entry e = table_[code];
            written = copy_string(out, at, count, e.offset, e.length, code == next);
        }
        previous_at = uint32_t(at);
        previous_length = uint32_t(written);
        at += written;
        if (at == count) return true;
        if (++next == (1u << width) - 1 && width < kMaxWidth) ++width;
    }
}

namespace {

// One row of Samples-byte pixels, each sample's running sum carried in a register.
template <int Samples> void accumulate_row(uint8_t* row, size_t size, size_t from) {
    uint8_t sum[Samples];
    for (int s = 0; s < Samples; ++s)
        sum[s] = row[from - Samples + s];
    for (size_t i = from; i + Samples <= size; i += Samples)
        for (int s = 0; s < Samples; ++s)
            row[i + s] = sum[s] = uint8_t(sum[s] + row[i + s]);
}

#ifdef __SSE2__

// The running sums of a row of 3- or 4-byte pixels, 5 or 4 pixels (15 or 16 bytes) a step.
// Each step's sums within its pixels take three or two shifted adds of its own bytes; the
// sum carried from the step before is one add of the last pixel's sums, spread over all
// positions. The next step's bytes are loaded before this step's 16 bytes are stored,
// since with 3-byte pixels the store reaches one byte into them. Returns where the scalar
// rest of the row begins.
template <int Samples> size_t accumulate_row_sse2(uint8_t* row, size_t size) {
    constexpr size_t step = Samples == 3 ? 15 : 16;
    size_t i = Samples;
    if (size < i + 32) return i;
    // The first pixel's samples spread over every pixel position.
    const auto spread = [](__m128i last) {
        if (Samples == 4) return _mm_shuffle_epi32(last, 0xFF);
        __m128i t = _mm_and_si128(_mm_srli_si128(last, 12), _mm_cvtsi32_si128(0xFFFFFF));
        t = _mm_or_si128(t, _mm_slli_si128(t, 3));
        t = _mm_or_si128(t, _mm_slli_si128(t, 6));
        return _mm_or_si128(t, _mm_slli_si128(t, 12));
    };
    uint32_t first = 0;
    std::memcpy(&first, row, Samples);
    __m128i carry = spread(_mm_slli_si128(_mm_cvtsi32_si128(int(first)), 12));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    while (i + step + 16 <= size) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + step));
        v = _mm_add_epi8(v, _mm_slli_si128(v, Samples));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 2 * Samples));
        if (Samples == 3) v = _mm_add_epi8(v, _mm_slli_si128(v, 12));
        const __m128i sums = _mm_add_epi8(v, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sums);
        carry = _mm_add_epi8(carry, spread(v));
        v = next;
        i += step;
    }
    // Puts back the byte the last 15-byte step's store reached into.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), v);
    return i;
}

#endif

template <int Samples> void accumulate_pixels(uint8_t* row, size_t size) {
#ifdef __SSE2__
    accumulate_row<Samples>(row, size, accumulate_row_sse2<Samples>(row, size));
#else
    accumulate_row<Samples>(row, size, Samples);
#endif
}

} // namespace

void tiff_horizontal_accumulate8(uint8_t* data, size_t count, size_t row_size, int stride) {
    for (size_t r = 0; r + row_size <= count; r += row_size) {
        uint8_t* row = data + r;
        if (stride == 3) {
            accumulate_pixels<3>(row, row_size);
        } else if (stride == 4) {
            accumulate_pixels<4>(row, row_size);
        } else {
            for (size_t i = size_t(stride); i < row_size; ++i)
                row[i] = uint8_t(row[i] + row[i - size_t(stride)]);
        }
    }
}
