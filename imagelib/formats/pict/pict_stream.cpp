/*
 * Reads big-endian values from an InputData for the picture decoder. Every typed read and skip
 * goes through bytes, which alone advances the count and sets the end flag, so one short read
 * makes all later ones fail.
 */
#include "formats/pict/pict_stream.h"

#include <algorithm>

#include "core/io/bytes_left.h"

dPictRect dPictRect::intersect(const dPictRect& other) const {
    // Rectangles that lie apart give a negative width or height.
    return {std::max(top, other.top), std::max(left, other.left), std::min(bottom, other.bottom),
            std::min(right, other.right)};
}

bool dPictStream::bytes(void* out, int n) {
    if (ended_) return false;
    if (n <= 0) return true;
    const int got = in_->read(out, n);
    // A short read still counts the bytes it got, though the caller sees failure.
    if (got > 0) count_ += got;
    if (got != n) ended_ = true;
    return !ended_;
}

long dPictStream::left() const {
    return ended_ ? 0 : dBytesLeft(in_);
}

bool dPictStream::u8(int& value) {
    unsigned char b = 0;
    if (!bytes(&b, 1)) return false;
    value = b;
    return true;
}

bool dPictStream::u16(int& value) {
    unsigned char b[2] = {};
    if (!bytes(b, 2)) return false;
    value = (b[0] << 8) | b[1];
    return true;
}

bool dPictStream::s16(int& value) {
    if (!u16(value)) return false;
    // 0xFFFE becomes -2 by way of the 16-bit types.
    value = int16_t(uint16_t(value));
    return true;
}

bool dPictStream::u32(uint32_t& value) {
    unsigned char b[4] = {};
    if (!bytes(b, 4)) return false;
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return true;
}

bool dPictStream::rect(dPictRect& r) {
    return s16(r.top) && s16(r.left) && s16(r.bottom) && s16(r.right);
}

bool dPictStream::skip(uint32_t n) {
    unsigned char sink[4096];
    while (n > 0) {
        const int step = int(std::min<uint32_t>(n, sizeof sink));
        if (!bytes(sink, step)) return false;
        n -= uint32_t(step);
    }
    return !ended_;
}
