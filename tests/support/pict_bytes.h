#pragma once
// Builds QuickDraw picture files opcode by opcode for the PICT tests, so that each test
// shows the bytes it feeds the reader. Numbers are big-endian.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct PictRgb {
    int r, g, b;
};

struct PictBytes {
    std::vector<unsigned char> b;

    PictBytes& u8(int v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    PictBytes& u16(int v) { return u8((v >> 8) & 0xFF).u8(v & 0xFF); }
    PictBytes& u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    PictBytes& raw(std::initializer_list<int> values) {
        for (int v : values)
            u8(v);
        return *this;
    }
    PictBytes& rect(int top, int left, int bottom, int right) {
        return u16(top).u16(left).u16(bottom).u16(right);
    }

    /// The 512-byte header, the size word and the frame, then the version 1 mark.
    PictBytes& start_v1(int width, int height) {
        b.assign(512, 0);
        return u16(0).rect(0, 0, height, width).raw({0x11, 0x01});
    }
    /// As start_v1 with the version 2 mark and the 24-byte header opcode.
    PictBytes& start_v2(int width, int height) {
        b.assign(512, 0);
        u16(0).rect(0, 0, height, width).raw({0x00, 0x11, 0x02, 0xFF}).u16(0x0C00);
        for (int i = 0; i < 24; ++i)
            u8(0);
        return *this;
    }
    /// A version 2 opcode word, aligned to an even count after the header as readers do.
    PictBytes& op(int opcode) {
        if (b.size() & 1) u8(0);
        return u16(opcode);
    }
    PictBytes& end_v2() { return op(0x00FF); }

    /// rowBytes (with the pixel map flag) and the pixel map record of a w x h map.
    PictBytes& pixmap(int row_bytes, int width, int height, int pack_type, int pixel_size,
                      int components, int component_size) {
        u16(row_bytes | 0x8000).rect(0, 0, height, width);
        u16(0).u16(pack_type).u32(0).u32(0x00480000).u32(0x00480000);
        u16(pixel_size == 16 || pixel_size == 32 ? 16 : 0).u16(pixel_size).u16(components);
        return u16(component_size).u32(0).u32(0).u32(0);
    }
    /// A colour table whose entries go to their positions.
    PictBytes& table(const std::vector<PictRgb>& colours) {
        u32(0).u16(0x8000).u16(int(colours.size()) - 1);
        for (size_t i = 0; i < colours.size(); ++i)
            u16(int(i)).u16(colours[i].r).u16(colours[i].g).u16(colours[i].b);
        return *this;
    }
    /// Source and destination rectangles and the transfer mode.
    PictBytes& placement(std::initializer_list<int> source, std::initializer_list<int> dest) {
        for (int v : source)
            u16(v);
        for (int v : dest)
            u16(v);
        return u16(0);
    }
    /// One packed row of 8-bit data as literal runs (row bytes of 250 or less).
    PictBytes& packed_row(const std::vector<int>& bytes) {
        std::vector<unsigned char> coded;
        for (size_t at = 0; at < bytes.size(); at += 128) {
            const size_t n = std::min<size_t>(128, bytes.size() - at);
            coded.push_back(uint8_t(n - 1));
            for (size_t i = 0; i < n; ++i)
                coded.push_back(uint8_t(bytes[at + i]));
        }
        u8(int(coded.size()));
        b.insert(b.end(), coded.begin(), coded.end());
        return *this;
    }
};
