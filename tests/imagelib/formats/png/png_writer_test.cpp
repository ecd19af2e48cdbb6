/*
 * Checks the PNG writer mostly by writing a synthetic image to memory and then either reading the
 * bytes back with the same class or inspecting the chunks and inflated rows directly. The helpers
 * build repeatable images, run the write, and flatten decoded images into vectors that compare in
 * one step. Tests call set_image first and then adjust the header or options, because set_image
 * already settles a colour type and bit depth from the image. The later tests cover ancillary
 * chunks, filter and zlib settings, error codes, progress reports and files on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/fixed_colormaps.h"
#include "formats/png/png_image_file.h"
#include "support/png_fixtures.h"
#include "support/progress_recorder.h"
#include "support/temp_dir.h"

using namespace png_fixture;

namespace {

// Fills all 32 bits of each pixel, alpha included, from a linear congruential sequence with a
// fixed seed. Unsigned arithmetic wraps by definition, so each run gives the same pixels: the
// first is 7 * 214013 + 2531011 = 4029102.
dDirectImage writer_direct_image(int w, int h) {
    dDirectImage image;
    image.set_dimension(w, h, nullptr);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels(y)[x] = (seed = seed * 214013u + 2531011u);
    return image;
}

// Each pixel holds a palette index in its low byte and a varying value in its high byte. With 4
// colours, x = 2 and y = 1 give index 5 % 4 = 1 and high byte 101, so 0x6501. The index stays
// below colors, so no pixel points past the colormap.
dPseudoImage pseudo_image(int w, int h, int colors) {
    dPseudoImage image;
    image.set_dimension(w, h, nullptr);
    dColormap map(colors);
    for (int i = 0; i < colors; ++i)
        map.set_color(i, i * 40 % 256, 255 - i * 16, i * 9 % 256, 255);
    image.set_colormap(map);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels(y)[x] = uint16_t(((x + 3 * y) % colors) | ((x * 50 + y) % 256) << 8);
    return image;
}

// Writes into a 1 MiB buffer and trims it to the count returned. A failed write is recorded as a
// non-fatal failure and yields an empty vector, so the calling test carries on with no bytes.
Bytes written(const dPNGImageFile& file) {
    Bytes out(1 << 20);
    const int n = file.write(out.data(), int(out.size()));
    EXPECT_GT(n, 0) << file.error_message();
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// Copies row by row through pixels(y), so nothing here depends on how rows are laid out in memory.
// A null image or one of another kind fails the cast and gives an empty vector, which then shows
// up as a mismatch in the caller.
std::vector<uint32_t> direct_pixels(const dImage* image) {
    std::vector<uint32_t> out;
    auto* d = dynamic_cast<const dDirectImage*>(image);
    for (int y = 0; d && y < d->height(); ++y)
        out.insert(out.end(), d->pixels(y), d->pixels(y) + d->width());
    return out;
}

// Keeps the full 16-bit values, index and high byte together, so comparisons cover both. Null or a
// direct image gives an empty vector.
std::vector<uint16_t> pseudo_pixels(const dImage* image) {
    std::vector<uint16_t> out;
    auto* p = dynamic_cast<const dPseudoImage*>(image);
    for (int y = 0; p && y < p->height(); ++y)
        out.insert(out.end(), p->pixels(y), p->pixels(y) + p->width());
    return out;
}

// Takes red, green and blue from bits 16, 8 and 0 and ignores the alpha in the top byte.
int grey_of(uint32_t p) {
    return dLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

} // namespace

// Every colour type a direct image can take, at 8 and 16 bits, interlaced or not: the
// file read back gives each pixel as the writer's rule makes it.
TEST(PNGWriter, DirectImagesRoundTripInEveryForm) {
    const dDirectImage image = writer_direct_image(11, 6);
    for (int color_type : {0, 2, 4, 6}) {
        for (int depth : {8, 16}) {
            for (int interlace : {0, 1}) {
                dPNGImageFile out;
                out.set_image(&image, false);
                // Must follow set_image, so that the form under test replaces the header chosen
                // from the image.
                out.set_IHDR(depth, color_type, interlace, 0, 0);
                const Bytes png = written(out);
                dPNGImageFile in;
                // The comparison below needs a direct image whatever the colour type, since
                // direct_pixels returns nothing for another kind.
                in.set_read_ops(dPNGReadDirect);
                ASSERT_EQ(in.read(png.data(), int(png.size())), int(png.size()));
                EXPECT_EQ(in.bit_depth(), depth);
                EXPECT_EQ(in.interlace_type(), interlace);
                std::vector<uint32_t> expected;
                for (uint32_t p : direct_pixels(&image)) {
                    const uint32_t g = uint32_t(grey_of(p));
                    // Only colour types 4 and 6 store alpha; the others must come back opaque. For
                    // 0x80102030, type 6 expects the same value and type 2 expects 0xFF102030.
                    const uint32_t alpha = color_type >= 4 ? p & 0xFF000000u : 0xFF000000u;
                    expected.push_back((color_type == 0 || color_type == 4)
                                           ? alpha | g << 16 | g << 8 | g
                                           : alpha | (p & 0xFFFFFF));
                }
                EXPECT_EQ(direct_pixels(in.image()), expected)
                    << "colour type " << color_type << " depth " << depth << " interlace "
                    << interlace;
            }
        }
    }
}

TEST(PNGWriter, PseudoImagesRoundTripAsPalettes) {
    struct Case {
        int colors;
        int depth;
    };
    // Each count is paired with the depth expected from it: 16 colours fill 4 bits exactly, while
    // 200 need 8.
    for (Case c : {Case{2, 1}, Case{4, 2}, Case{16, 4}, Case{200, 8}}) {
        const dPseudoImage image = pseudo_image(9, 5, c.colors);
        dPNGImageFile out;
        out.set_image(&image, false);
        ASSERT_EQ(out.bit_depth(), c.depth);
        const Bytes png = written(out);
        dPNGImageFile in;
        ASSERT_GT(in.read(png.data(), int(png.size())), 0);
        EXPECT_EQ(in.color_type(), 3);
        EXPECT_EQ(in.image()->colormap()->size(), c.colors);
        EXPECT_EQ((*in.image()->colormap())[1].g, 255 - 16);
        std::vector<uint16_t> expected;
        // The palette file carries the index but not the high byte, so each pixel returns with
        // 0xFF there: 0x6501 becomes 0xFF01.
        for (uint16_t p : pseudo_pixels(&image))
            expected.push_back(uint16_t((p & 0xFF) | 0xFF00));
        EXPECT_EQ(pseudo_pixels(in.image()), expected) << c.colors << " colours";
    }
}

TEST(PNGWriter, RowsOfDirectImagesAreUnfilteredSamples) {
    dDirectImage image;
    image.set_dimension(2, 1, nullptr);
    image.pixels(0)[0] = 0x80102030;
    image.pixels(0)[1] = 0xFFA0B0C0;
    dPNGImageFile file;
    file.set_image(&image, false);
    // The leading 0 is the row's filter type. Samples follow as red, green, blue, alpha, so
    // 0x80102030 becomes 10 20 30 80.
    EXPECT_EQ(raw_image_data(written(file)),
              (Bytes{0, 0x10, 0x20, 0x30, 0x80, 0xA0, 0xB0, 0xC0, 0xFF}));
    // 16-bit samples are v x 257, so 0..255 spans the whole range.
    file.set_bit_depth(16);
    EXPECT_EQ(raw_image_data(written(file)),
              (Bytes{0, 0x10, 0x10, 0x20, 0x20, 0x30, 0x30, 0x80, 0x80, 0xA0, 0xA0, 0xB0, 0xB0,
                     0xC0, 0xC0, 0xFF, 0xFF}));
}

// A 16-bit file keyed on white keeps its transparent pixels through a read and a write.
TEST(PNGWriter, SixteenBitWhiteKeySurvivesARoundTrip) {
    for (int color_type : {0, 2}) {
        // Three pixels of big-endian samples, of which only the first is white in every sample. In
        // the RGB row the second pixel has full green but half red and blue, so it must not match
        // the key.
        const Bytes row = color_type == 0
                              ? Bytes{0xFF, 0xFF, 0x80, 0x00, 0, 0}
                              : Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0xFF,
                                      0xFF, 0x80, 0x00, 0,    0,    0,    0,    0,    0};
        // The key holds one 16-bit sample for grey and three for RGB.
        const Bytes key = color_type == 0 ? Bytes{0xFF, 0xFF} : Bytes(6, 0xFF);
        const Bytes png = file({ihdr(3, 1, 16, color_type), chunk("tRNS", key), idat({row})});
        dPNGImageFile first;
        first.set_read_ops(dPNGReadDirect);
        ASSERT_GT(first.read(png.data(), int(png.size())), 0);
        // The object that did the reading is written as it stands, so the transparency has to come
        // from what it kept of the first file.
        const Bytes again = written(first);
        dPNGImageFile second;
        second.set_read_ops(dPNGReadDirect);
        ASSERT_GT(second.read(again.data(), int(again.size())), 0);
        const std::vector<uint32_t> alphas = {0, 0xFF000000u, 0xFF000000u};
        for (const dPNGImageFile* f : {&first, &second}) {
            const std::vector<uint32_t> pixels = direct_pixels(f->image());
            ASSERT_EQ(pixels.size(), 3u);
            for (size_t x = 0; x < 3; ++x)
                EXPECT_EQ(pixels[x] & 0xFF000000u, alphas[x]) << color_type << " pixel " << x;
        }
    }
}

TEST(PNGWriter, GreyBitsOfPseudoImagesRankByLuminance) {
    dPseudoImage image;
    image.set_dimension(4, 1, nullptr);
    dColormap map(2);
    map.set_color(0, 255, 255, 255, 255);
    map.set_color(1, 0, 0, 0, 255);
    image.set_colormap(map);
    // Entry 0 is white and entry 1 black, the reverse of grey sample order. Indices 0, 1, 1, 0
    // must become bits 1, 0, 0, 1, packed from the top as 0x90; copying the indices would give
    // 0x60.
    const uint16_t indices[4] = {0, 1, 1, 0};
    std::memcpy(image.pixels(0), indices, sizeof indices);
    dPNGImageFile file;
    file.set_image(&image, false);
    file.set_color_type(0);
    ASSERT_EQ(file.bit_depth(), 1);
    EXPECT_EQ(raw_image_data(written(file)), (Bytes{0, 0x90})) << "white 1, black 0";
}

TEST(PNGWriter, PaletteWithoutColormapIsGrey) {
    dPseudoImage image;
    image.set_dimension(2, 2, nullptr);
    std::memset(image.buffer(), 0x40, size_t(image.size()));
    dPNGImageFile file;
    file.set_image(&image, false);
    const Bytes png = written(file);
    for (const Chunk& c : chunks_of(png))
        if (c.type == "PLTE") {
            ASSERT_EQ(c.data.size(), 768u);
            // Entries are three bytes each, so this is the green of entry 200, which equals its
            // index in a grey ramp of 256 entries.
            EXPECT_EQ(c.data[3 * 200 + 1], 200);
        }
}

TEST(PNGWriter, SingleColourPaletteAtOneBit) {
    // With one colour every index is 0. One bit could address two entries, but the palette must
    // still come back with one.
    const dPseudoImage image = pseudo_image(3, 2, 1);
    dPNGImageFile file;
    file.set_image(&image, false);
    ASSERT_EQ(file.bit_depth(), 1);
    const Bytes png = written(file);
    dPNGImageFile in;
    ASSERT_GT(in.read(png.data(), int(png.size())), 0);
    EXPECT_EQ(in.image()->colormap()->size(), 1);
}

TEST(PNGWriter, AllChunksThenPrivateChunksBeforeTheImageData) {
    const dPseudoImage image = pseudo_image(5, 4, 16);
    dPNGImageFile out;
    out.set_image(&image, false);
    dPNGColor16 background;
    background.index = 3;
    out.set_background(&background);
    out.set_cHRM(0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    out.set_file_gamma(0.45455);
    const uint16_t freq[16] = {1, 2, 3};
    out.set_hist(freq, 16);
    out.set_resolution(1, 2835, 2835);
    dPNGColor8 bits;
    bits.red = bits.green = bits.blue = 8;
    out.set_sig_bit(&bits);
    dPNGTime time;
    time.year = 2026, time.month = 12, time.day = 14;
    out.set_mod_time(&time);
    const unsigned char alphas[3] = {0, 50, 100};
    // Three alphas for a palette of 16: tRNS may be shorter than the palette, unlike the 20
    // entries refused in ChunksThatDoNotFitThePaletteAreLeftOut.
    out.set_trans(alphas, 3, nullptr);
    dPNGText texts[3];
    texts[0].key = "Software", texts[0].text = "Composer";
    texts[1].compression = 1, texts[1].key = "Comment", texts[1].text = "squeezed";
    texts[2].key = "", texts[2].text = "no keyword";
    out.set_text(texts, 3);
    out.set_offset(0, 10, 20);
    dPNGpChunk entries[3];
    const char* data[3] = {"first", "", "third"};
    for (int i = 0; i < 3; ++i) {
        // Copies exactly four characters, with no terminator.
        std::memcpy(entries[i].name, i == 1 ? "prVt" : "glDA", 4);
        entries[i].length = int(std::strlen(data[i]));
        entries[i].data = entries[i].length ? (unsigned char*)data[i] : nullptr;
        out.add_pchunk(&entries[i]);
    }
    const Bytes png = written(out);
    EXPECT_EQ(out.warning_count(), 2) << "the text without keyword, the empty private chunk";
    // PNG wants gAMA, sBIT and cHRM before PLTE, and tRNS, bKGD and hIST after it. The private
    // chunks keep the order they were added in. The text without a keyword is dropped, while the
    // empty prVt is still written despite its warning.
    EXPECT_EQ(types_of(png),
              (std::vector<std::string>{"IHDR", "gAMA", "sBIT", "cHRM", "PLTE", "tRNS", "bKGD",
                                        "hIST", "oFFs", "pHYs", "tIME", "tEXt", "zTXt", "glDA",
                                        "prVt", "glDA", "IDAT", "IEND"}));

    dPNGImageFile in;
    ASSERT_GT(in.read(png.data(), int(png.size())), 0);
    ASSERT_EQ(in.num_pchunk(), 3);
    EXPECT_EQ(std::string((const char*)in.pchunk(2)->data, 5), "third");
    EXPECT_EQ(in.pchunk(1)->length, 0);
    ASSERT_EQ(in.num_text(), 2);
    EXPECT_EQ(in.text()[1].compression, 1);
    EXPECT_STREQ(in.text()[1].text, "squeezed");
    EXPECT_EQ(in.background()->index, 3);
    EXPECT_EQ(in.num_hist(), 0) << "hIST is not read";
    EXPECT_EQ(in.num_trans(), 3);
    EXPECT_EQ(in.offset_y(), 20u);
    EXPECT_EQ(in.mod_time()->day, 14);
    // cHRM stores values as integers scaled by 100000, so the tolerance is one stored unit.
    EXPECT_NEAR(in.red_x(), 0.64, 1e-5);
    EXPECT_EQ(in.sig_bit()->green, 8);
}

TEST(PNGWriter, ChunksThatDoNotFitThePaletteAreLeftOut) {
    const dPseudoImage image = pseudo_image(4, 4, 16);
    dPNGImageFile out;
    out.set_image(&image, false);
    const unsigned char alphas[20] = {};
    // Twenty entries exceed the 16 of the palette. The write still succeeds, with tRNS and hIST
    // omitted and the image data present.
    out.set_trans(alphas, 20, nullptr);
    const uint16_t freq[20] = {};
    out.set_hist(freq, 20);
    const std::vector<std::string> types = types_of(written(out));
    EXPECT_EQ(std::count(types.begin(), types.end(), "tRNS"), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), "hIST"), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), "IDAT"), 1);
}

TEST(PNGWriter, FilterAndZlibSettingsReachTheData) {
    dDirectImage image;
    image.set_dimension(64, 8, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            image.pixels(y)[x] = 0xFF000000u | uint32_t(x * 4 + y);
    dPNGImageFile file;
    file.set_image(&image, false);
    file.set_filter_value(0x10); // sub only
    file.set_zlib(0, 8, 15, 9, 0);
    const Bytes png = written(file);
    const Bytes raw = raw_image_data(png);
    // Each row is one filter byte plus 64 pixels of 4 bytes, 257 in all, so the filter bytes sit
    // at multiples of 257. Value 1 there is the Sub filter.
    ASSERT_EQ(raw.size(), 8u * (1 + 64 * 4));
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(raw[size_t(y) * (1 + 64 * 4)], 1) << y;
    EXPECT_GT(png.size(), raw.size()) << "level 0 stores the data";

    file.set_filter_value(0);
    file.set_zlib(9, 8, 15, 9, 0);
    const Bytes packed = written(file);
    EXPECT_LT(packed.size(), png.size());
    EXPECT_EQ(raw_image_data(packed)[0], 0);
}

TEST(PNGWriter, Failures) {
    const dDirectImage direct = writer_direct_image(4, 4);
    const dPseudoImage pseudo = pseudo_image(4, 4, 4);
    Bytes out(4096);

    dPNGImageFile empty;
    EXPECT_EQ(empty.write(out.data(), int(out.size())), -1200);

    dPNGImageFile grey4;
    // A file read as direct pixels keeps its 4-bit grey header; writing it back refuses.
    const Bytes small = file({ihdr(4, 1, 4, 0), idat({{0x12, 0x34}})});
    grey4.set_read_ops(dPNGReadDirect);
    ASSERT_GT(grey4.read(small.data(), int(small.size())), 0);
    EXPECT_EQ(grey4.write(out.data(), int(out.size())), -1100);

    // Makes a valid palette file to read back as direct pixels. The header then calls for a
    // palette while the image has none, and the write answers with the same code as for no image
    // at all.
    const Bytes palette = written([&] {
        dPNGImageFile f;
        f.set_image(&pseudo, false);
        return f;
    }());
    dPNGImageFile palette_direct;
    palette_direct.set_read_ops(dPNGReadDirect);
    ASSERT_GT(palette_direct.read(palette.data(), int(palette.size())), 0);
    EXPECT_EQ(palette_direct.write(out.data(), int(out.size())), -1200);

    dPNGImageFile bad_interlace;
    bad_interlace.set_image(&direct, false);
    bad_interlace.set_interlace_type(5);
    EXPECT_EQ(bad_interlace.write(out.data(), int(out.size())), -2030);
    EXPECT_STRNE(bad_interlace.error_message(), "");

    dPNGImageFile too_small;
    too_small.set_image(&direct, false);
    // The signature takes 8 bytes and the IHDR chunk 25, leaving 7 of the 40, less than the 12
    // that even an empty chunk needs.
    EXPECT_EQ(too_small.write(out.data(), 40), -2030);
    EXPECT_EQ(too_small.error(), -2030);
}

TEST(PNGWriter, ProgressCountsRowsTwiceWithoutAFinalReport) {
    const dPseudoImage image = pseudo_image(5, 3, 16);
    const dDirectImage direct = writer_direct_image(5, 3);
    // The casts give both list elements one pointer type; without them the type of the braced list
    // could not be deduced.
    for (const dImage* source :
         {static_cast<const dImage*>(&image), static_cast<const dImage*>(&direct)}) {
        ProgressRecorder recorder;
        dMonitorArg arg = recorder.arg();
        dPNGImageFile file;
        file.set_image(source, false);
        file.set_interlace_type(1);
        file.set_monitor_arg(&arg);
        written(file);
        // Three rows counted twice make 6 the last value reported, while the total is 7, so
        // current never reaches total.
        EXPECT_EQ(recorder.currents(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(recorder.calls[0].id, 15108);
        EXPECT_EQ(recorder.calls[0].total, 7);

        ProgressRecorder canceller;
        canceller.cancel_at = 5;
        dMonitorArg cancel_arg = canceller.arg();
        // The same file object is written again with another monitor, and the cancelled write
        // returns its own code instead of a byte count.
        file.set_monitor_arg(&cancel_arg);
        Bytes out(4096);
        EXPECT_EQ(file.write(out.data(), int(out.size())), -3000);
    }
}

TEST(PNGWriter, PathsAndDescriptorsRoundTrip) {
    TempDir dir;
    const dDirectImage image = writer_direct_image(6, 5);
    dPNGImageFile out;
    out.set_image(&image, false);
    const std::string path = dir.file("page.png");
    const int n = out.write(path.c_str());
    ASSERT_GT(n, 0);
    EXPECT_EQ(TempDir::read(path).size(), size_t(n));

    FILE* f = std::fopen(path.c_str(), "rb");
    dPNGImageFile in;
    // Reading from an open stream returns the bytes consumed, here the whole file, and leaves
    // closing it to the caller.
    EXPECT_EQ(in.read(f), n);
    std::fclose(f);
    EXPECT_EQ(direct_pixels(in.image()), direct_pixels(&image));
    dPNGImageFile missing;
    EXPECT_EQ(missing.read(dir.file("none.png").c_str()), -2010);
}
