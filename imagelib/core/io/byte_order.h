#pragma once
// Loads and stores of 16- and 32-bit numbers in either byte order on a cursor that walks a
// buffer with a count of the bytes remaining.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// With 4 bytes remaining: the value stored least significant byte first; the cursor moves
/// on by 4 and the count drops by 4. Otherwise 0xFFFFFFFF and nothing changes.
uint32_t dLoadLSBFirstInt32(const unsigned char** cursor, int* remaining);
uint32_t dLoadLSBFirstInt32(unsigned char** cursor, int* remaining);
/// As dLoadLSBFirstInt32 with the most significant byte first.
uint32_t dLoadMSBFirstInt32(const unsigned char** cursor, int* remaining);
uint32_t dLoadMSBFirstInt32(unsigned char** cursor, int* remaining);
/// The 2-byte forms; failure value 0xFFFF.
uint16_t dLoadLSBFirstInt16(const unsigned char** cursor, int* remaining);
uint16_t dLoadLSBFirstInt16(unsigned char** cursor, int* remaining);
uint16_t dLoadMSBFirstInt16(const unsigned char** cursor, int* remaining);
uint16_t dLoadMSBFirstInt16(unsigned char** cursor, int* remaining);

/// With room: stores value in that byte order, advances and answers 0; otherwise -1 and
/// nothing changes.
int dStoreLSBFirstInt32(uint32_t value, unsigned char** cursor, int* remaining);
int dStoreMSBFirstInt32(uint32_t value, unsigned char** cursor, int* remaining);
int dStoreLSBFirstInt16(uint16_t value, unsigned char** cursor, int* remaining);
int dStoreMSBFirstInt16(uint16_t value, unsigned char** cursor, int* remaining);

QUOR_API_END
