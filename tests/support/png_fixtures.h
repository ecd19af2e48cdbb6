#pragma once
// PNG test data: files assembled chunk by chunk (for placement, checksums and damage),
// files encoded and decoded by libpng itself (the reference the reader and writer are
// compared with), and a walker over the chunks of a written file.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace png_fixture {

using Bytes = std::vector<unsigned char>;

inline void put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

inline uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

/// One chunk: length, type, data, CRC (spoiled when bad_crc).
inline Bytes chunk(const std::string& type, const Bytes& data = {}, bool bad_crc = false) {
    Bytes out;
    put32(out, uint32_t(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
    put32(out, uint32_t(crc) ^ (bad_crc ? 1u : 0u));
    return out;
}

inline Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes ihdr(uint32_t w, uint32_t h, int depth, int color_type, int interlace = 0) {
    Bytes d;
    put32(d, w);
    put32(d, h);
    d.push_back(uint8_t(depth));
    d.push_back(uint8_t(color_type));
    d.push_back(0);
    d.push_back(0);
    d.push_back(uint8_t(interlace));
    return chunk("IHDR", d);
}

/// IDAT of rows given without filter bytes (each row gets filter type None).
inline Bytes idat(const std::vector<Bytes>& rows) {
    Bytes raw;
    for (const Bytes& r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    uLongf size = compressBound(uLong(raw.size()));
    Bytes z(size);
    compress(z.data(), &size, raw.data(), uLong(raw.size()));
    z.resize(size);
    return chunk("IDAT", z);
}

/// A file of the given chunks between the signature and IEND.
inline Bytes file(const std::vector<Bytes>& chunks) {
    Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    Bytes end = chunk("IEND");
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

/// The chunks of a file: type and data, in file order.
struct Chunk {
    std::string type;
    Bytes data;
};

inline std::vector<Chunk> chunks_of(const Bytes& png) {
    std::vector<Chunk> out;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = get32(&png[at]);
        if (at + 12 + length > png.size()) break;
        out.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                       Bytes(png.begin() + long(at + 8), png.begin() + long(at + 8 + length))});
        at += 12 + length;
    }
    return out;
}

inline std::vector<std::string> types_of(const Bytes& png) {
    std::vector<std::string> out;
    for (const Chunk& c : chunks_of(png))
        out.push_back(c.type);
    return out;
}

/// The inflated image data of a file (filter bytes included).
inline Bytes raw_image_data(const Bytes& png) {
    Bytes z;
    for (const Chunk& c : chunks_of(png))
        if (c.type == "IDAT") z.insert(z.end(), c.data.begin(), c.data.end());
    Bytes raw;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = z.data();
    stream.avail_in = uInt(z.size());
    unsigned char block[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        rc = inflate(&stream, Z_NO_FLUSH);
        raw.insert(raw.end(), block, block + (sizeof block - stream.avail_out));
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? raw : Bytes();
}

// libpng itself -------------------------------------------------------------------------

struct Buffer {
    Bytes bytes;
    size_t at = 0;
};

inline void buffer_write(png_structp png, png_bytep data, size_t n) {
    auto* b = static_cast<Buffer*>(png_get_io_ptr(png));
    b->bytes.insert(b->bytes.end(), data, data + n);
}
inline void buffer_flush(png_structp) {}
inline void buffer_read(png_structp png, png_bytep data, size_t n) {
    auto* b = static_cast<Buffer*>(png_get_io_ptr(png));
    if (b->at + n > b->bytes.size()) png_error(png, "short");
    std::memcpy(data, b->bytes.data() + b->at, n);
    b->at += n;
}

/// What libpng writes for rows of packed samples (filter bytes excluded), with an
/// optional palette and tRNS.
struct Encoding {
    int width = 0, height = 0, depth = 8, color_type = 0, interlace = 0;
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    Bytes alphas;                      ///< palette tRNS
    const png_color_16* key = nullptr; ///< grey or RGB tRNS
};

// libpng's errors jump out of these two, so they hold no object with a destructor.
inline bool encode_into(Buffer* out, const Encoding* e, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, buffer_write, buffer_flush);
    png_set_IHDR(png, info, e->width, e->height, e->depth, e->color_type, e->interlace, 0, 0);
    if (!e->palette.empty()) png_set_PLTE(png, info, e->palette.data(), int(e->palette.size()));
    if (!e->alphas.empty() || e->key)
        png_set_tRNS(png, info, e->alphas.empty() ? nullptr : e->alphas.data(),
                     int(e->alphas.size()), e->key);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

inline bool decode_into(Buffer* in, unsigned char* pixels, int w, int h) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, in, buffer_read);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y)
            png_read_row(png, pixels + size_t(y) * w * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

inline Bytes libpng_encode(const Encoding& e) {
    Buffer out;
    std::vector<png_bytep> pointers;
    for (const Bytes& r : e.rows)
        pointers.push_back(const_cast<png_bytep>(r.data()));
    return encode_into(&out, &e, pointers.data()) ? out.bytes : Bytes();
}

/// libpng's decoding to 8-bit RGBA (palette and low depths expanded, tRNS as alpha, 16-bit
/// samples cut to their high byte) as 0xAARRGGBB pixels, for a file of w x h pixels.
inline std::vector<uint32_t> libpng_decode_rgba(const Bytes& bytes, int w, int h) {
    Buffer in{bytes, 0};
    Bytes rgba(size_t(w) * h * 4);
    if (!decode_into(&in, rgba.data(), w, h)) return {};
    std::vector<uint32_t> out;
    for (size_t i = 0; i < rgba.size(); i += 4)
        out.push_back(uint32_t(rgba[i + 3]) << 24 | uint32_t(rgba[i]) << 16 |
                      uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return out;
}

} // namespace png_fixture
