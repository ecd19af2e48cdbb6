// The TIFF reader's decoding: which pages it can convert, how strips and tiles are fetched
// through libtiff, and how their samples become direct or pseudo pixels.

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "formats/tiff/tiff_lzw_strips.h"
#include "formats/tiff/tiff_reader.h"

namespace {

// A tile may reach past the page's edges (tiles are multiples of 16 pixels, and writers
// use one tile size for pages of any size), so a tile may hold this much even beyond the
// page's own bytes.
constexpr uint64_t kTileOverhang = uint64_t(16) << 20;

enum class PixelKind { RgbOpaque, RgbCopied, RgbMultiplied, Cmyk, YCbCr, PseudoSingle, PseudoPair };

uint8_t clamp_byte(int64_t v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The largest YCbCr factor accepted, in 16.16 fixed point: 256, far beyond any real luma
// coefficients (the defaults give at most 1.772). It keeps fixed() within an int32_t, and
// every sum of two chroma products within 64 bits: 2 x 128 x 2^24 = 2^32.
constexpr double kMaxFactor = double(1 << 24);

int32_t fixed(double v) {
    return int32_t(v * 65536 + 0.5);
}

// The 16.16 factors of a YCbCr page, from its luma coefficients; false when the file's
// coefficients are no coefficients: not finite, outside 0..1, a zero green (every factor of
// green divides by it) or one so small that the factors are absurd.
bool ycbcr_factors(double red, double green, double blue, int32_t out[4]) {
    const auto unit = [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; };
    if (!unit(red) || !unit(green) || !unit(blue) || green <= 0) return false;
    const double factors[4] = {2 - 2 * red, 2 - 2 * blue, (2 - 2 * red) * red / green,
                               (2 - 2 * blue) * blue / green};
    for (const double f : factors)
        if (!(f * 65536 <= kMaxFactor)) return false;
    out[0] = fixed(factors[0]);
    out[1] = fixed(factors[1]);
    out[2] = -fixed(factors[2]);
    out[3] = -fixed(factors[3]);
    return true;
}

} // namespace

struct OTiffRdr::Layout {
    PixelKind kind = PixelKind::RgbOpaque;
    bool planes = false; // one strip or tile per sample
    int plane_count = 1;
    int alpha_index = 0; // the sample (or plane) that carries alpha
    bool tiled = false;
    uint32_t block_width = 0;
    uint32_t block_length = 0;
    long row_bytes = 0;
    long block_bytes = 0;
    int bits = 8;
    int samples = 1;
    int sub_h = 1;
    int sub_v = 1;
    // 16.16 factors, each within +-kMaxFactor.
    int32_t cr_r = 0, cb_b = 0, cr_g = 0, cb_g = 0;
};

struct OTiffRdr::Block {
    const uint8_t* plane[4] = {};
};

namespace {

// Sample i of a row of packed samples of the given depth.
uint32_t sample_at(const uint8_t* row, uint32_t i, int bits) {
    switch (bits) {
    case 8:
        return row[i];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + size_t(i) * 2, 2);
        return v;
    }
    default: {
        const uint32_t bit = i * uint32_t(bits);
        const uint32_t shift = 8 - uint32_t(bits) - bit % 8;
        return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
    }
}

// One row of interleaved 8-bit samples, Samples a pixel, red, green and blue first, into
// 0xAARRGGBB pixels: alpha from sample alpha_at, or opaque when alpha_at is Samples. The
// count of samples is fixed for the loop, so that the compiler can widen it.
template <int Samples>
void rgb8_row(const uint8_t* row, uint32_t* out, uint32_t count, int alpha_at) {
    if (alpha_at >= Samples) {
        for (uint32_t c = 0; c < count; ++c, row += Samples)
            out[c] = 0xFF000000u | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
        return;
    }
    for (uint32_t c = 0; c < count; ++c, row += Samples)
        out[c] =
            uint32_t(row[alpha_at]) << 24 | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
}

} // namespace

bool OTiffRdr::setup_direct(Layout& layout) {
    TIFF* tif = static_cast<TIFF*>(tif_);
    if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8 && bits_ != 16)
        return fail(OCodecUnsupported, OTiffBadBits);
    switch (photometric_) {
    case PHOTOMETRIC_RGB:
        if (color_samples() < 3) return fail(OCodecMalformed, OTiffFewSamples);
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t ink = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &ink);
        if (samples_ < 4) return fail(OCodecMalformed, OTiffFewSamples);
        if (ink != INKSET_CMYK) return fail(OCodecUnsupported, OTiffBadInkSet);
        break;
    }
    case PHOTOMETRIC_YCBCR:
        if (planar_ != PLANARCONFIG_CONTIG) return fail(OCodecUnsupported, OTiffBadPhotometric);
        if (compression_ == COMPRESSION_JPEG) {
            // libtiff's JPEG codec hands out RGB itself.
            if (!TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
                return fail(OCodecUnsupported, OTiffBadPhotometric);
            conversion_photometric_ = PHOTOMETRIC_RGB;
        }
        break;
    default:
        return fail(OCodecUnsupported, OTiffBadPhotometric);
    }
    layout.planes = planar_ == PLANARCONFIG_SEPARATE && color_samples() > 1;

    enum { Opaque, Copied, Multiplied } alpha = Opaque;
    if (extra_count_ > 0) {
        if (extra_sample_as_alpha || first_extra_ == EXTRASAMPLE_ASSOCALPHA)
            alpha = Copied;
        else if (first_extra_ == EXTRASAMPLE_UNASSALPHA)
            alpha = Multiplied;
    }
    layout.alpha_index = color_samples();
    layout.plane_count = layout.planes ? (alpha == Opaque ? 3 : 4) : 1;

    const bool deep = bits_ == 8 || bits_ == 16;
    if (conversion_photometric_ == PHOTOMETRIC_RGB && deep) {
        layout.kind = alpha == Opaque   ? PixelKind::RgbOpaque
                      : alpha == Copied ? PixelKind::RgbCopied
                                        : PixelKind::RgbMultiplied;
        return true;
    }
    if (conversion_photometric_ == PHOTOMETRIC_SEPARATED && bits_ == 8 && !layout.planes) {
        layout.kind = PixelKind::Cmyk;
        return true;
    }
    if (conversion_photometric_ == PHOTOMETRIC_YCBCR && bits_ == 8) {
        const int h = info_.ycbcr_subsampling[0] ? info_.ycbcr_subsampling[0] : 2;
        const int v = info_.ycbcr_subsampling[1] ? info_.ycbcr_subsampling[1] : 2;
        const bool ok =
            (h == 1 && v == 1) || (h == 2 && (v == 1 || v == 2)) || (h == 4 && (v == 1 || v == 2));
        if (ok) {
            // Coefficients that are no coefficients count as absent: the page still shows,
            // in the colours of the usual ones.
            int32_t f[4];
            float* luma = nullptr;
            if (!TIFFGetField(tif, TIFFTAG_YCBCRCOEFFICIENTS, &luma) || !luma ||
                !ycbcr_factors(luma[0], luma[1], luma[2], f))
                ycbcr_factors(0.299, 0.587, 0.114, f);
            layout.kind = PixelKind::YCbCr;
            layout.sub_h = h;
            layout.sub_v = v;
            layout.cr_r = f[0];
            layout.cb_b = f[1];
            layout.cr_g = f[2];
            layout.cb_g = f[3];
            return true;
        }
    }
    return fail(OCodecInvalid, OTiffNoConverter);
}

bool OTiffRdr::build_color_table() {
    const int n = bits_ >= 8 ? 256 : 1 << bits_;
    colors_.count = n;
    if (photometric_ == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(static_cast<TIFF*>(tif_), TIFFTAG_COLORMAP, &red, &green, &blue) ||
            !red || !green || !blue)
            return fail(OCodecInvalid, OTiffNoColorMap);
        for (int i = 0; i < n; ++i) {
            colors_.entries[i][0] = uint8_t(red[i] >> 8);
            colors_.entries[i][1] = uint8_t(green[i] >> 8);
            colors_.entries[i][2] = uint8_t(blue[i] >> 8);
            colors_.entries[i][3] = 0;
        }
        return true;
    }
    for (int i = 0; i < n; ++i) {
        int grey = i * 255 / (n - 1);
        if (photometric_ == PHOTOMETRIC_MINISWHITE) grey = 255 - grey;
        colors_.entries[i][0] = colors_.entries[i][1] = colors_.entries[i][2] = uint8_t(grey);
        colors_.entries[i][3] = 0;
    }
    return true;
}

bool OTiffRdr::setup_pseudo(Layout& layout) {
    if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8 && bits_ != 16)
        return fail(OCodecUnsupported, OTiffBadBits);
    if (photometric_ > 1 && photometric_ != PHOTOMETRIC_PALETTE)
        return fail(OCodecUnsupported, OTiffBadPhotometric);
    if (photometric_ == PHOTOMETRIC_PALETTE && bits_ > 8)
        return fail(OCodecUnsupported, OTiffBadBits);
    if (!build_color_table()) return false;
    if (samples_ == 1) {
        layout.kind = PixelKind::PseudoSingle;
        return true;
    }
    if (samples_ == 2 && bits_ == 8 && planar_ == PLANARCONFIG_CONTIG && extra_count_ == 1) {
        layout.kind = PixelKind::PseudoPair;
        return true;
    }
    return fail(OCodecInvalid, OTiffNoConverter);
}

void OTiffRdr::convert(const Layout& l, const Block& block, void* pixels, long stride,
                       uint32_t rows, uint32_t first_row, uint32_t first_column,
                       uint32_t count_rows, uint32_t count_columns) const {
    // Opaque or copied alpha from interleaved 8-bit samples, the usual RGB page, takes a
    // loop of its own; every other layout goes pixel by pixel below.
    const bool interleaved_rgb8 =
        l.bits == 8 && !l.planes && l.samples >= 3 && l.samples <= 5 &&
        (l.kind == PixelKind::RgbOpaque || l.kind == PixelKind::RgbCopied);
    const int alpha_at = l.kind == PixelKind::RgbCopied ? l.alpha_index : 5;
    for (uint32_t r = 0; r < count_rows; ++r) {
        const uint32_t y = first_row + r;
        const uint32_t target = bottom_up_ ? rows - 1 - y : y;
        uint8_t* out_row = static_cast<uint8_t*>(pixels) + long(target) * stride;
        const long offset = long(r) * l.row_bytes;
        const uint8_t* row = block.plane[0] + offset;
        if (interleaved_rgb8) {
            uint32_t* out = reinterpret_cast<uint32_t*>(out_row) + first_column;
            if (l.samples == 3)
                rgb8_row<3>(row, out, count_columns, alpha_at);
            else if (l.samples == 4)
                rgb8_row<4>(row, out, count_columns, alpha_at);
            else
                rgb8_row<5>(row, out, count_columns, alpha_at);
            continue;
        }
        for (uint32_t c = 0; c < count_columns; ++c) {
            const uint32_t x = first_column + c;
            if (l.kind == PixelKind::PseudoSingle || l.kind == PixelKind::PseudoPair) {
                uint16_t value;
                if (l.kind == PixelKind::PseudoPair) {
                    value = uint16_t(row[c * 2] | row[c * 2 + 1] << 8);
                } else {
                    uint32_t s = sample_at(row, c, l.bits);
                    value = uint16_t((l.bits == 16 ? s >> 8 : s) | 0xFF00);
                }
                reinterpret_cast<uint16_t*>(out_row)[x] = value;
                continue;
            }
            uint32_t argb = 0;
            if (l.kind == PixelKind::YCbCr) {
                const uint32_t across = (l.block_width + uint32_t(l.sub_h) - 1) / uint32_t(l.sub_h);
                const uint32_t unit_bytes = uint32_t(l.sub_h * l.sub_v + 2);
                const uint8_t* unit =
                    block.plane[0] +
                    (size_t(r / uint32_t(l.sub_v)) * across + c / uint32_t(l.sub_h)) * unit_bytes;
                const int64_t luma =
                    unit[(r % uint32_t(l.sub_v)) * uint32_t(l.sub_h) + c % uint32_t(l.sub_h)];
                // 64 bits: a chroma of at most 128 times a factor of at most 2^24, twice.
                const int64_t cb = unit[l.sub_h * l.sub_v] - 128;
                const int64_t cr = unit[l.sub_h * l.sub_v + 1] - 128;
                const uint8_t red = clamp_byte(luma + ((cr * l.cr_r + 32768) >> 16));
                const uint8_t green =
                    clamp_byte(luma + ((cb * l.cb_g + cr * l.cr_g + 32768) >> 16));
                const uint8_t blue = clamp_byte(luma + ((cb * l.cb_b + 32768) >> 16));
                argb = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
            } else {
                const auto fetch = [&](int channel, int plane) {
                    return l.planes ? sample_at(block.plane[plane] + offset, c, l.bits)
                                    : sample_at(row, c * uint32_t(l.samples) + uint32_t(channel),
                                                l.bits);
                };
                uint32_t s[5] = {};
                for (int k = 0; k < 3; ++k)
                    s[k] = fetch(k, k);
                if (l.kind == PixelKind::Cmyk) s[3] = fetch(3, 3);
                if (l.kind == PixelKind::RgbCopied || l.kind == PixelKind::RgbMultiplied)
                    s[4] = fetch(l.alpha_index, 3);
                const auto high = [&](uint32_t v) { return l.bits == 16 ? v >> 8 : v; };
                switch (l.kind) {
                case PixelKind::Cmyk: {
                    const uint32_t k = s[3];
                    argb = 0xFF000000u | (255 - s[0]) * (255 - k) / 255 << 16 |
                           (255 - s[1]) * (255 - k) / 255 << 8 | (255 - s[2]) * (255 - k) / 255;
                    break;
                }
                case PixelKind::RgbOpaque:
                    argb = 0xFF000000u | high(s[0]) << 16 | high(s[1]) << 8 | high(s[2]);
                    break;
                case PixelKind::RgbCopied:
                    argb = high(s[4]) << 24 | high(s[0]) << 16 | high(s[1]) << 8 | high(s[2]);
                    break;
                default: {
                    const uint32_t a = high(s[4]);
                    const auto mul = [&](uint32_t v) {
                        return l.bits == 16 ? v * a / 65280 : v * a / 255;
                    };
                    argb = a << 24 | mul(s[0]) << 16 | mul(s[1]) << 8 | mul(s[2]);
                    break;
                }
                }
            }
            reinterpret_cast<uint32_t*>(out_row)[x] = argb;
        }
    }
}

bool OTiffRdr::read_block(const Layout& l, uint32_t band_row, uint32_t column,
                          uint8_t* const buffers[4], long size, OTiffLzwStrips* strips) {
    TIFF* tif = static_cast<TIFF*>(tif_);
    for (int p = 0; p < l.plane_count; ++p) {
        const uint16_t sample = uint16_t(l.planes ? (p == 3 ? l.alpha_index : p) : 0);
        tmsize_t got;
        if (l.tiled) {
            std::memset(buffers[p], 0, size_t(size));
            got = TIFFReadEncodedTile(tif, TIFFComputeTile(tif, column, band_row, 0, sample),
                                      buffers[p], size);
        } else {
            const uint32_t strip = TIFFComputeStrip(tif, band_row, sample);
            if (strips && strips->read(strip, buffers[p], size)) continue;
            if (strips) strips->before_libtiff(buffers[p], size);
            std::memset(buffers[p], 0, size_t(size));
            got = TIFFReadEncodedStrip(tif, strip, buffers[p], size);
        }
        if (got < 0) return fail(OCodecCorrupt);
    }
    return true;
}

bool OTiffRdr::gather(const Layout& l, void* pixels, long stride, uint32_t rows, uint32_t columns) {
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow)
                                           uint8_t[size_t(l.block_bytes) * size_t(l.plane_count)]);
    if (!storage) return fail(OCodecNoMemory, int32_t(l.block_bytes));
    uint8_t* buffers[4] = {};
    for (int p = 0; p < l.plane_count; ++p)
        buffers[p] = storage.get() + long(p) * l.block_bytes;
    Block block;
    for (int p = 0; p < 4; ++p)
        block.plane[p] = buffers[p < l.plane_count ? p : 0];
    OTiffLzwStrips lzw;
    OTiffLzwStrips* strips = !l.tiled && lzw.setup(tif_, &procs) ? &lzw : nullptr;
    for (uint32_t band = 0; band < rows; band += l.block_length) {
        const uint32_t band_rows = std::min(l.block_length, rows - band);
        for (uint32_t x = 0; x < columns; x += l.block_width) {
            if (!read_block(l, band, x, buffers, l.block_bytes, strips)) return false;
            convert(l, block, pixels, stride, rows, band, x, band_rows,
                    std::min(l.block_width, columns - x));
        }
        if (!progress.notify(int(rows), int(band))) return fail(OCodecCancelled);
    }
    return true;
}

namespace {

// Fills the block geometry of the current page: strips, or tiles. A block holds no more
// than the page and the file can: a strip no more than `page` bytes (rows per strip never
// exceed the page's rows), a tile no more than those or the overhang, and either no more
// than `limit`, what the file's bytes can expand to.
bool block_geometry(TIFF* tif, uint32_t width, uint32_t rows_per_strip, uint64_t page,
                    uint64_t limit, bool ycbcr, long* row_bytes, long* block_bytes,
                    uint32_t* block_width, uint32_t* block_length, bool* tiled) {
    uint64_t bytes;
    uint64_t row;
    *tiled = TIFFIsTiled(tif) != 0;
    if (*tiled) {
        uint32_t tw = 0, tl = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tl);
        if (tw == 0 || tl == 0) return false;
        *block_width = tw;
        *block_length = tl;
        bytes = uint64_t(TIFFTileSize64(tif));
        row = ycbcr ? 0 : uint64_t(TIFFTileRowSize64(tif));
    } else {
        *block_width = width;
        *block_length = rows_per_strip;
        bytes = uint64_t(TIFFStripSize64(tif));
        row = ycbcr ? 0 : uint64_t(TIFFScanlineSize64(tif));
    }
    if (bytes == 0 || bytes > limit) return false;
    if (bytes > (*tiled ? std::max(page, kTileOverhang) : page)) return false;
    if (!ycbcr && (row == 0 || row * *block_length > bytes)) return false;
    *row_bytes = long(row);
    *block_bytes = long(bytes);
    return true;
}

} // namespace

bool OTiffRdr::read_direct(uint32_t* pixels, int width, int height) {
    if (!tif_ || !pixels || width <= 0 || height <= 0) return fail(OCodecInvalid);
    if (!check_size()) return false;
    Layout l;
    if (!setup_direct(l)) return false;
    return gather_into(l, pixels, long(width) * 4, width, height);
}

bool OTiffRdr::read_pseudo(uint16_t* pixels, int width, int height) {
    if (!tif_ || !pixels || width <= 0 || height <= 0) return fail(OCodecInvalid);
    if (!check_size()) return false;
    Layout l;
    if (!setup_pseudo(l)) return false;
    return gather_into(l, pixels, (long(width) + 1) / 2 * 4, width, height);
}

bool OTiffRdr::gather_into(Layout& l, void* pixels, long stride, int width, int height) {
    l.bits = bits_;
    l.samples = samples_;
    const uint64_t limit = uint64_t(file_size_) * kMaxExpansion;
    // YCbCr data units cover up to 4 x 4 pixels, so a page's units reach past its edges.
    const bool ycbcr = l.kind == PixelKind::YCbCr;
    const uint64_t page = ycbcr ? (uint64_t(width_ + 3) / 4 * 4 * samples_ * bits_ + 7) / 8 *
                                      (uint64_t(length_ + 3) / 4 * 4)
                                : page_bytes();
    if (!block_geometry(static_cast<TIFF*>(tif_), width_, rows_per_strip_, page, limit, ycbcr,
                        &l.row_bytes, &l.block_bytes, &l.block_width, &l.block_length, &l.tiled))
        return fail(OCodecMalformed);
    return gather(l, pixels, stride, std::min(uint32_t(height), length_),
                  std::min(uint32_t(width), width_));
}
