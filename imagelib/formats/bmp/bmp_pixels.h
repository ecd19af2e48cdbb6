#pragma once
// Conversion of stored BMP rows to and from the library's pixels: palette indices of 1, 4
// and 8 bits, 16-bit 5-5-5, 24-bit and 32-bit bytes, and 16- or 32-bit bit fields (with or
// without an alpha mask).

#include <cstdint>

#include "formats/bmp/bmp_base.h"

/// One channel of a bit-field layout: the mask, its lowest set bit and its width.
struct dBMPChannel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit dBMPChannel(uint32_t m = 0);
    /// The channel of a stored value as 8 bits (0 for an empty mask).
    uint8_t decode(uint32_t value) const {
        const uint32_t v = (value & mask) >> shift;
        return uint8_t(bits <= 8 ? v << (8 - bits) : v >> (bits - 8));
    }
    /// The channel as an alpha value: all bits set is 255, whatever the mask's width, so
    /// narrow masks still give opaque pixels.
    uint8_t decode_alpha(uint32_t value) const {
        const uint32_t v = (value & mask) >> shift;
        return uint8_t(bits < 8 ? v * 255 / ((1u << bits) - 1) : v >> (bits - 8));
    }
    /// An 8-bit channel placed under the mask.
    uint32_t encode(uint8_t c) const {
        const uint32_t v = bits <= 8 ? uint32_t(c) >> (8 - bits) : uint32_t(c) << (bits - 8);
        return (v << shift) & mask;
    }
};

/// Turns stored rows of one header into colours or palette indices.
class dBMPRowDecoder {
  public:
    explicit dBMPRowDecoder(const BMP_Info& info);

    /// True for 1, 4, 8 and 24 bits without bit fields, and for 16 and 32 bits.
    bool supported() const { return kind_ != Kind::unsupported; }
    /// True for 1, 4 and 8 bits.
    bool indexed() const { return kind_ == Kind::indexed; }
    /// Pixels 0xAARRGGBB, opaque unless an alpha mask says otherwise; palette entries past
    /// the header's count are black.
    void to_argb(const uint8_t* src, uint32_t* dst, int32_t width) const;
    /// Pseudo pixels (alpha 255, the index) of an indexed row.
    void to_index(const uint8_t* src, uint16_t* dst, int32_t width) const;
    /// Index of pixel x of an indexed row.
    uint8_t index_at(const uint8_t* src, int32_t x) const {
        if (bits_ == 8) return src[x];
        const int per_byte = 8 / bits_;
        const int shift = 8 - bits_ * (x % per_byte + 1);
        return uint8_t((src[x / per_byte] >> shift) & ((1 << bits_) - 1));
    }
    /// Colour of pixel x (any supported row).
    uint32_t argb_at(const uint8_t* src, int32_t x) const;
    const uint32_t* palette() const { return palette_; }

  private:
    enum class Kind { unsupported, indexed, rgb555, rgb24, rgb32, fields16, fields32 };

    uint32_t fields_pixel(uint32_t value) const;

    Kind kind_ = Kind::unsupported;
    int bits_ = 0;
    dBMPChannel red_, green_, blue_, alpha_;
    uint32_t palette_[256];
};

/// Stored rows from direct pixels (16, 24, 32 bits, with or without bit fields) or from
/// pseudo pixels (1, 4, 8 bits). The padding bytes of a row are written as 0.
class dBMPRowEncoder {
  public:
    explicit dBMPRowEncoder(const BMP_Info& info);

    bool supports_direct() const;
    bool supports_pseudo() const;
    void from_argb(const uint32_t* src, uint8_t* dst, int32_t width, int line_size) const;
    void from_index(const uint16_t* src, uint8_t* dst, int32_t width, int line_size) const;

  private:
    int bits_;
    bool fields_;
    dBMPChannel red_, green_, blue_, alpha_;
};
