#pragma once
// Builds GIF streams block by block for the GIF tests, so that each test shows the bytes it
// feeds the reader.

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/lzw/lzw_encoder.h"

using Bytes = std::vector<unsigned char>;

struct GifBytes {
    Bytes b;

    GifBytes& raw(std::initializer_list<int> values) {
        for (int v : values)
            b.push_back(uint8_t(v));
        return *this;
    }
    GifBytes& le16(int v) { return raw({v & 0xFF, (v >> 8) & 0xFF}); }

    /// "GIF89a" (or the given version) and a screen with a global table of 2^bits grey
    /// entries (none for bits 0).
    GifBytes& start(int width, int height, int table_bits = 2, const char* version = "89a",
                    int background = 0) {
        raw({'G', 'I', 'F', version[0], version[1], version[2]});
        le16(width).le16(height);
        raw({table_bits ? 0x80 | (table_bits - 1) : 0, background, 0});
        return table(table_bits);
    }
    GifBytes& table(int bits) {
        for (int i = 0; bits && i < (1 << bits); ++i)
            raw({i * 10, i * 10 + 1, i * 10 + 2});
        return *this;
    }
    GifBytes& control(int disposal, bool transparent, int delay, int index) {
        raw({0x21, 0xF9, 4, (disposal << 2) | (transparent ? 1 : 0)});
        le16(delay);
        return raw({index, 0});
    }
    GifBytes& comment(const std::string& text) {
        raw({0x21, 0xFE});
        return sub_blocks(text);
    }
    GifBytes& sub_blocks(const std::string& text) {
        for (size_t at = 0; at < text.size(); at += 255) {
            size_t n = std::min<size_t>(255, text.size() - at);
            b.push_back(uint8_t(n));
            b.insert(b.end(), text.begin() + long(at), text.begin() + long(at + n));
        }
        return raw({0});
    }
    GifBytes& netscape(int loops, const char* id = "NETSCAPE") {
        raw({0x21, 0xFF, 11});
        b.insert(b.end(), id, id + 8);
        raw({'2', '.', '0', 3, 1});
        le16(loops);
        return raw({0});
    }
    /// An image descriptor; packed holds the local table, interlace and sort bits.
    GifBytes& descriptor(int left, int top, int width, int height, int packed = 0) {
        raw({0x2C});
        le16(left).le16(top).le16(width).le16(height);
        return raw({packed});
    }
    /// The minimum code size byte and the LZW sub-blocks of width x height indices.
    GifBytes& data(const Bytes& indices, int width, int height, int code_size = 2) {
        int length = 0;
        unsigned char* coded = dLzwEncode(code_size, indices.data(), width, height, width, &length,
                                          nullptr, nullptr, nullptr);
        b.push_back(uint8_t(code_size));
        b.insert(b.end(), coded, coded + length);
        std::free(coded);
        return *this;
    }
    /// LZW data (minimum code size 2) that expands as far as LZW can: each code names the
    /// entry it defines, so strings of zeros grow by one up to the full table, whose last
    /// string (4091 bytes) is then repeated `repeats` times at 12 bits a code.
    GifBytes& expanding_data(int repeats) {
        Bytes packed;
        uint32_t bits = 0;
        int held = 0;
        auto put_code = [&](int code, int width) {
            bits |= uint32_t(code) << held;
            for (held += width; held >= 8; held -= 8, bits >>= 8)
                packed.push_back(uint8_t(bits));
        };
        int width = 3, next = 6;
        put_code(4, width);
        put_code(0, width);
        while (next < 4096) {
            put_code(next, width);
            if (++next > (1 << width) - 1 && next < 4096) ++width;
        }
        for (int i = 0; i < repeats; ++i)
            put_code(4095, 12);
        put_code(5, 12);
        if (held > 0) packed.push_back(uint8_t(bits));
        b.push_back(2);
        for (size_t at = 0; at < packed.size(); at += 255) {
            const size_t n = std::min<size_t>(255, packed.size() - at);
            b.push_back(uint8_t(n));
            b.insert(b.end(), packed.begin() + long(at), packed.begin() + long(at + n));
        }
        return raw({0});
    }
    GifBytes& image(int width, int height, const Bytes& indices, int left = 0, int top = 0) {
        return descriptor(left, top, width, height).data(indices, width, height);
    }
    GifBytes& end() { return raw({0x3B}); }
};

/// width x height indices counting up modulo m.
inline Bytes ramp(int width, int height, int m) {
    Bytes v(size_t(width) * size_t(height));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(i % size_t(m));
    return v;
}

/// A GIF of `frames` image pages of width x height on a screen of that size, each of one
/// colour: the picture data is encoded once and repeated, so that a file of many large
/// frames is cheap to make.
inline Bytes many_frames_gif(int frames, int width, int height) {
    GifBytes frame;
    frame.image(width, height, Bytes(size_t(width) * size_t(height), 1));
    GifBytes g;
    g.start(width, height, 2);
    for (int i = 0; i < frames; ++i)
        g.b.insert(g.b.end(), frame.b.begin(), frame.b.end());
    return g.end().b;
}
