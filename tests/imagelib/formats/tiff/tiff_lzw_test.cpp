/*
 * Runs the library's TIFF writer on 8-bit samples in memory and checks its LZW codes and
 * horizontal differencing. The round trips build pixels, write them, and let libtiff decode the
 * result and encode the same pixels for a comparison of size. Narrower tests cut the first strip
 * out of the file and read single codes at computed bit positions, which pins where the code width
 * grows. The predictor tests call the differencing directly or expect unsupported sample sizes to
 * be refused. Writing follows a fixed order: open, set the tags, write the directory, write the
 * rows, finish the directory.
 */
#include <gtest/gtest.h>

#include "formats/tiff/tiff_lzw.h"
#include "formats/tiff/tiff_predictor_rows.h"
#include "tiff_fixtures.h"

namespace {

struct Layout {
    const char* name;
    int width;
    int height;
    uint16_t samples;
    // 1 stores samples as they are, 2 stores differences from the pixel to the left.
    uint16_t predictor;
};

// Lets a failing test print the layout's name instead of its raw bytes.
void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

// Writes interleaved 8-bit samples row by row with our writer: the file's bytes.
std::vector<uint8_t> write_ours(const Layout& l, const std::vector<uint8_t>& samples,
                                uint32_t rows) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    uint16_t photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    // The chain stops at the first setter that fails. The numbers are TIFF tags: 258 bits per
    // sample, 259 compression (5 is LZW), 317 predictor, 262 photometric, 277 samples per pixel,
    // 278 rows per strip.
    bool ok = w.open() && w.set_image_size(l.width, l.height) && w.set_value(258, OTiffShort, 8) &&
              w.set_value(259, OTiffShort, 5) && w.set_value(317, OTiffShort, l.predictor) &&
              w.set_value(262, OTiffShort, photometric) &&
              w.set_value(277, OTiffShort, l.samples) && w.set_value(278, OTiffLong, rows);
    // RGB accounts for three samples, so the fourth has to be declared as an extra one (tag 338).
    if (l.samples == 4) {
        uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        ok = ok && w.set_array(338, OTiffShort, 1, &alpha);
    }
    ok = ok && w.write_directory();
    size_t line = size_t(l.width) * l.samples;
    std::vector<uint8_t> row(line);
    for (int y = 0; ok && y < l.height; ++y) {
        // The scratch row keeps samples untouched whatever happens to the buffer during the write:
        // differencing works in place, and the caller later compares samples with the decoded
        // image.
        std::memcpy(row.data(), samples.data() + y * line, line);
        ok = w.write_scanline(row.data(), y);
    }
    ok = ok && w.finish_directory();
    // A failure at any step ends up here as an empty vector, which callers can test for.
    return ok ? GrowingMemory::bytes(w) : std::vector<uint8_t>{};
}

// The same image written by libtiff's own LZW: the total of its strip byte counts.
uint64_t libtiff_lzw_size(const Layout& l, const std::vector<uint8_t>& samples, uint32_t rows) {
    TempTiff file({});
    TIFF* tif = TIFFOpen(file.path().c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(l.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(l.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, l.predictor);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    if (l.samples == 4) {
        uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    size_t line = size_t(l.width) * l.samples;
    std::vector<uint8_t> row(line);
    for (int y = 0; y < l.height; ++y) {
        std::memcpy(row.data(), samples.data() + y * line, line);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // Closing flushes the last strip and the directory, so the file is complete only after this
    // and has to be opened anew to read its counts.
    TIFFClose(tif);
    LibTiff back(file.path());
    // TIFFGetField points this at an array owned by the open handle, so it must not be freed or
    // used after the handle closes.
    uint64_t* counts = nullptr;
    TIFFGetField(back.get(), TIFFTAG_STRIPBYTECOUNTS, &counts);
    // Adding up the strips alone leaves out headers and directories, which may differ in size
    // between the two writers.
    uint64_t total = 0;
    for (uint32_t i = 0; i < TIFFNumberOfStrips(back.get()); ++i)
        total += counts[i];
    return total;
}

uint64_t our_strip_bytes(const std::string& path) {
    LibTiff tif(path);
    uint64_t* counts = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &counts);
    uint64_t total = 0;
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tif.get()); ++i)
        total += counts[i];
    return total;
}

class TiffLzwRoundTrip : public testing::TestWithParam<Layout> {};

TEST_P(TiffLzwRoundTrip, LibtiffDecodesTheSamePixelsAtTheSameSize) {
    const Layout& l = GetParam();
    auto samples = test_pixels(l.width, l.height, l.samples, l.width);
    // An image of 40 rows becomes strips of 16, 16 and 8, so the encoder also has to restart
    // between strips and cope with a short last one.
    uint32_t rows = 16;
    auto bytes = write_ours(l, samples, rows);
    ASSERT_FALSE(bytes.empty());
    TempTiff file(bytes);
    LibTiff tif(file.path());
    ASSERT_TRUE(tif.get());
    EXPECT_EQ(COMPRESSION_LZW, tif.u16(TIFFTAG_COMPRESSION));
    EXPECT_EQ(l.predictor, tif.u16(TIFFTAG_PREDICTOR));
    EXPECT_EQ(samples, tif.rows());
    // The same algorithm as libtiff's: the sizes agree within a few percent.
    double ours = double(our_strip_bytes(file.path()));
    double theirs = double(libtiff_lzw_size(l, samples, rows));
    // With 10000 bytes from libtiff, about 9700 to 10300 of ours pass.
    EXPECT_NEAR(1.0, ours / theirs, 0.03) << ours << " vs " << theirs;
}

// The one-pixel-wide layout has no left neighbour to difference from. The large one puts 1201 x 3
// x 16 = 57648 bytes in a strip, far more than the 4096 codes that 12 bits can number.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffLzwRoundTrip,
    testing::Values(Layout{"grey", 64, 40, 1, 2}, Layout{"grey_odd", 1, 33, 1, 2},
                    Layout{"rgb", 97, 50, 3, 2}, Layout{"rgb_odd", 3, 17, 3, 2},
                    Layout{"rgba", 257, 70, 4, 2}, Layout{"rgba_plain", 31, 20, 4, 1},
                    Layout{"large_rgb", 1201, 64, 3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The raw bytes of the first strip of a one-sample image written with predictor 1.
std::vector<uint8_t> first_strip(const std::vector<uint8_t>& samples, int width, int height) {
    // Rows per strip equal to the height puts the whole image in one strip, and predictor 1 hands
    // the encoder the samples unchanged, so the tests can predict the codes.
    Layout l{"raw", width, height, 1, 1};
    auto bytes = write_ours(l, samples, uint32_t(height));
    TempTiff file(bytes);
    LibTiff tif(file.path());
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_STRIPOFFSETS, &offsets);
    TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &counts);
    return {bytes.begin() + long(offsets[0]), bytes.begin() + long(offsets[0] + counts[0])};
}

// The code of width bits at bit position at, most significant bit first.
int code_at(const std::vector<uint8_t>& bytes, size_t at, int width) {
    // Bit 9, for example, is in byte 1 (9 / 8) at shift 6 (7 - 9 % 8).
    int code = 0;
    for (int i = 0; i < width; ++i, ++at)
        code = code << 1 | (bytes[at / 8] >> (7 - at % 8) & 1);
    return code;
}

TEST(TiffLzw, OneByteIsClearTheByteAndEndOfInformation) {
    auto strip = first_strip({0xA5}, 1, 1);
    // Three codes of 9 bits are 27 bits, padded to 4 bytes: 0x80, 0x29, 0x60, 0x20.
    ASSERT_EQ(4u, strip.size());
    EXPECT_EQ(256, code_at(strip, 0, 9));
    EXPECT_EQ(0xA5, code_at(strip, 9, 9));
    EXPECT_EQ(257, code_at(strip, 18, 9));
}

TEST(TiffLzw, WidthGrowsToTenBitsAfterCode511) {
    // 255 bytes whose adjacent pairs all differ: 254 new strings, the last of them code 511.
    std::vector<uint8_t> run(255);
    for (int i = 0; i < 255; ++i)
        run[i] = uint8_t(i);
    // New strings are numbered from 258, after Clear (256) and End of Information (257), so 254 of
    // them fill 258 to 511.
    auto strip = first_strip(run, 255, 1);
    // Clear and 254 codes of 9 bits, then the last byte and End of Information at 10.
    EXPECT_EQ(254, code_at(strip, 9 * 255, 10));
    EXPECT_EQ(257, code_at(strip, 9 * 255 + 10, 10));
}

TEST(TiffLzw, EndOfInformationFollowsTheWidthOfTheLastCodesEntry) {
    // 254 bytes: the last code is written at 9 bits, but the entry a decoder adds for it is
    // 511, so End of Information comes at 10 bits.
    std::vector<uint8_t> run(254);
    for (int i = 0; i < 254; ++i)
        run[i] = uint8_t(i);
    auto strip = first_strip(run, 254, 1);
    EXPECT_EQ(253, code_at(strip, 9 * 254, 9));
    // Clear and the 254 byte codes take 255 x 9 = 2295 bits. The width matters here: 257 written
    // in 10 bits would read as 128 if just 9 were taken.
    EXPECT_EQ(257, code_at(strip, 9 * 255, 10));
}

TEST(TiffLzw, IncompressibleDataClearsTheTableWhenTheRatioStopsImproving) {
    std::vector<uint8_t> noise(30000);
    unsigned state = 7;
    for (auto& b : noise) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 23);
    }
    // One strip holds all 30000 bytes, so the table has to be cleared on the way. If encoder and
    // decoder disagreed about where, the pixels after that point would come out wrong.
    Layout l{"noise", 300, 100, 1, 1};
    auto bytes = write_ours(l, noise, 100);
    TempTiff file(bytes);
    LibTiff tif(file.path());
    EXPECT_EQ(noise, tif.rows());
}

TEST(TiffPredictor, DifferencesEachSampleFromTheSamePixelBefore) {
    OTiffPredictorState rgba{2, 4, 12, 8};
    uint8_t row[12] = {10, 20, 30, 40, 11, 19, 35, 40, 0, 0, 0, 255};
    // Differences wrap modulo 256 and use the original neighbour: 19 - 20 gives 255, and the third
    // pixel's first sample is 0 - 11 = 245, not 0 minus the 1 already stored in its place.
    tiff_horizontal_difference(rgba, row, 12);
    const uint8_t expected[12] = {10, 20, 30, 40, 1, 255, 5, 0, 245, 237, 221, 215};
    EXPECT_EQ(0, std::memcmp(expected, row, 12));

    OTiffPredictorState sixteen{2, 1, 6, 16};
    uint16_t values[3] = {1000, 999, 65535};
    // Here the unit is a 16-bit word in the host's byte order, wrapping modulo 65536: 999 - 1000
    // gives 65535, and 65535 - 999 gives 64536.
    tiff_horizontal_difference(sixteen, reinterpret_cast<uint8_t*>(values), 6);
    EXPECT_EQ(1000, values[0]);
    EXPECT_EQ(65535, values[1]);
    EXPECT_EQ(65536 - 999 + 65535 - 65536, values[2]);
}

TEST(TiffPredictor, ADirectoryItCannotDifferenceIsNotWritten) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    testing::internal::CaptureStderr();
    // The setters accept 4 bits with predictor 2 one by one; the combination is refused when the
    // directory is written.
    ASSERT_TRUE(w.open() && w.set_image_size(4, 4) && w.set_value(258, OTiffShort, 4) &&
                w.set_value(259, OTiffShort, 5) && w.set_value(317, OTiffShort, 2));
    EXPECT_FALSE(w.write_directory());
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStderr().find("Horizontal differencing"));
    // The scheme reported the failure itself; the status stays clear.
    EXPECT_EQ(0, w.status.code);
    // 8 bytes are the TIFF header alone, so nothing of the refused directory reached the memory.
    EXPECT_EQ(8, w.procs.memory.length);
}

TEST(TiffPredictor, RefusesSamplesItCannotDifference) {
    OTiffDirState dir;
    dir.predictor = 2;
    dir.bits_per_sample = 4;
    OTiffPredictorState state;
    EXPECT_FALSE(tiff_predictor_setup(&state, dir, 10));
    // Back to a supported depth, so that the second refusal can come from the predictor value
    // alone.
    dir.bits_per_sample = 8;
    dir.predictor = 3;
    EXPECT_FALSE(tiff_predictor_setup(&state, dir, 10));
}

} // namespace
