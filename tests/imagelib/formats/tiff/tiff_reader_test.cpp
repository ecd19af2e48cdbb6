// TIFF files written by libtiff in every layout the reader takes, read back through the
// TIFF file class and compared with the samples they were made from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/tiff/tiff_reader.h"
#include "tiff_fixtures.h"

namespace {

// The tests here have libtiff write small TIFF files, read the bytes back from memory through
// dTIFImageFile and compare pixels, colour tables, image info or error codes. In the parameterised
// tests a ReadLayout sets the tags of the file and sample() supplies its contents, and the
// expected pixels are computed from the same two, so no reference images are stored. Other tests
// write raw strips or patch bytes of a written file, to reach chroma units, damaged headers and
// layouts the reader refuses. Each file must be closed by libtiff before its bytes are loaded.
struct ReadLayout {
    const char* name;
    uint16_t photometric;
    uint16_t bits;
    uint16_t samples;
    uint16_t extra; // kind of the one extra sample, or 0xFFFF for none
    uint16_t compression;
    bool tiled;
    bool planar;
    bool big_endian;
    uint16_t orientation;
};

constexpr uint16_t kNoExtra = 0xFFFF;
// Neither side is a multiple of the tile size 16 or of the 8 rows of a strip, so the last units
// are partial: 3 by 2 tiles with 5 columns and 5 rows used at the edges, and strips of 8, 8 and 5
// rows. A 1-bit row ends in 3 padding bits.
constexpr uint32_t kWidth = 37, kHeight = 21;

// Loads the whole file unchanged; a file that cannot be opened gives an empty vector, not an
// error.
std::vector<uint8_t> reader_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sample c of pixel (x, y): a texture within the depth's range.
uint32_t sample(const ReadLayout& l, uint32_t x, uint32_t y, int c) {
    const uint32_t max = l.bits == 16 ? 65535 : (1u << l.bits) - 1;
    // The factor 257 puts something in both bytes of a 16-bit sample, so that a reader taking the
    // wrong byte or order shows up. Pixel (3, 2), sample 0, sums to 21 + 26 + 0 + 6 = 53, which is
    // 0x35 in 8 bits and 0x3535 in 16. Sums above 255 make the bytes differ: 300 becomes 0x2D2C.
    return (x * 7 + y * 13 + uint32_t(c) * 61 + x * y) * (l.bits == 16 ? 257 : 1) % (max + 1);
}

// The packed row of the given samples (all samples, or one plane).
std::vector<uint8_t> packed_row(const ReadLayout& l, uint32_t y, int first, int count,
                                uint32_t x0 = 0, uint32_t width = kWidth) {
    // Rounded up to whole bytes, so 37 one-bit samples take 5. The zero fill matters: samples
    // below 16 bits are ORed in, and padding bits stay zero.
    std::vector<uint8_t> row((size_t(width) * count * l.bits + 7) / 8);
    size_t bit = 0;
    for (uint32_t x = x0; x < x0 + width; ++x)
        for (int c = first; c < first + count; ++c) {
            // A tile reaches past the right and bottom edges of the image; those samples are
            // written as zero and are not compared later.
            const uint32_t v = x < kWidth && y < kHeight ? sample(l, x, y, c) : 0;
            if (l.bits == 16) {
                uint16_t h = uint16_t(v);
                // The sample goes in with the machine's own byte order, as libtiff expects;
                // libtiff swaps it when the file's order differs.
                std::memcpy(&row[bit / 8], &h, 2);
            } else {
                // The first sample takes the highest bits of a byte. With 4 bits, the sample at
                // bit 0 is shifted by 4 and the one at bit 4 by 0. This holds only for depths that
                // divide 8, since no sample is split across two bytes.
                row[bit / 8] |= uint8_t(v << (8 - l.bits - bit % 8));
            }
            bit += l.bits;
        }
    return row;
}

// Writes the layout's image with libtiff and returns the finished file's bytes. The results of the
// libtiff calls are not checked, so a layout libtiff refuses shows up only when the reader is
// tested on the bytes.
std::vector<uint8_t> write_with_libtiff(const ReadLayout& l) {
    TempTiff file({});
    // In libtiff's mode string the b asks for a big-endian file, not for binary mode, and l asks
    // for a little-endian one.
    TIFF* tif = TIFFOpen(file.path().c_str(), l.big_endian ? "wb" : "wl");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // Zero is no valid orientation and leaves the tag out, so the file has the default with the
    // first row on top.
    if (l.orientation) TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
    if (l.extra != kNoExtra) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &l.extra);
    std::vector<uint16_t> map(3 << l.bits);
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        // Each entry is a byte value times 257, so its two bytes are equal and either way of
        // reducing it to 8 bits gives the value back. Red entry 1 is 997 mod 256 = 229, stored as
        // 0xE5E5.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 997 % 256 * 257);
        const size_t n = size_t(1) << l.bits;
        // The table holds all reds, then all greens, then all blues, n entries of each, and
        // libtiff takes a pointer to the start of each run.
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    // With separate planes each pass writes one sample per pixel; otherwise a single pass writes
    // all samples interleaved.
    const int planes = l.planar ? l.samples : 1;
    const int per_plane = l.planar ? 1 : l.samples;
    if (l.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        for (int p = 0; p < planes; ++p)
            for (uint32_t ty = 0; ty < kHeight; ty += 16)
                for (uint32_t tx = 0; tx < kWidth; tx += 16) {
                    std::vector<uint8_t> tile;
                    // libtiff takes whole tiles, so 16 rows of 16 pixels are built even where the
                    // image ends inside the tile.
                    for (uint32_t y = ty; y < ty + 16; ++y) {
                        auto row = packed_row(l, y, p, per_plane, tx, 16);
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                    TIFFWriteTile(tif, tile.data(), tx, ty, 0, uint16_t(p));
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        // Planes form the outer loop so that the rows reach libtiff strip after strip; compressed
        // rows of a strip have to be written in sequence.
        for (int p = 0; p < planes; ++p)
            for (uint32_t y = 0; y < kHeight; ++y) {
                auto row = packed_row(l, y, p, per_plane);
                TIFFWriteScanline(tif, row.data(), y, uint16_t(p));
            }
    }
    // Closing flushes the last strip and writes the directory, so the bytes can be loaded only
    // after it.
    TIFFClose(tif);
    return reader_file_bytes(file.path());
}

// Images hold 8 bits per channel, so a 16-bit sample is expected to be cut to its high byte,
// without rounding.
uint32_t high(const ReadLayout& l, uint32_t v) {
    return l.bits == 16 ? v >> 8 : v;
}

// The pixel the reader must produce for (x, y) of a direct layout.
uint32_t expected_direct(const ReadLayout& l, uint32_t x, uint32_t y) {
    // The samples are ink amounts, and black scales what the other inks leave. At (0, 0) they are
    // 0, 61, 122 and 183: red is 255 * 72 / 255 = 72, green 194 * 72 / 255 = 54 and blue 133 * 72
    // / 255 = 37, each cut to a whole number.
    if (l.photometric == PHOTOMETRIC_SEPARATED) {
        const uint32_t k = sample(l, x, y, 3);
        return 0xFF000000u | (255 - sample(l, x, y, 0)) * (255 - k) / 255 << 16 |
               (255 - sample(l, x, y, 1)) * (255 - k) / 255 << 8 |
               (255 - sample(l, x, y, 2)) * (255 - k) / 255;
    }
    uint32_t r = high(l, sample(l, x, y, 0)), g = high(l, sample(l, x, y, 1)),
             b = high(l, sample(l, x, y, 2)), a = 255;
    // An extra sample of unspecified kind is no alpha, so the pixel is expected to be opaque.
    if (l.extra != kNoExtra && l.extra != EXTRASAMPLE_UNSPECIFIED) a = high(l, sample(l, x, y, 3));
    // Unassociated colours are expected multiplied by alpha, while associated ones already are and
    // pass through unchanged.
    if (l.extra == EXTRASAMPLE_UNASSALPHA) {
        const auto mul = [&](int c) {
            // For 16 bits the full sample is multiplied by the 8-bit alpha and divided by 255 *
            // 256 = 65280 in one step. Cutting the sample to 8 bits first would lose precision:
            // 511 with alpha 128 gives 1 this way, but 1 * 128 / 255 gives 0.
            return l.bits == 16 ? sample(l, x, y, c) * a / 65280 : sample(l, x, y, c) * a / 255;
        };
        r = mul(0), g = mul(1), b = mul(2);
    }
    return a << 24 | r << 16 | g << 8 | b;
}

class DirectLayouts : public ::testing::TestWithParam<ReadLayout> {};

TEST_P(DirectLayouts, ReadBackWithTheSamePixels) {
    const ReadLayout l = GetParam();
    auto bytes = write_with_libtiff(l);
    dTIFImageFile file;
    // A successful read returns the number of pixels, here 37 * 21 = 777.
    ASSERT_EQ(file.read(bytes.data(), int(bytes.size())), int(kWidth * kHeight)) << file.error();
    const auto* image = static_cast<const dDirectImage*>(file.image());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->color_class(), dDirectImageClass);
    // In a bottom-left file the first stored row is the lowest one, so stored row 0 is expected at
    // image row 20.
    const bool flip = l.orientation == ORIENTATION_BOTLEFT;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(image->pixels(int(flip ? kHeight - 1 - y : y))[x], expected_direct(l, x, y))
                << x << "," << y;
    EXPECT_EQ(file.compression(), l.compression);
}

// The name of each entry becomes part of the test's name, so it must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tiff, DirectLayouts,
    ::testing::Values(ReadLayout{"rgb8_none_strips", PHOTOMETRIC_RGB, 8, 3, kNoExtra,
                                 COMPRESSION_NONE, false, false, false, 0},
                      ReadLayout{"rgb8_lzw_tiles", PHOTOMETRIC_RGB, 8, 3, kNoExtra, COMPRESSION_LZW,
                                 true, false, false, 0},
                      ReadLayout{"rgb8_deflate_planes", PHOTOMETRIC_RGB, 8, 3, kNoExtra,
                                 COMPRESSION_ADOBE_DEFLATE, false, true, false, 0},
                      ReadLayout{"rgb8_packbits_tiled_planes", PHOTOMETRIC_RGB, 8, 3, kNoExtra,
                                 COMPRESSION_PACKBITS, true, true, false, 0},
                      ReadLayout{"rgba8_associated", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA,
                                 COMPRESSION_LZW, false, false, false, 0},
                      ReadLayout{"rgba8_unassociated", PHOTOMETRIC_RGB, 8, 4,
                                 EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, false, false, false, 0},
                      ReadLayout{"rgba8_unspecified_is_opaque", PHOTOMETRIC_RGB, 8, 4,
                                 EXTRASAMPLE_UNSPECIFIED, COMPRESSION_NONE, false, false, false, 0},
                      ReadLayout{"rgba8_planes_unassociated", PHOTOMETRIC_RGB, 8, 4,
                                 EXTRASAMPLE_UNASSALPHA, COMPRESSION_LZW, true, true, false, 0},
                      ReadLayout{"rgb16_deflate", PHOTOMETRIC_RGB, 16, 3, kNoExtra,
                                 COMPRESSION_ADOBE_DEFLATE, false, false, false, 0},
                      ReadLayout{"rgba16_unassociated", PHOTOMETRIC_RGB, 16, 4,
                                 EXTRASAMPLE_UNASSALPHA, COMPRESSION_LZW, true, false, false, 0},
                      ReadLayout{"rgb16_big_endian", PHOTOMETRIC_RGB, 16, 3, kNoExtra,
                                 COMPRESSION_NONE, false, false, true, 0},
                      ReadLayout{"rgb8_big_endian_lzw", PHOTOMETRIC_RGB, 8, 3, kNoExtra,
                                 COMPRESSION_LZW, false, false, true, 0},
                      ReadLayout{"rgb8_bottom_up", PHOTOMETRIC_RGB, 8, 3, kNoExtra,
                                 COMPRESSION_NONE, false, false, false, ORIENTATION_BOTLEFT},
                      ReadLayout{"cmyk8", PHOTOMETRIC_SEPARATED, 8, 4, kNoExtra,
                                 COMPRESSION_PACKBITS, false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class PseudoLayouts : public ::testing::TestWithParam<ReadLayout> {};

// Grey and palette files are expected as 16-bit pixels with a colour table, so both the pixels and
// the table are checked.
TEST_P(PseudoLayouts, ReadBackAsIndexAndAlphaWithTheColorTable) {
    const ReadLayout l = GetParam();
    auto bytes = write_with_libtiff(l);
    dTIFImageFile file;
    ASSERT_EQ(file.read(bytes.data(), int(bytes.size())), int(kWidth * kHeight)) << file.error();
    const auto* image = static_cast<const dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->color_class(), dPseudoImageClass);
    const dColormap& map = *image->colormap();
    // A 16-bit grey file shares the 256-entry table of 8-bit ones, indexed by the high byte.
    // Smaller depths get exactly as many entries as they have values: 2 for 1 bit, 16 for 4 bits.
    const int n = l.bits >= 8 ? 256 : 1 << l.bits;
    ASSERT_EQ(map.size(), n);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t index = high(l, sample(l, x, y, 0));
            const uint32_t alpha = l.samples == 2 ? sample(l, x, y, 1) : 255;
            // The index sits in the low byte and alpha in the high one. Pixel (3, 2) of the grey
            // and alpha layout has samples 53 and 114 and must read as 0x7235; without an alpha
            // sample the high byte is 0xFF.
            ASSERT_EQ(image->pixels(int(y))[x], uint16_t(index | alpha << 8)) << x << "," << y;
        }
    for (int i = 0; i < n; ++i) {
        // The grey ramp spans 0 to 255 at every depth. With 4 bits, entry 3 is 3 * 255 / 15 = 51,
        // or 204 when the smallest value means white.
        int grey = i * 255 / (n - 1);
        if (l.photometric == PHOTOMETRIC_MINISWHITE) grey = 255 - grey;
        const int want = l.photometric == PHOTOMETRIC_PALETTE ? int(i * 997 % 256) : grey;
        EXPECT_EQ(map[i].r, want) << i;
    }
}

// The test compares stored row y with image row y, so a bottom-up entry added here would need the
// row flip that DirectLayouts makes.
INSTANTIATE_TEST_SUITE_P(
    Tiff, PseudoLayouts,
    ::testing::Values(ReadLayout{"grey1", PHOTOMETRIC_MINISBLACK, 1, 1, kNoExtra,
                                 COMPRESSION_PACKBITS, false, false, false, 0},
                      ReadLayout{"grey4_min_is_white", PHOTOMETRIC_MINISWHITE, 4, 1, kNoExtra,
                                 COMPRESSION_NONE, true, false, false, 0},
                      ReadLayout{"grey8_lzw", PHOTOMETRIC_MINISBLACK, 8, 1, kNoExtra,
                                 COMPRESSION_LZW, false, false, false, 0},
                      ReadLayout{"grey16_deflate", PHOTOMETRIC_MINISBLACK, 16, 1, kNoExtra,
                                 COMPRESSION_ADOBE_DEFLATE, false, false, false, 0},
                      ReadLayout{"palette4", PHOTOMETRIC_PALETTE, 4, 1, kNoExtra, COMPRESSION_NONE,
                                 false, false, false, 0},
                      ReadLayout{"palette8_tiles", PHOTOMETRIC_PALETTE, 8, 1, kNoExtra,
                                 COMPRESSION_LZW, true, false, false, 0},
                      ReadLayout{"grey_alpha8", PHOTOMETRIC_MINISBLACK, 8, 2,
                                 EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain YCbCr 2x2 file: data units of four luma values, Cb and Cr.
TEST(TiffReader, YCbCrDataUnitsBecomeRgb) {
    TempTiff file({});
    TIFF* tif = TIFFOpen(file.path().c_str(), "wl");
    // With 2x2 subsampling this makes 3 units across and 2 down, 6 in all. Unit 5 covers columns 4
    // and 5 of rows 2 and 3.
    const uint32_t w = 6, h = 4;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    // Grey units (Cb = Cr = 128) keep their luma; a pure-red unit turns red.
    std::vector<uint8_t> units;
    for (int u = 0; u < 6; ++u) {
        const uint8_t luma = uint8_t(40 * u);
        units.insert(units.end(), {luma, luma, luma, luma, 128, uint8_t(u == 5 ? 255 : 128)});
    }
    // The raw call stores the units exactly as laid out above: 6 units of 6 bytes, one strip of 36
    // bytes.
    TIFFWriteRawStrip(tif, 0, units.data(), tmsize_t(units.size()));
    TIFFClose(tif);
    auto bytes = reader_file_bytes(file.path());
    dTIFImageFile tiff;
    ASSERT_EQ(tiff.read(bytes.data(), int(bytes.size())), int(w * h)) << tiff.error();
    const auto* image = static_cast<const dDirectImage*>(tiff.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels(0)[0], 0xFF000000u);
    EXPECT_EQ(image->pixels(1)[3], 0xFF282828u); // unit 1, luma 40
    const uint32_t red = image->pixels(3)[5];    // unit 5: luma 200, Cr 255
    // With the usual coefficients red is 200 + 1.402 * 127, about 378, and is clamped to 255.
    // Green drops to about 109, and blue keeps the luma because Cb is neutral.
    EXPECT_EQ(red >> 16 & 0xFF, 255u);
    EXPECT_LT(red >> 8 & 0xFF, 200u);
    EXPECT_EQ(red & 0xFF, 200u);
}

// A 4x1 YCbCr file without subsampling, with the coefficients given (none for null), whose
// pixels span the chroma: grey-free corners and a pure red.
std::vector<uint32_t> ycbcr_pixels(const float* luma) {
    TempTiff file({});
    TIFF* tif = TIFFOpen(file.path().c_str(), "wl");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    if (luma) TIFFSetField(tif, TIFFTAG_YCBCRCOEFFICIENTS, luma);
    // Without subsampling each unit is one pixel: Y, Cb, Cr. The first and third pixels push both
    // chroma values to their lowest and highest.
    const uint8_t units[] = {100, 0, 0, 100, 56, 200, 100, 255, 255, 30, 128, 255};
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(units), tmsize_t(sizeof units));
    TIFFClose(tif);
    auto bytes = reader_file_bytes(file.path());
    dTIFImageFile tiff;
    // A failed read gives an empty vector. Callers check for 4 pixels in the result they compare
    // against, since two failures would otherwise compare equal.
    if (tiff.read(bytes.data(), int(bytes.size())) != 4 || !tiff.image()) return {};
    const uint32_t* row = static_cast<const dDirectImage*>(tiff.image())->pixels(0);
    // Pointers do not convert to pixel values, so the braces pick the range constructor and copy
    // the four pixels.
    return {row, row + 4};
}

// Coefficients that are no luma coefficients read as the usual ones; large ones that are
// taken keep their chroma sums in range.
TEST(TiffReader, YCbCrCoefficientsOutOfTheirRangeReadAsTheDefaults) {
    const std::vector<uint32_t> defaults = ycbcr_pixels(nullptr);
    ASSERT_EQ(defaults.size(), 4u);
    const float standard[3] = {0.299f, 0.587f, 0.114f};
    EXPECT_EQ(ycbcr_pixels(standard), defaults);
    // The green factors come from 2 * (1 - c) * c / green, with c the red or blue coefficient.
    // Zero green would divide by zero; 1e-6 gives about 419000 for red, too large for an int in
    // 16.16; 1 / 1550 gives 775. A red of 1000 makes 1 - c negative.
    const struct {
        const char* name;
        float luma[3];
    } refused[] = {
        {"zero green", {0.299f, 0, 0.114f}},
        {"a factor beyond an int", {0.299f, 1e-6f, 0.114f}},
        {"factors beyond 256", {0.5f, 1 / 1550.0f, 0.5f}},
        {"red beyond one", {1000, 0.587f, 0.114f}},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ycbcr_pixels(c.luma), defaults) << c.name;
    // Green factors of 143: Cb and Cr 128 below grey add up to beyond 2^31 in 16.16 fixed
    // point, and green saturates.
    const float steep[3] = {0.5f, 0.0035f, 0.5f};
    const std::vector<uint32_t> pixels = ycbcr_pixels(steep);
    ASSERT_EQ(pixels.size(), 4u);
    // Red and blue are 100 - 128 = -28 and clamp to 0, while green rises far above 255 and clamps
    // there. A sum that wrapped round to negative would give a green of 0 instead.
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
}

TEST(TiffReader, HostileHeadersAndSizesFailCleanly) {
    const ReadLayout rgb{"",    PHOTOMETRIC_RGB, 8,     3, kNoExtra, COMPRESSION_LZW,
                         false, false,           false, 0};
    auto good = write_with_libtiff(rgb);

    // Version 43 is BigTIFF, whose header states 8-byte offsets: a classic header under it
    // is damaged.
    std::vector<uint8_t> version43 = good;
    // The file is little-endian, so byte 2 is the low byte of the version and this alone turns 42
    // into 43.
    version43[2] = 43;
    dTIFImageFile file;
    EXPECT_EQ(file.read(version43.data(), int(version43.size())), 0);
    EXPECT_EQ(file.error(), dErrMalformed);
    EXPECT_EQ(file.status()->detail(), OTiffBadHeader);

    // Every truncation of a valid file fails or reads, and never crashes.
    for (size_t n = 0; n < good.size(); n += 7) {
        // A new object for each length keeps one cut from affecting the next. The results go
        // unchecked, as either outcome is allowed; lengths start at 0, so empty input is covered
        // too.
        dTIFImageFile cut;
        cut.read(good.data(), int(n));
    }

    // A huge declared size in a small file is refused before anything is allocated.
    TempTiff big({});
    TIFF* tif = TIFFOpen(big.path().c_str(), "wl");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 60000);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 60000);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // A single strip declares all 60000 rows, though only one is written. The pixels would need
    // 60000 * 60000 * 3 = 10.8 billion bytes, and their count of 3.6 billion does not fit a signed
    // 32-bit int either.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 60000);
    std::vector<uint8_t> row(60000 * 3);
    TIFFWriteScanline(tif, row.data(), 0, 0);
    TIFFClose(tif);
    auto huge = reader_file_bytes(big.path());
    dTIFImageFile refused;
    EXPECT_EQ(refused.read(huge.data(), int(huge.size())), 0);
    EXPECT_LT(refused.error(), 0);
    EXPECT_EQ(refused.image(), nullptr);
}

TEST(TiffReader, MissingPhotometricIsInferredFromTheSamples) {
    const ReadLayout rgb{"",    PHOTOMETRIC_RGB, 8,     3, kNoExtra, COMPRESSION_NONE,
                         false, false,           false, 0};
    // Removing the tag in place: rename it to an unknown private tag.
    auto bytes = write_with_libtiff(rgb);
    // Bytes 4 to 7 of a classic header hold the offset of the first directory. The directory
    // starts with a 2-byte entry count, followed by entries of 12 bytes that each begin with their
    // tag.
    const uint32_t ifd = le32(bytes, 4);
    for (int i = 0; i < le16(bytes, ifd); ++i) {
        const size_t at = ifd + 2 + 12 * size_t(i);
        // In little-endian order these bytes make tag 0xFEFF, which lies in the private range. The
        // entry stays in place, so the tags are no longer in ascending order and the reader has to
        // accept that as well.
        if (le16(bytes, at) == TIFFTAG_PHOTOMETRIC) bytes[at] = 0xFF, bytes[at + 1] = 0xFE;
    }
    dTIFImageFile file;
    ASSERT_EQ(file.read(bytes.data(), int(bytes.size())), int(kWidth * kHeight)) << file.error();
    ASSERT_NE(file.image(), nullptr);
    EXPECT_EQ(static_cast<const dDirectImage*>(file.image())->pixels(2)[3],
              expected_direct(rgb, 3, 2));
}

TEST(TiffReader, ExtraSampleAsAlphaCopiesUnassociatedAlpha) {
    ReadLayout l{"",    PHOTOMETRIC_RGB, 8,     4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE,
                 false, false,           false, 0};
    auto bytes = write_with_libtiff(l);
    dTIFImageFile file;
    // The option has to be set before the read, which is when the pixels are converted.
    file.set_extrasample_as_alpha(true);
    ASSERT_GT(file.read(bytes.data(), int(bytes.size())), 0);
    ASSERT_NE(file.image(), nullptr);
    // Only the expectation changes here, as the file is already written. Marking alpha as
    // associated makes expected_direct leave the colours unmultiplied: at (9, 5) red stays 173
    // with alpha 100, where multiplying would give 67.
    l.extra = EXTRASAMPLE_ASSOCALPHA;
    EXPECT_EQ(static_cast<const dDirectImage*>(file.image())->pixels(5)[9],
              expected_direct(l, 9, 5));
}

TEST(TiffReader, ImageInfoReportsBitsAndCompression) {
    const ReadLayout rgba{"",    PHOTOMETRIC_RGB, 8,     4, EXTRASAMPLE_ASSOCALPHA, COMPRESSION_LZW,
                          false, false,           false, 0};
    const ReadLayout rgb{"",    PHOTOMETRIC_RGB, 8,     3, kNoExtra, COMPRESSION_PACKBITS,
                         false, false,           false, 0};
    auto a = write_with_libtiff(rgba), b = write_with_libtiff(rgb);
    dImageInfo info;
    // Zero means success here, unlike read(), where it means that no pixels were read.
    ASSERT_EQ(dImageFile::read_imageinfo(info, a.data(), int(a.size())), 0);
    EXPECT_EQ(info.file_type, dFileTIFF);
    EXPECT_EQ(info.bit_count, 32);
    EXPECT_EQ(info.compression, dCompressionLZW);
    EXPECT_EQ(info.width, int(kWidth));
    // The same info object is filled again, so values left from the first file would fail the
    // checks that follow. The bit count is samples times bits: 3 * 8 = 24, against 4 * 8 = 32
    // before.
    ASSERT_EQ(dImageFile::read_imageinfo(info, b.data(), int(b.size())), 0);
    EXPECT_EQ(info.bit_count, 24);
    EXPECT_EQ(info.compression, dCompressionPackBits);
}

} // namespace

namespace {

// A one-strip 8-bit file written by libtiff with the given tags set by the caller.
template <class Tags> std::vector<uint8_t> small_file(uint16_t samples, Tags&& tags) {
    TempTiff file({});
    TIFF* tif = TIFFOpen(file.path().c_str(), "wl");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    // The caller's tags are set before any data is written, as libtiff requires for tags that
    // describe the layout.
    tags(tif);
    // 64 bytes are more than either 4x2 layout needs, so a refusal comes from the layout and not
    // from missing data.
    std::vector<uint8_t> strip(64, 90);
    TIFFWriteRawStrip(tif, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tif);
    return reader_file_bytes(file.path());
}

TEST(TiffReader, LayoutsWithoutAConverterFailWithTheirReason) {
    auto ycbcr12 = small_file(3, [](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 2);
    });
    dTIFImageFile file;
    EXPECT_EQ(file.read(ycbcr12.data(), int(ycbcr12.size())), 0);
    // A layout the reader has no converter for is reported as a plain failure, apart from the
    // malformed error given for damaged files; the detail code tells the reasons apart.
    EXPECT_EQ(file.error(), dErrFailure);
    EXPECT_EQ(file.status()->detail(), OTiffNoConverter);

    auto rgb_two_samples =
        small_file(2, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB); });
    // The same object is used again, so the second read must replace the detail left by the first.
    // RGB needs three samples per pixel and this file has two.
    EXPECT_EQ(file.read(rgb_two_samples.data(), int(rgb_two_samples.size())), 0);
    EXPECT_EQ(file.status()->detail(), OTiffFewSamples);
}

} // namespace
