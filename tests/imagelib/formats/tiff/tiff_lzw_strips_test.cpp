// The reader's own LZW strip decoding against libtiff's TIFFReadEncodedStrip: every strip it
// takes must come out as libtiff gives it, and every strip libtiff refuses must be left to
// libtiff. The strips are made here, by libtiff's writer or code by code.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/io/input_data.h"
#include "formats/codec/codec_bridges.h"
#include "formats/tiff/tiff_lzw_strips.h"
#include "formats/tiff/tiff_reader.h"
#include "tiff_fixtures.h"

namespace lzw_strips_test {

enum class Content { Noise, Smooth, Flat };

struct Page {
    const char* name;
    uint32_t width;
    uint32_t height;
    uint16_t samples;
    uint16_t predictor;
    uint32_t rows_per_strip;
    Content content;
};

void PrintTo(const Page& p, std::ostream* os) {
    *os << p.name;
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

void set_tags(TIFF* tif, uint32_t width, uint32_t height, uint16_t samples, uint16_t predictor,
              uint32_t rows) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, predictor);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    if (samples == 4) {
        uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
}

// A file of the page written by libtiff from samples of the page's content.
std::vector<uint8_t> write_page(const Page& p) {
    TempTiff file({});
    TIFF* tif = TIFFOpen(file.path().c_str(), "w");
    set_tags(tif, p.width, p.height, p.samples, p.predictor, p.rows_per_strip);
    std::mt19937 random(p.width * 31 + p.height);
    std::vector<uint8_t> row(size_t(p.width) * p.samples);
    for (uint32_t y = 0; y < p.height; ++y) {
        for (size_t i = 0; i < row.size(); ++i) {
            const double x = double(i / p.samples), c = double(i % p.samples);
            switch (p.content) {
            case Content::Noise:
                row[i] = uint8_t(random());
                break;
            case Content::Smooth:
                row[i] = uint8_t(120 + 90 * std::sin(x / (40 + 7 * c)) * std::cos(y / 30.0) +
                                 double(random() % 5));
                break;
            case Content::Flat:
                row[i] = uint8_t(c * 40 + (x > p.width / 2 ? 1 : 0));
                break;
            }
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    return file_bytes(file.path());
}

// A file of one strip holding the given bytes as they stand.
std::vector<uint8_t> write_raw_strip(uint32_t width, uint32_t height, uint16_t predictor,
                                     const std::vector<uint8_t>& strip) {
    TempTiff file({});
    TIFF* tif = TIFFOpen(file.path().c_str(), "w");
    set_tags(tif, width, height, 3, predictor, height);
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(strip.data()), tmsize_t(strip.size()));
    TIFFClose(tif);
    return file_bytes(file.path());
}

struct StripResult {
    bool ok;
    std::vector<uint8_t> bytes;
};

// Each strip as libtiff decodes it into a zeroed buffer of a whole strip's size, as the
// reader asks for it.
std::vector<StripResult> libtiff_strips(const std::vector<uint8_t>& file) {
    TempTiff path(file);
    LibTiff lib(path.path());
    std::vector<StripResult> out;
    const tmsize_t size = TIFFStripSize(lib.get());
    for (uint32_t s = 0; s < TIFFNumberOfStrips(lib.get()); ++s) {
        std::vector<uint8_t> buffer(size_t(size), 0);
        const bool ok = TIFFReadEncodedStrip(lib.get(), s, buffer.data(), size) >= 0;
        out.push_back({ok, buffer});
    }
    return out;
}

// Each strip as the reader's own decoding gives it; not ok where it leaves the strip to
// libtiff.
std::vector<StripResult> own_strips(const std::vector<uint8_t>& file) {
    TempTiff path(file);
    LibTiff lib(path.path());
    OInputProcs procs;
    procs.set_memory(file.data(), long(file.size()));
    OTiffLzwStrips strips;
    EXPECT_TRUE(strips.setup(lib.get(), &procs));
    std::vector<StripResult> out;
    const tmsize_t size = TIFFStripSize(lib.get());
    for (uint32_t s = 0; s < TIFFNumberOfStrips(lib.get()); ++s) {
        std::vector<uint8_t> buffer(size_t(size), 0xA5);
        const bool ok = strips.read(s, buffer.data(), long(size));
        out.push_back({ok, buffer});
    }
    return out;
}

class LzwPages : public ::testing::TestWithParam<Page> {};

TEST_P(LzwPages, EveryStripIsTakenAndDecodesAsLibtiffDecodesIt) {
    const std::vector<uint8_t> file = write_page(GetParam());
    const std::vector<StripResult> expected = libtiff_strips(file);
    const std::vector<StripResult> got = own_strips(file);
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_FALSE(got.empty());
    for (size_t s = 0; s < got.size(); ++s) {
        ASSERT_TRUE(expected[s].ok) << "strip " << s;
        ASSERT_TRUE(got[s].ok) << "strip " << s;
        EXPECT_EQ(got[s].bytes, expected[s].bytes) << "strip " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LzwPages,
    ::testing::Values(Page{"one_pixel", 1, 1, 3, 2, 1, Content::Noise},
                      Page{"noise_rgb_predicted", 33, 17, 3, 2, 5, Content::Noise},
                      Page{"noise_rgba_plain", 29, 9, 4, 1, 4, Content::Noise},
                      Page{"smooth_rgb_predicted", 500, 40, 3, 2, 16, Content::Smooth},
                      Page{"smooth_rgba_predicted", 300, 31, 4, 2, 8, Content::Smooth},
                      Page{"smooth_rgb_plain_one_strip", 257, 64, 3, 1, 64, Content::Smooth},
                      Page{"flat_rgb_predicted", 1000, 12, 3, 2, 5, Content::Flat},
                      Page{"flat_rgba_plain", 700, 9, 4, 1, 9, Content::Flat},
                      Page{"grey_predicted", 77, 13, 1, 2, 6, Content::Smooth},
                      Page{"noise_rgb_many_table_clears", 2000, 12, 3, 1, 12, Content::Noise}),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

// Codes packed most significant bit first at the widths a TIFF LZW decoder expects: 9 bits
// after Clear, one more as the table's next entry reaches 511, 1023 and 2047.
std::vector<uint8_t> pack(const std::vector<uint32_t>& codes) {
    std::vector<uint8_t> out;
    uint64_t bits = 0;
    int count = 0;
    int width = 9;
    int next = 0; // no table before the first Clear
    bool first = false;
    for (uint32_t code : codes) {
        bits = bits << width | code;
        count += width;
        while (count >= 8) {
            out.push_back(uint8_t(bits >> (count - 8)));
            count -= 8;
        }
        if (code == 256) {
            next = 258;
            width = 9;
            first = true;
            continue;
        }
        if (code == 257 || next == 0) continue;
        if (first) {
            first = false;
            continue;
        }
        if (++next == (1 << width) - 1 && width < 12) ++width;
    }
    if (count > 0) out.push_back(uint8_t(bits << (8 - count)));
    return out;
}

// Codes of 9 bits packed least significant bit first, as old files hold them (few enough
// codes that the width never grows).
std::vector<uint8_t> pack_old_style(const std::vector<uint32_t>& codes) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (uint32_t code : codes) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            out.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) out.push_back(uint8_t(bits));
    return out;
}

// Codes of the literals of bytes, after a Clear.
std::vector<uint32_t> literals(size_t count, uint32_t seed) {
    std::vector<uint32_t> codes{256};
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i)
        codes.push_back(random() % 256);
    return codes;
}

std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Crafted {
    const char* name;
    uint32_t width; // of three samples; the strip holds four rows
    uint16_t predictor;
    std::vector<uint8_t> strip;
    bool taken; // whether the reader's decoding takes it
};

void PrintTo(const Crafted& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Crafted> crafted_strips() {
    // 16 pixels x 4 rows: 192 bytes.
    const std::vector<uint32_t> full = literals(192, 1);
    std::vector<uint8_t> garbage(300);
    std::mt19937 random(5);
    for (auto& b : garbage)
        b = uint8_t(random());
    garbage[0] = 0x80; // a Clear first, so that the codes after it are read
    std::vector<uint8_t> cut = pack(full + std::vector<uint32_t>{257});
    cut.resize(cut.size() / 2);
    // Strings of the table (258 "ab", 259 "bc", 260 "ca", ...), then from 264 on each code
    // the one being defined (kwkwk), ever longer, the last crossing the strip's end.
    const std::vector<uint32_t> table_codes =
        std::vector<uint32_t>{256, 'a', 'b', 'c', 258, 259, 260, 260, 263, 264, 265, 266};
    std::vector<uint32_t> long_strings = table_codes;
    for (uint32_t c = 267; long_strings.size() < 40; ++c)
        long_strings.push_back(c);
    return {
        {"literals_with_end", 16, 1, pack(full + std::vector<uint32_t>{257}), true},
        {"literals_without_end", 16, 1, pack(full), true},
        {"literals_predicted", 16, 2, pack(full + std::vector<uint32_t>{257}), true},
        {"codes_after_the_strip_is_full", 16, 1,
         pack(full + std::vector<uint32_t>{300, 4000, 256, 257, 1}), true},
        {"clear_codes_in_the_middle", 16, 1,
         pack(literals(50, 2) + literals(0, 3) + literals(142, 4) + std::vector<uint32_t>{257}),
         true},
        {"table_and_kwkwk_strings", 16, 2, pack(long_strings), true},
        {"end_before_the_strip_is_full", 16, 1, pack(literals(100, 1) + std::vector<uint32_t>{257}),
         false},
        {"truncated", 16, 1, cut, false},
        {"code_not_yet_in_the_table", 16, 1, pack({256, 65, 300, 66, 257}), false},
        {"clear_then_a_table_code", 16, 1, pack({256, 258, 65, 257}), false},
        {"no_clear_first", 16, 1, pack(std::vector<uint32_t>(192, 65)), false},
        {"garbage", 16, 1, garbage, false},
        // 4800 literals: the table passes 4096 entries without a Clear, which libtiff takes.
        {"table_overflow", 400, 1, pack(literals(400 * 12, 6)), false},
    };
}

class CraftedStrips : public ::testing::TestWithParam<Crafted> {};

TEST_P(CraftedStrips, AreTakenOnlyWhereLibtiffDecodesThemAndThenAlike) {
    const Crafted& c = GetParam();
    const std::vector<uint8_t> file = write_raw_strip(c.width, 4, c.predictor, c.strip);
    const std::vector<StripResult> expected = libtiff_strips(file);
    const std::vector<StripResult> got = own_strips(file);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(got[0].ok, c.taken);
    if (got[0].ok) {
        EXPECT_TRUE(expected[0].ok);
        EXPECT_EQ(got[0].bytes, expected[0].bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CraftedStrips, ::testing::ValuesIn(crafted_strips()),
                         [](const ::testing::TestParamInfo<Crafted>& info) {
                             return std::string(info.param.name);
                         });

// A page of two strips of 16 x 2 pixels holding the given bytes, read by the reader and by
// libtiff alone strip after strip: the same success, and the same pixels.
void expect_page_read_as_libtiff_reads_it(const std::vector<uint8_t>& first,
                                          const std::vector<uint8_t>& second) {
    TempTiff path({});
    TIFF* tif = TIFFOpen(path.path().c_str(), "w");
    set_tags(tif, 16, 4, 3, 1, 2);
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(first.data()), tmsize_t(first.size()));
    TIFFWriteRawStrip(tif, 1, const_cast<uint8_t*>(second.data()), tmsize_t(second.size()));
    TIFFClose(tif);
    const std::vector<uint8_t> file = file_bytes(path.path());

    const std::vector<StripResult> strips = libtiff_strips(file);
    ASSERT_EQ(strips.size(), 2u);
    const bool expected_ok = strips[0].ok && strips[1].ok;
    InputData in(file.data(), int(file.size()));
    OTiffRdr r;
    r.bind(&in, input_data_read, input_data_seek);
    std::vector<uint32_t> pixels(16 * 4);
    ASSERT_TRUE(r.open() && r.select_page(0));
    ASSERT_EQ(r.read_direct(pixels.data(), 16, 4), expected_ok);
    if (!expected_ok) return;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* s = strips[i / 32].bytes.data() + i % 32 * 3;
        EXPECT_EQ(pixels[i], 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2])
            << "pixel " << i;
    }
}

// libtiff settles on the bit order of the first strip it decodes for the whole page.
TEST(LzwStripOrder, AnOldStyleStripAfterANewOneIsDecodedAsLibtiffAloneWould) {
    const std::vector<uint32_t> codes = literals(96, 7) + std::vector<uint32_t>{257};
    expect_page_read_as_libtiff_reads_it(pack(codes), pack_old_style(codes));
}

TEST(LzwStripOrder, ANewStyleStripAfterAnOldOneIsDecodedAsLibtiffAloneWould) {
    const std::vector<uint32_t> codes = literals(96, 8) + std::vector<uint32_t>{257};
    expect_page_read_as_libtiff_reads_it(pack_old_style(codes), pack(codes));
}

TEST(LzwStripOrder, OldStyleStripsAloneReadAsBefore) {
    const std::vector<uint32_t> codes = literals(96, 9) + std::vector<uint32_t>{257};
    expect_page_read_as_libtiff_reads_it(pack_old_style(codes), pack_old_style(codes));
}

} // namespace lzw_strips_test
