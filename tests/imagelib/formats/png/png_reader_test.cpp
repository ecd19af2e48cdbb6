/*
 * Reads PNG files that are built in memory and checks the image, the chunks and the error that
 * come out. Valid files are compared with libpng's own decoding or with pixels worked out by hand;
 * damaged ones must give the right error code and no image. Two codes are kept apart throughout:
 * dErrMalformed for data that is wrong and dErrRead for data that stops too soon. In pseudo images
 * a pixel is 16 bits, alpha in the high byte and colormap index in the low one, and many of the
 * expected values rest on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/image_file.h"
#include "formats/png/png_image_file.h"
#include "support/png_fixtures.h"
#include "support/progress_recorder.h"

using namespace png_fixture;

namespace {

// Grey (0) and palette (3) both fall through to one channel.
int channels_of(int color_type) {
    return color_type == 2 ? 3 : color_type == 4 ? 2 : color_type == 6 ? 4 : 1;
}

// Rows of pseudo-random samples for a file of the given kind.
std::vector<Bytes> random_rows(int w, int h, int depth, int color_type, unsigned seed) {
    // Rows are packed and rounded up to whole bytes: 13 grey pixels of 1 bit take 2 bytes, 13 RGB
    // pixels of 16 bits take 78.
    const size_t row_bytes = (size_t(w) * channels_of(color_type) * depth + 7) / 8;
    std::vector<Bytes> rows(h, Bytes(row_bytes));
    // The seed is advanced inside the expression and wraps as an unsigned number, so the same seed
    // gives the same rows on every run and a failure can be repeated.
    for (Bytes& row : rows)
        for (unsigned char& b : row)
            b = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
    return rows;
}

std::vector<uint32_t> pixels_of(const dImage* image) {
    std::vector<uint32_t> out;
    // An image that is null or not direct leaves the list empty, so a comparison with it fails
    // instead of crashing.
    auto* direct = dynamic_cast<const dDirectImage*>(image);
    for (int y = 0; direct && y < direct->height(); ++y)
        for (int x = 0; x < direct->width(); ++x)
            out.push_back(direct->pixels(y)[x]);
    return out;
}

// A grey 2-bit file of 4 x 1 pixels 0, 1, 2, 3.
Bytes grey2(const std::vector<Bytes>& before_idat, const std::vector<Bytes>& after_idat = {}) {
    std::vector<Bytes> chunks = {ihdr(4, 1, 2, 0)};
    chunks.insert(chunks.end(), before_idat.begin(), before_idat.end());
    // 0x1B is 00 01 10 11 in binary: four 2-bit pixels, the leftmost in the top bits.
    chunks.push_back(idat({{0x1B}}));
    chunks.insert(chunks.end(), after_idat.begin(), after_idat.end());
    return file(chunks);
}

std::string name_of(const dPNGpChunk* c) {
    // The length is passed because the four bytes of a chunk name have no terminating zero.
    return std::string(reinterpret_cast<const char*>(c->name), 4);
}

} // namespace

// Every colour type and depth, plain and interlaced, read as direct pixels, must give what
// libpng's own expansion to RGBA gives.
TEST(PNGReader, EveryColourTypeAndDepthMatchesLibpng) {
    struct Kind {
        int color_type;
        std::vector<int> depths;
    };
    const Kind kinds[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    // 13 is no multiple of 8, so rows of less than 8 bits a pixel end in a partly used byte, and
    // the interlace passes differ in width and height.
    const int w = 13, h = 7;
    for (const Kind& kind : kinds) {
        for (int depth : kind.depths) {
            for (int interlace : {0, 1}) {
                Encoding e;
                e.width = w, e.height = h, e.depth = depth, e.color_type = kind.color_type;
                e.interlace = interlace;
                e.rows = random_rows(w, h, depth, kind.color_type, unsigned(depth * 7 + interlace));
                // Declared outside the branches because the encoding holds only its address, which
                // has to stay good until libpng_encode is called.
                png_color_16 key{};
                if (kind.color_type == 3) {
                    // The palette is as large as the depth allows, so each random index has an
                    // entry.
                    for (int i = 0; i < (1 << depth); ++i)
                        e.palette.push_back(
                            png_color{uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
                    // Fewer alphas than colours, as a tRNS chunk may have; the remaining entries
                    // are opaque. At depth 1 the palette has only two entries and the third alpha
                    // is cut.
                    e.alphas = {0, 100, 200};
                    e.alphas.resize(std::min<size_t>(3, e.palette.size()));
                } else if (depth == 16 && (kind.color_type == 0 || kind.color_type == 2)) {
                    // A key that occurs, and a second pixel that differs from it only in
                    // the low bytes.
                    Bytes& r = e.rows[0];
                    // PNG stores 16-bit samples with the high byte first: 0x12, 0x34 is 0x1234.
                    auto sample = [&r](int i) { return uint16_t(r[2 * i] << 8 | r[2 * i + 1]); };
                    key.gray = sample(0);
                    key.red = sample(0), key.green = sample(1), key.blue = sample(2);
                    const int samples = kind.color_type == 0 ? 1 : 3;
                    // Copies the first pixel over the second with the lowest bit of each sample
                    // flipped. A reader that compared only the high bytes would make both
                    // transparent, and the comparison with libpng would show it. For RGB the first
                    // pixel is bytes 0 to 5 and the second 6 to 11.
                    for (int i = 0; i < samples; ++i) {
                        r[2 * (samples + i)] = r[2 * i];
                        r[2 * (samples + i) + 1] = uint8_t(r[2 * i + 1] ^ 1);
                    }
                    e.key = &key;
                } else if (kind.color_type == 0 || kind.color_type == 2) {
                    // A key that occurs: the first pixel's samples.
                    const Bytes& r = e.rows[0];
                    // Below 8 bits the first pixel sits in the top bits of the byte: at depth 2 a
                    // byte of 0xE4 gives 0xE4 >> 6 = 3. The remainders in the next line keep the
                    // indices inside a grey row that may be only 2 bytes long; the colours taken
                    // there matter only for RGB.
                    key.gray = uint16_t(depth == 8 ? r[0] : r[0] >> (8 - depth));
                    key.red = r[0], key.green = r[1 % r.size()], key.blue = r[2 % r.size()];
                    e.key = &key;
                }
                const Bytes png = libpng_encode(e);
                ASSERT_FALSE(png.empty());
                dPNGImageFile file;
                file.set_read_ops(dPNGReadDirect);
                // A successful read returns the number of bytes it used, here the whole file.
                EXPECT_EQ(file.read(png.data(), int(png.size())), int(png.size()));
                const std::string what = "colour type " + std::to_string(kind.color_type) +
                                         " depth " + std::to_string(depth) +
                                         (interlace ? " interlaced" : "");
                ASSERT_NE(file.image(), nullptr) << what;
                // Depth and colour type stay those of the file, although the image was expanded to
                // direct pixels.
                EXPECT_EQ(file.bit_depth(), depth) << what;
                EXPECT_EQ(file.color_type(), kind.color_type) << what;
                EXPECT_EQ(pixels_of(file.image()), libpng_decode_rgba(png, w, h)) << what;
            }
        }
    }
}

TEST(PNGReader, ImageKindFollowsChannelsAndReadOptions) {
    struct Case {
        int color_type;
        int class_default;
    };
    // Colour in one channel, whether grey or a palette index and with or without alpha, gives
    // class 2; RGB and RGBA give class 1.
    for (Case c : {Case{0, 2}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{6, 1}}) {
        Encoding e;
        e.width = 3, e.height = 2, e.depth = 8, e.color_type = c.color_type;
        e.rows = random_rows(3, 2, 8, c.color_type, 5);
        if (c.color_type == 3)
            for (int i = 0; i < 256; ++i)
                e.palette.push_back(png_color{uint8_t(i), 0, 0});
        const Bytes png = libpng_encode(e);
        dPNGImageFile file;
        ASSERT_GT(file.read(png.data(), int(png.size())), 0);
        EXPECT_EQ(file.image()->color_class(), c.class_default) << c.color_type;
    }
}

TEST(PNGReader, GreyPseudoImageWithTransparentLevel) {
    Bytes key;
    // put32 writes four zero bytes and the resize keeps two. With the last one set to 2 they form
    // the 16-bit key 0x0002, the third grey level.
    put32(key, 0);
    key.resize(2);
    key[1] = 2;
    dPNGImageFile file;
    const Bytes png = grey2({chunk("tRNS", key)});
    ASSERT_GT(file.read(png.data(), int(png.size())), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    // Alpha in the high byte, grey level in the low one. Pixel 2 equals the key, so its alpha is 0
    // while its level is kept.
    const uint16_t expected[4] = {0xFF00, 0xFF01, 0x0002, 0xFF03};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(image->pixels(0)[x], expected[x]) << x;
    const dColormap& map = *image->colormap();
    ASSERT_EQ(map.size(), 4);
    // Two bits give four levels spread over 0 to 255 in steps of 85.
    EXPECT_EQ(map[1].r, 85);
    EXPECT_EQ(map[2].g, 170);
    EXPECT_EQ(map[3].b, 255);
    EXPECT_EQ(map[2].flag, 0);
    EXPECT_EQ(map[3].flag, 255);
}

// The key is the last level of 8-bit grey: its entry of the 256-level grey colormap is the
// transparent one, whichever image kind the file is read into.
TEST(PNGReader, WhiteAsTheTransparentGreyMarksTheLastEntry) {
    // The key 0x00FF is 255, the last index of the colormap, where a bound that is off by one
    // would miss it.
    const Bytes png = file({ihdr(3, 1, 8, 0), chunk("tRNS", {0x00, 0xFF}), idat({{0, 254, 255}})});
    for (int ops : {0, int(dPNGReadDirect)}) {
        dPNGImageFile file;
        file.set_read_ops(ops);
        ASSERT_GT(file.read(png.data(), int(png.size())), 0) << ops;
        const dImage* image = file.image();
        // The direct image has to carry the grey colormap too, since the checks on it run for both
        // kinds.
        ASSERT_NE(image->colormap(), nullptr) << ops;
        const dColormap& map = *image->colormap();
        ASSERT_EQ(map.size(), 256) << ops;
        EXPECT_EQ(map[255].r, 255);
        EXPECT_EQ(map[255].flag, 0) << ops;
        EXPECT_EQ(map[254].flag, 255) << ops;
        EXPECT_EQ(map[0].flag, 255) << ops;
        if (auto* pseudo = dynamic_cast<const dPseudoImage*>(image)) {
            EXPECT_EQ(pseudo->pixels(0)[0], 0xFF00);
            EXPECT_EQ(pseudo->pixels(0)[1], 0xFFFE);
            // Index 255 with alpha 0. In the direct image the same pixel keeps its white and only
            // its alpha, the top byte, is 0.
            EXPECT_EQ(pseudo->pixels(0)[2], 0x00FF);
        } else {
            EXPECT_EQ(pixels_of(image),
                      (std::vector<uint32_t>{0xFF000000, 0xFFFEFEFE, 0x00FFFFFF}));
        }
    }
}

TEST(PNGReader, SixteenBitKeysCompareWholeSamples) {
    // Only 0x1234 itself is transparent; 0x1200 shares its high byte and stays opaque.
    Bytes key = {0x12, 0x34};
    const Bytes png =
        file({ihdr(3, 1, 16, 0), chunk("tRNS", key), idat({{0x12, 0x34, 0x12, 0x00, 0x34, 0x12}})});
    dPNGImageFile file;
    ASSERT_GT(file.read(png.data(), int(png.size())), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(file.bit_depth(), 16);
    // The key is still reported with all 16 bits, although the pixels below keep only the high
    // byte of their sample.
    EXPECT_EQ(file.trans_values()->gray, 0x1234);
    EXPECT_EQ(image->pixels(0)[0], 0x0012);
    EXPECT_EQ(image->pixels(0)[1], 0xFF12);
    EXPECT_EQ(image->pixels(0)[2], 0xFF34);
    // The transparent 0x1234 and the opaque 0x1200 both end up at index 0x12. Marking that entry
    // as transparent would wrongly describe the second pixel, so the alpha lives in the pixels and
    // the entry stays opaque.
    EXPECT_EQ((*image->colormap())[0x12].flag, 255);
}

TEST(PNGReader, PaletteAlphasAndClampedIndices) {
    Bytes plte;
    for (int i = 0; i < 4; ++i)
        plte.insert(plte.end(), {uint8_t(i * 10), 0, 0});
    // Indices 0, 1, 2, 3, 5 (beyond the palette) at 4 bits.
    const Bytes png = file({ihdr(5, 1, 4, 3), chunk("PLTE", plte), chunk("tRNS", {0, 77}),
                            idat({{0x01, 0x23, 0x50}})});
    dPNGImageFile file;
    ASSERT_GT(file.read(png.data(), int(png.size())), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    // The tRNS chunk covers the first two entries only, with 0 and 77 (0x4D); the others get 255.
    // Index 5 is beyond the four colours and is clamped to the last, 3, so the final two pixels
    // are equal.
    const uint16_t expected[5] = {0x0000, 0x4D01, 0xFF02, 0xFF03, 0xFF03};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(image->pixels(0)[x], expected[x]) << x;
    EXPECT_EQ((*image->colormap())[1].flag, 77);
    EXPECT_EQ((*image->colormap())[2].flag, 255);
    EXPECT_EQ((*image->colormap())[3].r, 30);
}

TEST(PNGReader, PrivateChunksBeforeTheImageDataOnly) {
    // The strings with a zero inside are given with their length, as a plain literal would end at
    // the key. Three private chunks stand before the image data and one after it, and only those
    // three may be listed.
    const Bytes png = grey2(
        {chunk("glDA", text_bytes("first")), chunk("glDA", text_bytes("second")), chunk("prVt"),
         chunk("tEXt", text_bytes(std::string("Key\0v", 5)))},
        {chunk("glDA", text_bytes("after")), chunk("tEXt", text_bytes(std::string("Late\0x", 6)))});
    dPNGImageFile file;
    // The full size is returned, so the chunks after the image data are passed over rather than
    // left unread.
    ASSERT_EQ(file.read(png.data(), int(png.size())), int(png.size()));
    ASSERT_EQ(file.num_pchunk(), 3);
    EXPECT_EQ(name_of(file.pchunk(0)), "glDA");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.pchunk(0)->data), 5), "first");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.pchunk(1)->data), 6), "second");
    EXPECT_EQ(name_of(file.pchunk(2)), "prVt");
    EXPECT_EQ(file.pchunk(2)->length, 0);
    // A chunk without data is still an entry, but has no buffer.
    EXPECT_EQ(file.pchunk(2)->data, nullptr);
    ASSERT_EQ(file.num_text(), 1) << "text after the image data is not taken";
    EXPECT_STREQ(file.text()[0].key, "Key");
}

// A damaged file is malformed data, not a file that cannot be read: callers tell the user
// that it is damaged.
TEST(PNGReader, DamagedFilesFailCleanlyAsMalformed) {
    Bytes bad_idat = grey2({});
    // IEND is 12 bytes long (length, type and checksum of 4 each), so the 13th byte from the end
    // is the last one of the chunk before it.
    bad_idat[bad_idat.size() - 13] ^= 1; // the IDAT checksum's last byte
    Bytes bad_ihdr = ihdr(4, 1, 2, 0);
    bad_ihdr.back() ^= 1;
    Bytes huge_text;
    // Written in place of the length field: the chunk claims 0x6F720011 bytes and has two. It must
    // fail on the claim, not by trying to allocate it.
    put32(huge_text, 0x6F720011);
    huge_text.insert(huge_text.end(), {'t', 'E', 'X', 't', 'S', 'o'});
    Bytes bad_signature = grey2({});
    bad_signature[1] = 'Q';
    // Each case breaks one thing. The width of 2000000 is above libpng's default limit of a
    // million, the huge image would need 400 MB of rows from a few bytes, and the last case has
    // data for one row of its three.
    const std::pair<const char*, Bytes> cases[] = {
        {"unknown critical chunk", grey2({chunk("GlDA", text_bytes("x"))})},
        {"private chunk before IHDR", file({chunk("glDA"), ihdr(4, 1, 2, 0), idat({{0x1B}})})},
        {"bad IHDR checksum", file({bad_ihdr, idat({{0x1B}})})},
        {"bad IDAT checksum", bad_idat},
        {"bad signature", bad_signature},
        {"zero width", file({ihdr(0, 1, 8, 0), idat({{}})})},
        {"width beyond the library's limit", file({ihdr(2000000, 1, 8, 0), idat({{}})})},
        {"huge image in a few bytes", file({ihdr(20000, 20000, 8, 0), idat({{0}})})},
        {"palette file without PLTE", file({ihdr(1, 1, 8, 3), idat({{0}})})},
        {"text chunk that claims 1.8 GB", file({ihdr(1, 1, 8, 0), huge_text})},
        {"no image data", file({ihdr(4, 1, 2, 0)})},
        {"short image data", file({ihdr(4, 3, 8, 0), idat({{1, 2, 3, 4}})})},
    };
    for (const auto& [what, png] : cases) {
        dPNGImageFile file;
        EXPECT_EQ(file.read(png.data(), int(png.size())), dErrMalformed) << what;
        EXPECT_EQ(file.error(), dErrMalformed) << what;
        // An error must not leave a partly decoded image behind.
        EXPECT_EQ(file.image(), nullptr) << what;
        EXPECT_STRNE(file.error_message(), "") << what;
    }
}

// Bytes after IEND are no image data: 10 KB of them would let deflate make the 8 MB of rows
// this header declares, but its one small IDAT cannot, so nothing is allocated or decoded.
TEST(PNGReader, BytesAfterTheEndAreNoImageData) {
    Bytes png = file({ihdr(8192, 8192, 1, 0), idat({{0}})});
    // Counted as image data, these 10000 bytes would allow about 10 MB at deflate's best ratio of
    // roughly 1032 to 1. That is more than the rows need, so the length check would pass by
    // mistake.
    png.resize(png.size() + 10000, 0);
    ProgressRecorder recorder;
    dMonitorArg arg = recorder.arg();
    dPNGImageFile file;
    file.set_monitor_arg(&arg);
    EXPECT_EQ(file.read(png.data(), int(png.size())), dErrMalformed);
    EXPECT_STREQ(file.error_message(), "image data too short for its size");
    // Not a single progress call shows that the file is refused before the first row is handled.
    EXPECT_TRUE(recorder.calls.empty());
}

// A stream that ends before its end chunk is told as such: it ends early.
TEST(PNGReader, EveryTruncationEndsEarly) {
    const Bytes png = grey2({chunk("glDA", text_bytes("data"))});
    // Cuts the file at each length from 0 to one byte short. The longest cuts fall inside IEND,
    // after all the pixels have arrived, and must still fail without an image.
    for (size_t n = 0; n < png.size(); ++n) {
        dPNGImageFile file;
        EXPECT_EQ(file.read(png.data(), int(n)), dErrRead) << n << " bytes";
        EXPECT_EQ(file.image(), nullptr);
    }
}

TEST(PNGReader, BadChecksumOfAnAncillaryChunkDropsItWithAWarning) {
    // A damaged standard chunk must not cost the private chunk after it.
    const Bytes png = grey2({chunk("glDA", text_bytes("bad"), true), chunk("glDB"),
                             chunk("gAMA", {0, 0, 0xB1, 0x8F}, true), chunk("glDC")});
    dPNGImageFile file;
    ASSERT_GT(file.read(png.data(), int(png.size())), 0);
    ASSERT_EQ(file.num_pchunk(), 2);
    EXPECT_EQ(name_of(file.pchunk(0)), "glDB");
    EXPECT_EQ(name_of(file.pchunk(1)), "glDC");
    EXPECT_FALSE(file.valid_gAMA());
    // One warning for each of the two chunks with a bad checksum, the private glDA and the
    // standard gAMA.
    EXPECT_EQ(file.warning_count(), 2);
    EXPECT_STRNE(file.warning_message(), "");
}

TEST(PNGReader, AFailedReadLeavesNoChunksForTheNext) {
    dPNGImageFile file;
    const Bytes good = grey2({chunk("glDA"), chunk("gAMA", {0, 0, 0xB1, 0x8F})});
    ASSERT_GT(file.read(good.data(), int(good.size())), 0);
    EXPECT_TRUE(file.valid_gAMA());
    // The upper-case G marks the chunk as critical, and an unknown critical chunk makes the read
    // fail. The glDA before it is well formed, so the checks below cover chunks of the failed read
    // as well as those of the good one.
    const Bytes bad = grey2({chunk("glDA"), chunk("GlDA")});
    EXPECT_EQ(file.read(bad.data(), int(bad.size())), dErrMalformed);
    EXPECT_FALSE(file.valid_pchunks());
    EXPECT_FALSE(file.valid_gAMA());
    // The image is replaced only once a read has succeeded, so after this failure the file holds
    // the older image without its chunks.
    EXPECT_NE(file.image(), nullptr) << "the image of the good read stays";
}

TEST(PNGReader, TakesTheStandardChunks) {
    // Only bkgd gets the initial value; the other four start empty.
    Bytes phys, offs, time, chrm, bkgd = {0, 3};
    put32(phys, 2835), put32(phys, 1417), phys.push_back(1);
    // Offsets are signed in the file. -2 is written as its 32-bit two's complement and comes back
    // through an unsigned getter, hence the cast in the check.
    put32(offs, 7), put32(offs, uint32_t(-2)), offs.push_back(0);
    // The year takes two bytes, 0x07E9 = 2025, followed by month, day, hour, minute and second.
    time = {0x07, 0xE9, 12, 14, 8, 30, 59};
    // cHRM stores its values times 100000, so 31270 is 0.3127. gAMA uses the same scale: 0xB18F is
    // 45455, or 0.45455.
    for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        put32(chrm, v);
    const Bytes png =
        grey2({chunk("gAMA", {0, 0, 0xB1, 0x8F}), chunk("sBIT", {2}), chunk("cHRM", chrm),
               chunk("bKGD", bkgd), chunk("pHYs", phys), chunk("oFFs", offs), chunk("tIME", time),
               chunk("zTXt", {'K', 0, 0, 0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62})});
    dPNGImageFile file;
    ASSERT_GT(file.read(png.data(), int(png.size())), 0);
    EXPECT_NEAR(file.file_gamma(), 0.45455, 1e-5);
    ASSERT_TRUE(file.valid_sBIT());
    EXPECT_EQ(file.sig_bit()->gray, 2);
    EXPECT_NEAR(file.white_x(), 0.3127, 1e-5);
    EXPECT_NEAR(file.blue_y(), 0.06, 1e-5);
    ASSERT_TRUE(file.valid_bKGD());
    EXPECT_EQ(file.background()->gray, 3);
    EXPECT_EQ(file.res_x(), 2835u);
    EXPECT_EQ(file.res_y(), 1417u);
    // 2835 * 0.0254 = 72.009, which is cut to 72; one pixel per metre less would give 71.
    EXPECT_EQ(file.x_resolution(), 72);
    EXPECT_EQ(file.offset_x(), 7u);
    EXPECT_EQ(int32_t(file.offset_y()), -2);
    ASSERT_TRUE(file.valid_tIME());
    EXPECT_EQ(file.mod_time()->year, 2025);
    EXPECT_EQ(file.mod_time()->second, 59);
    ASSERT_EQ(file.num_text(), 1);
    // A zTXt chunk is reported with compression 1, and its text is already inflated.
    EXPECT_EQ(file.text()[0].compression, 1);
    EXPECT_STREQ(file.text()[0].text, "a");
}

TEST(PNGReader, ProgressCountsRowsTwiceAndCancels) {
    Encoding rgba;
    rgba.width = 5, rgba.height = 3, rgba.color_type = 6, rgba.interlace = 1;
    rgba.rows = random_rows(5, 3, 8, 6, 1);
    // Takes the size from the first encoding and changes the kind, so an interlaced RGBA file and
    // a plain grey one are held to the same progress steps.
    Encoding grey = rgba;
    grey.color_type = 0, grey.interlace = 0;
    grey.rows = random_rows(5, 3, 8, 0, 1);
    for (const Encoding* e : {&rgba, &grey}) {
        const Bytes png = libpng_encode(*e);
        ProgressRecorder recorder;
        dMonitorArg arg = recorder.arg();
        dPNGImageFile file;
        file.set_monitor_arg(&arg);
        ASSERT_GT(file.read(png.data(), int(png.size())), 0);
        // Three rows counted twice and one step more give the total of 7, and each step from 0 to
        // 7 is reported once, in order, even for the interlaced file.
        EXPECT_EQ(recorder.currents(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(recorder.calls[0].id, 15009);
        EXPECT_EQ(recorder.calls[0].total, 7);

        // One early and one late cancel, so that stopping is checked in both rounds over the rows.
        // Each must return -3000 and leave no image.
        for (int cancel_at : {2, 5}) {
            ProgressRecorder canceller;
            canceller.cancel_at = cancel_at;
            dMonitorArg cancel_arg = canceller.arg();
            dPNGImageFile cancelled;
            cancelled.set_monitor_arg(&cancel_arg);
            EXPECT_EQ(cancelled.read(png.data(), int(png.size())), -3000);
            EXPECT_EQ(cancelled.image(), nullptr);
        }
    }
}

TEST(PNGReader, ScreenGammaCorrectsFromTheFileGamma) {
    // A linear file (gAMA 1.0) shown on a 2.2 screen brightens mid grey.
    const Bytes png = file({ihdr(1, 1, 8, 0), chunk("gAMA", {0, 1, 0x86, 0xA0}), idat({{128}})});
    dPNGImageFile file;
    file.set_screen_gamma(2.2);
    ASSERT_GT(file.read(png.data(), int(png.size())), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    // The gAMA bytes hold 100000, which is 1.0. Grey 128 then becomes 255 * (128 / 255)^(1 / 2.2)
    // = 186.4; the mask removes the alpha byte, and the tolerance of 1 allows for rounding.
    EXPECT_NEAR(image->pixels(0)[0] & 0xFF, 186, 1);
}

TEST(PNGReader, DescriptionThroughTheFileTypeTable) {
    const Bytes png = grey2({chunk("glDA", text_bytes("props"))});
    EXPECT_EQ(dImageFile::read_filetype(png.data(), int(png.size())), 7);
    dPNGImageInfo info;
    EXPECT_EQ(dImageFile::read_imageinfo(info, png.data(), int(png.size())), 0);
    EXPECT_EQ(info.file_type, 7);
    EXPECT_EQ(info.width, 4);
    // One grey channel of 2 bits, so bits per pixel and bits per sample are the same here.
    EXPECT_EQ(info.bit_count, 2);
    EXPECT_EQ(info.bit_depth, 2);
    ASSERT_EQ(info.pchunks.num_pchunk(), 1);
    EXPECT_EQ(info.pchunks.pchunk(0)->length, 5);

    Bytes broken = png;
    // Takes off the 12 bytes of IEND and 8 more from the end of the IDAT chunk, so the data stops
    // in the middle of a chunk.
    broken.resize(broken.size() - 20);
    EXPECT_EQ(dPNGImageFile::read_imageinfo(info, broken.data(), int(broken.size())), dErrRead);
}
