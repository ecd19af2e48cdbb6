/*
 * Reads and writes 2- and 4-byte numbers at a cursor that moves through a buffer. The exported
 * functions fix the width, byte order and failure value, and load and store do the work. Both
 * check the pointers and the remaining count before touching anything, then advance the cursor and
 * lower the count together.
 */
#include "core/io/byte_order.h"

namespace {

// Loads `bytes` bytes, the first being the least (lsb_first) or most significant.
uint32_t load(const unsigned char** cursor, int* remaining, int bytes, bool lsb_first,
              uint32_t failure) {
    // The failure value can also be genuine data, so a caller tells the two apart by whether the
    // count changed.
    if (!cursor || !*cursor || !remaining || *remaining < bytes) return failure;
    const unsigned char* p = *cursor;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Bytes are taken from most to least significant. For 34 12 with lsb_first, index 1 gives
        // 0x12 and index 0 then makes 0x1234.
        int at = lsb_first ? bytes - 1 - i : i;
        value = value << 8 | p[at];
    }
    *cursor += bytes;
    *remaining -= bytes;
    return value;
}

int store(uint32_t value, unsigned char** cursor, int* remaining, int bytes, bool lsb_first) {
    if (!cursor || !*cursor || !remaining || *remaining < bytes) return -1;
    unsigned char* p = *cursor;
    for (int i = 0; i < bytes; ++i) {
        // Here the least significant byte goes first: 0x1234 stored most significant first puts
        // 0x34 at index 1, then 0x12 at index 0.
        int at = lsb_first ? i : bytes - 1 - i;
        p[at] = static_cast<unsigned char>(value >> (8 * i));
    }
    *cursor += bytes;
    *remaining -= bytes;
    return 0;
}

// C++ does not convert unsigned char** to const unsigned char** implicitly. The cast lets load
// advance the caller's own cursor, and load never writes to the bytes.
const unsigned char** as_const(unsigned char** cursor) {
    return const_cast<const unsigned char**>(cursor);
}

} // namespace

uint32_t dLoadLSBFirstInt32(const unsigned char** c, int* r) {
    return load(c, r, 4, true, 0xFFFFFFFFu);
}
uint32_t dLoadLSBFirstInt32(unsigned char** c, int* r) {
    return dLoadLSBFirstInt32(as_const(c), r);
}
uint32_t dLoadMSBFirstInt32(const unsigned char** c, int* r) {
    return load(c, r, 4, false, 0xFFFFFFFFu);
}
uint32_t dLoadMSBFirstInt32(unsigned char** c, int* r) {
    return dLoadMSBFirstInt32(as_const(c), r);
}
uint16_t dLoadLSBFirstInt16(const unsigned char** c, int* r) {
    return uint16_t(load(c, r, 2, true, 0xFFFF));
}
uint16_t dLoadLSBFirstInt16(unsigned char** c, int* r) {
    return dLoadLSBFirstInt16(as_const(c), r);
}
uint16_t dLoadMSBFirstInt16(const unsigned char** c, int* r) {
    return uint16_t(load(c, r, 2, false, 0xFFFF));
}
uint16_t dLoadMSBFirstInt16(unsigned char** c, int* r) {
    return dLoadMSBFirstInt16(as_const(c), r);
}

int dStoreLSBFirstInt32(uint32_t v, unsigned char** c, int* r) {
    return store(v, c, r, 4, true);
}
int dStoreMSBFirstInt32(uint32_t v, unsigned char** c, int* r) {
    return store(v, c, r, 4, false);
}
int dStoreLSBFirstInt16(uint16_t v, unsigned char** c, int* r) {
    return store(v, c, r, 2, true);
}
int dStoreMSBFirstInt16(uint16_t v, unsigned char** c, int* r) {
    return store(v, c, r, 2, false);
}
