#pragma once
// Little-endian values in and out of the toolkit's streams. A reader that runs past its
// data stays failed, so a stream can be parsed first and checked once.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fpx {

using Bytes = std::vector<uint8_t>;

/// Bytes that live in a buffer held elsewhere.
struct Span {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct ByteWriter {
    Bytes out;
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)), u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
    void u64(uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); }
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void block(const uint8_t* data, size_t n) {
        if (n) out.insert(out.end(), data, data + n);
    }
    /// Zero bytes up to the next multiple of 4.
    void pad4() {
        while (out.size() % 4)
            out.push_back(0);
    }
    void put_u32_at(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
};

struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool failed = false;

    ByteReader(const uint8_t* bytes, size_t n) : data(bytes), size(n) {}
    explicit ByteReader(const Bytes& bytes) : data(bytes.data()), size(bytes.size()) {}
    bool take(size_t n) {
        if (failed || size - at < n) return !(failed = true);
        at += n;
        return true;
    }
    /// Moves to an absolute place; fails beyond the end.
    bool seek(size_t place) {
        if (failed || place > size) return !(failed = true);
        at = place;
        return true;
    }
    uint16_t u16() {
        if (!take(2)) return 0;
        return uint16_t(data[at - 2] | data[at - 1] << 8);
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | uint32_t(u16()) << 16;
    }
    uint64_t u64() {
        const uint64_t low = u32();
        return low | uint64_t(u32()) << 32;
    }
    float f32() {
        const uint32_t bits = u32();
        float v = 0;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    /// n bytes, or null when the data ends first.
    const uint8_t* block(size_t n) { return take(n) ? data + at - n : nullptr; }
};

} // namespace fpx
