#pragma once
// Builds BMP files byte by byte for the reader tests, so that each test shows the exact
// header fields it exercises.

#include <cstdint>
#include <string>
#include <vector>

struct BmpBytes {
    std::vector<unsigned char> bytes;

    BmpBytes& u8(unsigned v) {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    BmpBytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    BmpBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    BmpBytes& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    BmpBytes& raw(const std::vector<unsigned char>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    BmpBytes& zeros(size_t n) {
        bytes.resize(bytes.size() + n, 0);
        return *this;
    }
    size_t size() const { return bytes.size(); }
};

/// What a test BMP file declares.
struct BmpSpec {
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t clr_used = 0;
    uint32_t info_size = 40; ///< 12 .. 15 writes the OS/2 core header, 16 .. 39 the OS/2 2.x one
    std::vector<unsigned char> palette; ///< the stored palette or mask bytes
    std::vector<unsigned char> pixels;  ///< the stored rows or RLE stream
    int offset_delta = 0;               ///< added to the correct pixel offset
};

/// The BMP file s describes, pixel offset right after the palette (plus offset_delta).
inline std::vector<unsigned char> bmp_file(const BmpSpec& s, bool with_file_header = true) {
    BmpBytes info;
    info.u32(s.info_size);
    if (s.info_size < 16) {
        info.u16(uint16_t(s.width)).u16(uint16_t(s.height)).u16(1).u16(s.bits);
        info.zeros(s.info_size - 12);
    } else {
        // The Windows header's fields, as far as the size reaches (OS/2 2.x headers end early).
        info.u32(uint32_t(s.width)).u32(uint32_t(s.height)).u16(1).u16(s.bits);
        info.u32(s.compression).u32(uint32_t(s.pixels.size())).u32(2834).u32(2834);
        info.u32(s.clr_used).u32(0);
        if (s.info_size < 40)
            info.bytes.resize(s.info_size);
        else
            info.zeros(s.info_size - 40);
    }
    const uint32_t offset = uint32_t(14 + info.size() + s.palette.size() + s.offset_delta);
    BmpBytes file;
    if (with_file_header)
        file.text("BM").u32(uint32_t(offset + s.pixels.size())).u16(0).u16(0).u32(offset);
    file.raw(info.bytes).raw(s.palette);
    if (s.offset_delta > 0) file.zeros(size_t(s.offset_delta));
    file.raw(s.pixels);
    return file.bytes;
}

/// n palette entries of 4 bytes (blue, green, red, 0) with entry i = (i, 2i, 3i) as RGB.
inline std::vector<unsigned char> ramp_palette(int n, int entry_size = 4) {
    std::vector<unsigned char> p;
    for (int i = 0; i < n; ++i) {
        p.push_back(uint8_t(3 * i));
        p.push_back(uint8_t(2 * i));
        p.push_back(uint8_t(i));
        if (entry_size == 4) p.push_back(0);
    }
    return p;
}
