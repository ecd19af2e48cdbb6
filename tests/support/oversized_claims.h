#pragma once
// Small files whose headers claim far more picture than their bytes can fill: a layered
// file of 250 bytes claiming 20000 x 20000, a TIFF of 5000 x 100000 in one-row strips of a
// byte each, a TIFF of 20000 x 20000 in one LZW strip of 4 bytes or of 300 KB of padding,
// a JPEG and a PNG of 20000 x 20000 with 300 KB of picture data, and TIFFs whose strips
// each hold too little for their own rows though the file's size would allow the page:
// deflate strips sharing 12 bytes, CCITT strips of 4 bytes, JPEG strips of markers alone;
// and a progressive JPEG whose scans ask to decode its picture far more often than any
// picture needs. Each is damaged, and must be told so whatever memory is free, before
// anything is allocated for its picture.

#include <cstdint>
#include <string>
#include <vector>

#include "support/bmp_bytes.h"
#include "support/jpeg_scans.h"
#include "support/png_fixtures.h"

namespace oversized {

using Bytes = std::vector<unsigned char>;

/// One directory entry: a value held in the entry, or a block of values after the
/// directory (`block` not empty).
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
    Bytes block = {};
};

constexpr uint16_t kShort = 3, kLong = 4;

/// A little-endian TIFF: the header, `after_header` (the layered file's signature), one
/// directory of the entries (sorted by tag), their blocks, then `tail`; the offset entries
/// of tag 273 and 39043 that hold 0 are pointed at the tail's start and at `private_at`
/// bytes into it. Padded with zeros to `size`.
inline Bytes tiff(std::vector<Entry> entries, const Bytes& after_header, const Bytes& tail,
                  uint32_t private_at, size_t size) {
    BmpBytes t; // the same little-endian builder
    const uint32_t directory = 8 + uint32_t(after_header.size());
    t.text("II").u16(42).u32(directory).raw(after_header);
    uint32_t blocks_at = directory + 2 + uint32_t(entries.size()) * 12 + 4;
    uint32_t tail_at = blocks_at;
    for (const Entry& e : entries)
        tail_at += uint32_t(e.block.size() + e.block.size() % 2);
    t.u16(uint16_t(entries.size()));
    for (const Entry& e : entries) {
        t.u16(e.tag).u16(e.type).u32(e.count);
        if (!e.block.empty()) {
            t.u32(blocks_at);
            blocks_at += uint32_t(e.block.size() + e.block.size() % 2);
        } else if (e.tag == 273 && e.value == 0) {
            t.u32(tail_at);
        } else if (e.tag == 39043) {
            t.u32(tail_at + private_at);
        } else if (e.type == kShort) {
            t.u16(e.value).u16(0);
        } else {
            t.u32(e.value);
        }
    }
    t.u32(0);
    for (const Entry& e : entries)
        t.raw(e.block).zeros(e.block.size() % 2);
    t.raw(tail);
    if (t.size() < size) t.zeros(size - t.size());
    return t.bytes;
}

/// The entries of an RGB page of 8-bit samples.
inline std::vector<Entry> rgb_page(uint32_t width, uint32_t height, uint16_t compression) {
    BmpBytes bits;
    bits.u16(8).u16(8).u16(8);
    return {{256, kLong, 1, width},        {257, kLong, 1, height}, {258, kShort, 3, 0, bits.bytes},
            {259, kShort, 1, compression}, {262, kShort, 1, 2},     {277, kShort, 1, 3}};
}

/// A layered file's page of 250 bytes claiming 20000 x 20000 RGB: its private directory
/// signed and of the plain kind, its one strip a few bytes.
inline Bytes layered_claim() {
    std::vector<Entry> e = rgb_page(20000, 20000, 1);
    e.push_back({273, kLong, 1, 0});
    e.push_back({278, kLong, 1, 20000});
    e.push_back({279, kLong, 1, 100});
    e.push_back({39043, kLong, 1, 0});
    BmpBytes sub; // two entries: the signature "WOX", and kind 6 (a plain page)
    sub.u16(2).u16(0).u16(1).u32(4).text("WOX").u8(0);
    sub.u16(1).u16(kShort).u32(1).u16(6).u16(0).u32(0);
    return tiff(e, {'W', 'O', 'X', 0}, sub.bytes, 0, 250);
}

/// 5000 x 100000 RGB in one-row strips that each claim 1 byte: 800 KB of strip tables.
inline Bytes one_byte_rows() {
    constexpr uint32_t rows = 100000;
    BmpBytes offsets, counts;
    for (uint32_t i = 0; i < rows; ++i) {
        offsets.u32(8);
        counts.u32(1);
    }
    std::vector<Entry> e = rgb_page(5000, rows, 1);
    e.push_back({273, kLong, rows, 0, offsets.bytes});
    e.push_back({278, kLong, 1, 1});
    e.push_back({279, kLong, rows, 0, counts.bytes});
    return tiff(e, {}, {}, 0, 0);
}

/// 20000 x 20000 RGB in one LZW strip holding 4 bytes of LZW data (a clear code, a pixel
/// and the end code), the strip's byte count `count`, the file padded to 300 KB.
inline Bytes lzw_strip(uint32_t count) {
    std::vector<Entry> e = rgb_page(20000, 20000, 5);
    e.push_back({273, kLong, 1, 0});
    e.push_back({278, kLong, 1, 20000});
    e.push_back({279, kLong, 1, count});
    return tiff(e, {}, {0x80, 0x00, 0x20, 0x20}, 0, 300 << 10);
}

/// A baseline JPEG whose frame claims 20000 x 20000, its scan 300 KB of coded bytes: a
/// 16 x 16 picture of the library's writer with its frame's size and its scan replaced.
inline Bytes jpeg_claim() {
    Bytes file = jpeg_scans::flat_file(16, false);
    // The marker segments after the start of image: the frame's holds its height, then its
    // width; the scan's header is followed by its data, which is replaced.
    Bytes claim;
    for (size_t at = 2; at + 4 <= file.size();) {
        const int marker = file[at + 1];
        const size_t length = size_t(file[at + 2] << 8 | file[at + 3]);
        if (marker == 0xC0) {
            file[at + 5] = file[at + 7] = 20000 >> 8;
            file[at + 6] = file[at + 8] = 20000 & 0xFF;
        }
        if (marker == 0xDA) {
            claim.assign(file.begin(), file.begin() + long(at + 2 + length));
            claim.insert(claim.end(), 300 << 10, 0x55);
            claim.insert(claim.end(), {0xFF, 0xD9});
            break;
        }
        at += 2 + length;
    }
    return claim;
}

/// A PNG claiming 20000 x 20000 RGB whose image data is 300 KB.
inline Bytes png_claim() {
    return png_fixture::file({png_fixture::ihdr(20000, 20000, 8, 2),
                              png_fixture::chunk("IDAT", Bytes(300 << 10, 0x55)),
                              png_fixture::chunk("IEND")});
}

/// The entries of a page of one sample a pixel of `bits` bits.
inline std::vector<Entry> grey_page(uint32_t width, uint32_t height, uint16_t compression,
                                    uint16_t bits = 8) {
    return {{256, kLong, 1, width},        {257, kLong, 1, height}, {258, kShort, 1, bits},
            {259, kShort, 1, compression}, {262, kShort, 1, 1},     {277, kShort, 1, 1}};
}

/// A grey page in `rows_per_strip`-row strips that all point at the same `data` (800 KB of
/// strip tables for 100,000 strips): each strip claims data.size() bytes.
inline Bytes shared_strips(uint32_t width, uint32_t height, uint32_t rows_per_strip,
                           uint16_t compression, uint16_t bits, const Bytes& data, size_t size) {
    const uint32_t strips = (height + rows_per_strip - 1) / rows_per_strip;
    BmpBytes offsets, counts;
    // The data follows the header and the directory's entries and blocks.
    const uint32_t data_at = 8 + 2 + 9 * 12 + 4 + 8 * strips;
    for (uint32_t i = 0; i < strips; ++i) {
        offsets.u32(strips == 1 ? 0 : data_at);
        counts.u32(uint32_t(data.size()));
    }
    std::vector<Entry> e = grey_page(width, height, compression, bits);
    e.push_back({273, kLong, strips, 0, strips == 1 ? Bytes{} : offsets.bytes});
    e.push_back({278, kLong, 1, rows_per_strip});
    e.push_back({279, kLong, strips, strips == 1 ? uint32_t(data.size()) : 0,
                 strips == 1 ? Bytes{} : counts.bytes});
    return tiff(e, {}, data, 0, size);
}

/// 5000 x 100000 grey in 100,000 one-row deflate strips that all point at the same 12 bytes
/// of a zlib stream: 800 KB of strip tables, whose 1.2 MB of strips would expand to the
/// page's 500 MB at deflate's largest ratio, but 12 bytes give no row of 5000.
inline Bytes shared_deflate_rows() {
    return shared_strips(5000, 100000, 1, 8, 8, {120, 218, 237, 193, 49, 1, 0, 0, 0, 194, 160, 245},
                         0);
}

/// 10000 x 10000 bilevel in one strip of CCITT data (RLE 2, G3 3 or G4 4) of 4 bytes, the
/// file padded to 3.2 KB: within what the file's size allows (4096 times), but 4 bytes hold
/// no more than 32 rows of G3 or G4, 4 of RLE.
inline Bytes ccitt_strip(uint16_t compression) {
    return shared_strips(10000, 10000, 10000, compression, 1, {0x00, 0x01, 0x00, 0x01}, 3200);
}

/// 6000 x 8000 grey JPEG in 8-row strips that all point at the same `stream`, the file
/// padded to 30 KB.
inline Bytes jpeg_strips(const Bytes& stream) {
    return shared_strips(6000, 8000, 8, 7, 8, stream, 30 << 10);
}

/// A JPEG stream of markers alone: the start of image, a frame of one component 6000 x 8,
/// a scan of it, and the end of image; no coded block.
inline Bytes jpeg_markers_only() {
    return {0xFF, 0xD8,                                                        // SOI
            0xFF, 0xC0, 0, 11, 8, 0, 8, 6000 >> 8, 6000 & 0xFF, 1, 1, 0x11, 0, // SOF0
            0xFF, 0xDA, 0, 8,  1, 1, 0, 0,         63,          0,             // SOS
            0xFF, 0xD9};                                                       // EOI
}

/// A flat 4096 x 4096 progressive JPEG of the library's writer (libjpeg's ten-scan script)
/// with its last scan, a refinement of every luminance block, repeated 100 times: about
/// 70 KB that would decode the picture's blocks more than 70 times over.
inline Bytes jpeg_many_scans() {
    return jpeg_scans::repeat_last(jpeg_scans::flat_file(4096, true), 100);
}

struct Case {
    std::string name; ///< its ending is the reader's
    Bytes bytes;
};

inline std::vector<Case> cases() {
    return {{"layered.wxl", layered_claim()},
            {"rows.tif", one_byte_rows()},
            {"lzw.tif", lzw_strip(4)},
            {"padded-lzw.tif", lzw_strip((300 << 10) - 300)},
            {"photo.jpg", jpeg_claim()},
            {"picture.png", png_claim()},
            {"shared-deflate.tif", shared_deflate_rows()},
            {"rle.tif", ccitt_strip(2)},
            {"g3.tif", ccitt_strip(3)},
            {"g4.tif", ccitt_strip(4)},
            {"jpeg-soi-eoi.tif", jpeg_strips({0xFF, 0xD8, 0xFF, 0xD9})},
            {"jpeg-markers.tif", jpeg_strips(jpeg_markers_only())},
            {"many-scans.jpg", jpeg_many_scans()}};
}

} // namespace oversized
