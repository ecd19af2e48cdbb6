/*
 * Turns stored BMP rows into 0xAARRGGBB or index pixels and back. A decoder settles the row layout
 * once, in its constructor, from the bit depth and masks, and its row functions follow that
 * choice; an encoder keeps the depth and masks and selects the layout while it writes. Both take
 * channel positions from the header's masks when there are any. The row functions report no
 * errors, so callers ask supported(), indexed() or the encoder's two support functions first.
 */
#include "formats/bmp/bmp_pixels.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t opaque = 0xFF000000u;

uint32_t pack(uint8_t r, uint8_t g, uint8_t b) {
    return opaque | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

uint16_t load16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Each byte is widened before shifting, because a top byte of 0x80 or more shifted by 24 would not
// fit a signed int. Reading bytewise also needs no alignment.
uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}

void store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

} // namespace

// An empty mask gets shift 0, since countr_zero would give 32 and shifting a 32-bit value that far
// is undefined. The mask 0x07E0 gives shift 5 and 6 bits.
dBMPChannel::dBMPChannel(uint32_t m)
    : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}

dBMPRowDecoder::dBMPRowDecoder(const BMP_Info& info) {
    const auto& h = info.header;
    bits_ = h.biBitCount;
    const int masks = dBMPMaskCount(h);
    const bool fields = masks > 0;
    switch (bits_) {
    case 1:
    case 4:
    case 8:
        kind_ = fields ? Kind::unsupported : Kind::indexed;
        break; // masks, no palette
    case 16:
        kind_ = fields ? Kind::fields16 : Kind::rgb555;
        break;
    case 24:
        kind_ = fields ? Kind::unsupported : Kind::rgb24;
        break;
    case 32:
        kind_ = fields ? Kind::fields32 : Kind::rgb32;
        break;
    default:
        kind_ = Kind::unsupported;
        break;
    }
    if (fields) {
        red_ = dBMPChannel(dBMPMask(info, 0));
        green_ = dBMPChannel(dBMPMask(info, 1));
        blue_ = dBMPChannel(dBMPMask(info, 2));
        // Without a fourth mask alpha_ keeps its empty default, which fields_pixel takes as
        // opaque.
        if (masks == 4) alpha_ = dBMPChannel(dBMPMask(info, 3));
    }
    const int colors = dBMPPaletteColors(h);
    // All 256 slots are filled, so an index byte past the header's colour count still finds opaque
    // black.
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = info.palette[i];
        palette_[i] = i < colors ? pack(c.rgbRed, c.rgbGreen, c.rgbBlue) : opaque;
    }
}

// With a red mask of 0xF800, the value 0xF800 gives 31, widened to 31 << 3 = 248, so the pixel is
// 0xFFF80000.
uint32_t dBMPRowDecoder::fields_pixel(uint32_t value) const {
    const uint32_t rgb = pack(red_.decode(value), green_.decode(value), blue_.decode(value));
    // This test also keeps decode_alpha from dividing by zero, as an empty mask has 0 bits.
    if (!alpha_.mask) return rgb;
    return (rgb & 0xFFFFFFu) | uint32_t(alpha_.decode_alpha(value)) << 24;
}

uint32_t dBMPRowDecoder::argb_at(const uint8_t* src, int32_t x) const {
    switch (kind_) {
    case Kind::indexed:
        return palette_[index_at(src, x)];
    case Kind::rgb555: {
        const uint16_t v = load16(src + 2 * x);
        return pack(uint8_t((v >> 10 & 0x1F) << 3), uint8_t((v >> 5 & 0x1F) << 3),
                    uint8_t((v & 0x1F) << 3));
    }
    case Kind::rgb24:
        return pack(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    case Kind::rgb32:
        return pack(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
    case Kind::fields16:
        return fields_pixel(load16(src + 2 * x));
    case Kind::fields32:
        return fields_pixel(load32(src + 4 * x));
    case Kind::unsupported:
        break;
    }
    return opaque;
}

void dBMPRowDecoder::to_argb(const uint8_t* src, uint32_t* dst, int32_t width) const {
    // One switch per row keeps the per-pixel work free of dispatch in the common depths.
    switch (kind_) {
    case Kind::rgb24:
        for (int32_t x = 0; x < width; ++x, src += 3)
            dst[x] = pack(src[2], src[1], src[0]);
        return;
    case Kind::rgb32:
        for (int32_t x = 0; x < width; ++x, src += 4)
            dst[x] = pack(src[2], src[1], src[0]);
        return;
    case Kind::indexed:
        if (bits_ == 8) {
            for (int32_t x = 0; x < width; ++x)
                dst[x] = palette_[src[x]];
            return;
        }
        // Depths of 1 and 4 bits go on to the general loop below, where argb_at unpacks each
        // index.
        break;
    default:
        break;
    }
    for (int32_t x = 0; x < width; ++x)
        dst[x] = argb_at(src, x);
}

// Needs an indexed row: index_at divides by the pixels per byte, which is 0 for depths above 8.
void dBMPRowDecoder::to_index(const uint8_t* src, uint16_t* dst, int32_t width) const {
    for (int32_t x = 0; x < width; ++x)
        dst[x] = uint16_t(0xFF00 | index_at(src, x));
}

dBMPRowEncoder::dBMPRowEncoder(const BMP_Info& info)
    : bits_(info.header.biBitCount), fields_(dBMPMaskCount(info.header) > 0) {
    if (fields_) {
        red_ = dBMPChannel(dBMPMask(info, 0));
        green_ = dBMPChannel(dBMPMask(info, 1));
        blue_ = dBMPChannel(dBMPMask(info, 2));
        if (dBMPMaskCount(info.header) == 4) alpha_ = dBMPChannel(dBMPMask(info, 3));
    }
}

bool dBMPRowEncoder::supports_direct() const {
    return bits_ == 16 || bits_ == 32 || (bits_ == 24 && !fields_);
}

bool dBMPRowEncoder::supports_pseudo() const {
    return bits_ == 1 || bits_ == 4 || bits_ == 8;
}

void dBMPRowEncoder::from_argb(const uint32_t* src, uint8_t* dst, int32_t width,
                               int line_size) const {
    // Clears the padding too; line_size must cover all width pixels.
    std::memset(dst, 0, size_t(line_size));
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        const uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
        if (fields_) {
            // In a 5-6-5 layout, red 255, green 128 and blue 0 become 0xF800 | 0x0400 = 0xFC00. An
            // empty alpha mask adds 0.
            const uint32_t v = red_.encode(r) | green_.encode(g) | blue_.encode(b) |
                               alpha_.encode(uint8_t(p >> 24));
            bits_ == 16 ? store16(dst + 2 * x, v) : store32(dst + 4 * x, v);
        } else if (bits_ == 16) {
            store16(dst + 2 * x, uint32_t(b >> 3) | uint32_t(g >> 3) << 5 | uint32_t(r >> 3) << 10);
        } else {
            uint8_t* o = dst + x * (bits_ / 8);
            o[0] = b, o[1] = g, o[2] = r; // the fourth byte of 32 bits stays 0: no alpha
        }
    }
}

void dBMPRowEncoder::from_index(const uint16_t* src, uint8_t* dst, int32_t width,
                                int line_size) const {
    // The 1- and 4-bit cases only OR bits in, so the row must start at 0.
    std::memset(dst, 0, size_t(line_size));
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t index = uint8_t(src[x]);
        switch (bits_) {
        case 1:
            // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1. Any index other
            // than 0 is stored as 1.
            if (index) dst[x / 8] |= uint8_t(0x80 >> (x % 8));
            break;
        case 4:
            // Even pixels take the high nibble, odd ones the low; an index above 15 loses its
            // upper bits.
            dst[x / 2] |= uint8_t((index & 0x0F) << ((x & 1) ? 0 : 4));
            break;
        default:
            dst[x] = index;
            break;
        }
    }
}
