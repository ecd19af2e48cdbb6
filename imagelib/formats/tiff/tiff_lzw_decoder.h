#pragma once
// The decoder of one TIFF LZW strip (Compression 5): codes of 9 to 12 bits packed most
// significant bit first, Clear 256 and End of Information 257, the code width growing one
// code early. It decodes only what libtiff decodes without complaint and gives the same
// bytes; for anything else it answers false and the caller has libtiff decode the strip,
// so that libtiff's messages and results stay what they were. Old-style codes packed least
// significant bit first never start with Clear, so they are always left to libtiff.
//
// Every table entry is a run of the output itself, {offset, length}: a new entry is the
// previous code's string and the first byte of the next, which the output holds right
// where the previous string ends. Strings are copied from the output with whole 16-byte
// moves while they fit before the end of the buffer.

#include <cstddef>
#include <cstdint>

class OTiffLzwDecoder {
  public:
    /// Decodes data into exactly count bytes of out. True when the codes start with Clear,
    /// fill out before any End of Information, and every code is one libtiff takes: a code
    /// at most one above the table, Clear followed by a byte's code, no entry past 4095.
    /// Codes after out is full are never read, as libtiff reads none. False otherwise,
    /// with out holding anything. No byte outside data and out[0..count) is touched.
    bool decode(const uint8_t* data, size_t size, uint8_t* out, size_t count);

  private:
    struct Entry {
        uint32_t offset;
        uint32_t length;
    };

    Entry table_[4096];
};

/// Undoes the horizontal predictor of 8-bit samples over count bytes of rows of row_size
/// bytes (count a multiple of it), each sample adding the one stride bytes before it in the
/// same row (modulo 256).
void tiff_horizontal_accumulate8(uint8_t* data, size_t count, size_t row_size, int stride);
