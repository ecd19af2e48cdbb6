#pragma once
// Small JPEG fixtures: direct images, files written straight through libjpeg for the kinds
// our writer does not make (grey, CMYK, JFIF densities), and a walk over marker segments.

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/model/image.h"

namespace jpeg_test {

inline uint32_t pixel_at(int x, int y) {
    return 0xFF000000u | uint32_t((x * 7 + y * 3) & 0xFF) << 16 |
           uint32_t((x * 2 + 40) & 0xFF) << 8 | uint32_t((y * 5 + 90) & 0xFF);
}

inline dDirectImage* gradient_image(int width, int height) {
    auto* image = new dDirectImage;
    image->set_dimension(width, height, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->pixels(y)[x] = pixel_at(x, y);
    return image;
}

struct Encoding {
    J_COLOR_SPACE in_space = JCS_RGB;
    int components = 3;
    int density_unit = 1, x_density = 72, y_density = 72;
    bool jfif = true;
    std::vector<std::vector<uint8_t>> markers; ///< marker byte then data, written after SOI
};

/// A file of width x height filled with the sample values of fill (components bytes).
inline std::vector<uint8_t> encode(int width, int height, const Encoding& e,
                                   const std::vector<uint8_t>& fill) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = e.components;
    c.in_color_space = e.in_space;
    jpeg_set_defaults(&c);
    c.write_JFIF_header = e.jfif;
    c.density_unit = UINT8(e.density_unit);
    c.X_density = UINT16(e.x_density);
    c.Y_density = UINT16(e.y_density);
    jpeg_start_compress(&c, TRUE);
    for (const auto& m : e.markers)
        jpeg_write_marker(&c, m[0], m.data() + 1, unsigned(m.size() - 1));
    std::vector<uint8_t> row(size_t(width) * e.components);
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < e.components; ++k)
            row[size_t(x) * e.components + k] = fill[size_t(k)];
    for (int y = 0; y < height; ++y) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

struct Segment {
    int marker;
    size_t at;     ///< offset of the FF byte
    size_t length; ///< the length field (0 for SOI)
};

/// The marker segments up to and including the first SOS.
inline std::vector<Segment> segments(const std::vector<uint8_t>& b) {
    std::vector<Segment> list{{b[1], 0, 0}};
    for (size_t at = 2; at + 4 <= b.size() && b[at] == 0xFF;) {
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        list.push_back({b[at + 1], at, length});
        if (b[at + 1] == 0xDA) break;
        at += 2 + length;
    }
    return list;
}

} // namespace jpeg_test
