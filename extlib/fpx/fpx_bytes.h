#pragma once
// Little-endian values in and out of the toolkit's streams. A reader that runs past its
// data stays failed, so a stream can be parsed first and checked once.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fpx {

using Bytes = std::vector<uint8_t>;

struct ByteWriter {
    Bytes out;
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    }
    void u64(uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); }
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void block(const uint8_t* data, size_t n) { out.insert(out.end(), data, data + n); }
};

struct ByteReader {
    const Bytes& in;
    size_t at = 0;
    bool failed = false;

    explicit ByteReader(const Bytes& data) : in(data) {}
    bool take(size_t n) {
        if (failed || in.size() - at < n) return !(failed = true);
        at += n;
        return true;
    }
    uint32_t u32() {
        if (!take(4)) return 0;
        const uint8_t* p = in.data() + at - 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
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
    const uint8_t* block(size_t n) { return take(n) ? in.data() + at - n : nullptr; }
};

} // namespace fpx
