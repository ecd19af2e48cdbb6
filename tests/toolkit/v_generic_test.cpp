/*
 * Runs the picture loader on small files built on the spot and checks what it then reports: file
 * kind, size, offset, properties, transparency and pixels. The files come from the format classes,
 * from raw bytes or from the loader's own saves. Much turns on what the loader holds: a GIF read
 * by path stays an alias with its frames until a conversion, resize or save needs an image of its
 * own. A new read replaces the picture held, and a failed one leaves nothing. Detaching empties
 * the loader too, so a test that looks at pixels that way must read again before it goes on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/model/image.h"
#include "formats/bmp/bmp_image_file.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "formats/png/png_image_file.h"
#include "platform/files/cfile.h"
#include "support/gif_bytes.h"
#include "support/limited_child.h"
#include "support/png_fixtures.h"
#include "support/temp_dir.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/mimg/memory_file.h"
#include "toolkit/mimg/mimg_container.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_generic.h"
#include "toolkit/vimage.h"

namespace fs = std::filesystem;

namespace {

// googletest builds a new fixture for every test, so no picture or monitor carries over from one
// test to the next. Members are destroyed in reverse order, so the loader goes before the scratch
// directory its files came from.
class VGeneric : public testing::Test {
  protected:
    /// A file of the test's own with these bytes.
    std::string file(const std::string& name, const Bytes& bytes) {
        // Tests also call this with no bytes, just to get a path which a writer then fills.
        return scratch_.write(name, bytes);
    }
    static Bytes read_all(const std::string& path) {
        // A file that cannot be opened yields no bytes instead of an error, so comparing two files
        // proves something only once both writes have been checked.
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    std::string png_file(const std::string& name) {
        auto image = make_direct(5, 4, 0xFF336699);
        dPNGImageFile png;
        png.set_image(image.get(), false);
        std::string path = file(name, {});
        EXPECT_GT(png.write(path.c_str()), 0);
        return path;
    }

    TempDir scratch_;
    vGeneric loader;
};

// The first frame is 3 x 2 at offset 1, 1 inside a 4 x 3 screen, so a test can tell the frame's
// size from the screen's and see whether the offset survives. Its rows are 0 1 2 and 3 0 1 with
// index 0 transparent, which puts index 2 at pixel (2, 0).
Bytes generic_two_frames() {
    GifBytes g;
    g.start(4, 3, 2).control(0, true, 10, 0).image(3, 2, {0, 1, 2, 3, 0, 1}, 1, 1);
    g.control(0, false, 10, 0).image(4, 3, ramp(4, 3, 4)).end();
    return g.b;
}

// Two rows of one byte each. XBM keeps the leftmost pixel in the lowest bit, so 0x01 sets the
// first pixel of the top row. Readers get sizeof - 1 bytes, without the terminating zero.
const char kXbm[] = "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = {\n"
                    "0x01, 0x80 };\n";

} // namespace

TEST_F(VGeneric, ReadsBmpAndPngWithTheirProperties) {
    auto image = make_direct(6, 3, 0xFF102030);
    dBMPImageFile bmp;
    bmp.set_image(image.get(), false);
    std::string bmp_path = file("a.bmp", {});
    ASSERT_GT(bmp.write(bmp_path.c_str()), 0);

    ASSERT_TRUE(loader.read_file(bmp_path.c_str()));
    EXPECT_EQ(loader.file_kind(), 4);
    EXPECT_FALSE(loader.is_alias_held());
    int w, h;
    loader.size(w, h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    ASSERT_NE(loader.properties(), nullptr);
    EXPECT_EQ(loader.properties()->kind(), vPropBmp);
    // Kind 1 goes with an opaque picture; further down a transparent palette index gives 2 and an
    // alpha channel gives 3.
    EXPECT_EQ(loader.transparency_kind(), 1);

    // The same loader is used again, so the kind, properties and size checked below must all have
    // replaced those of the BMP.
    Bytes bytes = read_all(png_file("b.png"));
    ASSERT_TRUE(loader.read_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    EXPECT_EQ(loader.file_kind(), 3);
    EXPECT_EQ(loader.properties()->kind(), vPropPng);
    loader.size(w, h);
    EXPECT_EQ(w, 5);
}

// A progressive JPEG's read reports to the loader's monitor as it takes in the scans, so the
// programs show it and may cancel it: a monitor that asks to stop ends the read as
// cancelled, with no picture.
TEST_F(VGeneric, ProgressiveJpegReportsItsReadAndMayBeCancelled) {
    auto image = make_direct(256, 256, 0xFF336699);
    dJPGImageInfo settings;
    // Factors of 2 both ways make a block row of the JPEG 16 lines high, which the count of
    // reports below relies on.
    settings.h_sample_factor = settings.v_sample_factor = 2;
    settings.progressive_mode = true;
    dJPGImageFile jpeg;
    jpeg.set_imageinfo(settings);
    jpeg.set_image(image.get(), false);
    const std::string path = file("progressive.jpg", {});
    ASSERT_GT(jpeg.write(path.c_str()), 0);
    struct Calls {
        int count = 0;
        int operation = -1;
        int stop_at = 0;
    } calls;
    // The lambda captures nothing, so that it converts to a plain function pointer; its state
    // travels through the user pointer instead.
    dMonitorArg monitor(
        [](const dMonitorCallData* d, void* user) {
            auto* c = static_cast<Calls*>(user);
            c->operation = d->id;
            // Returning 0 asks the read to stop. The count is raised before the comparison, so it
            // is at least 1 and a stop_at of 0 never stops anything.
            return ++c->count == c->stop_at ? 0 : 1;
        },
        &calls);
    loader.set_monitor(&monitor);
    ASSERT_TRUE(loader.read_file(path.c_str()));
    EXPECT_EQ(calls.operation, dJPGReadProgressId);
    // 256 lines in rows of 16 make 16 reports for a scan, and 10 * 256 / 16 is 160, so the check
    // demands more than ten scans' worth.
    EXPECT_GT(calls.count, 10 * 256 / 16) << "a report for each row of blocks of each scan";
    // Assigned in place, because the monitor still points at this object. The fifth call now
    // returns 0.
    calls = Calls{0, -1, 5};
    EXPECT_FALSE(loader.read_file(path.c_str()));
    EXPECT_EQ(loader.last_error(), dErrCancelled);
    // The first read had left a valid picture, so this also shows that a cancelled read does not
    // keep the old one.
    EXPECT_FALSE(loader.is_valid());
}

TEST_F(VGeneric, GifByPathKeepsEveryFrameInTheAlias) {
    std::string path = file("anim.gif", generic_two_frames());
    struct Calls {
        int count = 0;
        int operation = -1;
    } calls;
    dMonitorArg monitor(
        [](const dMonitorCallData* d, void* user) {
            auto* c = static_cast<Calls*>(user);
            ++c->count, c->operation = d->id;
            return 1;
        },
        &calls);
    loader.set_monitor(&monitor);
    ASSERT_TRUE(loader.read_file(path.c_str()));
    EXPECT_GT(calls.count, 0);
    // The operation starts at -1, so a 0 here must have been written by the callback.
    EXPECT_EQ(calls.operation, 0);
    EXPECT_TRUE(loader.is_alias_held());
    EXPECT_TRUE(loader.is_animated());
    EXPECT_EQ(loader.file_kind(), 1);
    EXPECT_EQ(loader.transparent_index(), 0);
    // Coordinates count within the frame, not the screen: (2, 0) is the last pixel of the frame's
    // top row, and the offset is asked for separately.
    EXPECT_EQ(loader.pixel_index(2, 0), 2);
    int x, y;
    loader.offset(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);

    // Colour reduction needs pixels of its own; a resize converts first.
    EXPECT_FALSE(loader.reduce_colors(16, true, 0, 1, 0, nullptr));
    // Giving up the alias gives up the other frames with it, so the loader is no longer animated,
    // although the resized picture keeps a palette.
    ASSERT_TRUE(loader.resize(8, 6));
    EXPECT_FALSE(loader.is_alias_held());
    EXPECT_FALSE(loader.is_animated());
    EXPECT_TRUE(loader.is_valid());
    EXPECT_TRUE(loader.image()->is_palette());

    // From memory only the first image page is kept, placed in its logical screen.
    Bytes bytes = generic_two_frames();
    ASSERT_TRUE(loader.read_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    EXPECT_FALSE(loader.is_alias_held());
    EXPECT_FALSE(loader.is_animated());
    EXPECT_EQ(loader.file_kind(), 1);
    ASSERT_EQ(loader.properties()->kind(), vPropGif);
    // The properties still describe the source file as animated, while is_animated() tells what
    // the loader holds, a single page.
    EXPECT_TRUE(static_cast<vGifProp*>(loader.properties())->animated);
    EXPECT_EQ(loader.transparent_index(), 0);
    int w, h;
    loader.size(w, h);
    // The screen's 4 x 3 and not the frame's 3 x 2; the offset still says where the frame lies in
    // it.
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    loader.offset(x, y);
    EXPECT_EQ(x, 1);
}

TEST_F(VGeneric, TrueColourGifSavesReduceOnceAndRepeat) {
    auto image = make_direct(8, 8, 0xFF000000);
    // x * 30 goes into bits 16 to 23 and y * 30 into the low byte. Both reach 210 at most, so
    // nothing spills over and all 64 pixels differ in colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image->pixels(y)[x] = 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 30);
    // Ownership passes to the loader with release(), so the test must not touch the image
    // afterwards.
    ASSERT_TRUE(loader.set_image(image.release(), 1, 0, 0, 8, 8));
    std::string first = file("first.gif", {}), second = file("second.gif", {});
    ASSERT_GT(loader.save_gif(first.c_str(), nullptr), 0);
    EXPECT_TRUE(loader.image()->is_palette());
    ASSERT_GT(loader.save_gif(second.c_str(), nullptr), 0);
    // The first save left a palette image in the loader and the second starts from it. Reducing
    // from true colour again could choose other colours and change the bytes.
    EXPECT_EQ(read_all(first), read_all(second));

    vGeneric again;
    ASSERT_TRUE(again.read_file(first.c_str()));
    // A GIF with one frame is held as an alias too; being held that way does not imply animation.
    EXPECT_TRUE(again.is_alias_held());
    EXPECT_FALSE(again.is_animated());
    int w, h;
    again.size(w, h);
    EXPECT_EQ(w, 8);
}

TEST_F(VGeneric, ConvertsAnAliasToAPaletteToolkitImage) {
    std::string path = file("still.gif", generic_two_frames());
    ASSERT_TRUE(loader.read_file(path.c_str()));
    ASSERT_TRUE(loader.to_toolkit_image());
    int x, y, w, h;
    loader.offset(x, y);
    loader.size(w, h);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // Accepts the frame's width of 3 as well as the screen's 4, since either can hold the picture.
    EXPECT_GE(w, 3);
    EXPECT_EQ(loader.transparent_index(), 0);
    EXPECT_EQ(loader.transparency_kind(), 2);
}

// A big GIF becomes editable in the memory of its editable picture: the alias's rows become
// the palette DIB's in place, where a palette image between them would need three times the
// picture's bytes more than the alias holds.
TEST_F(VGeneric, ABigGifBecomesEditableInItsOwnMemory) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "a sanitizer's address space cannot be limited";
    // DIB rows are padded to a multiple of four bytes, so a row of 4001 pixels takes 4004 and the
    // row length differs from the width.
    constexpr int kWidth = 4001, kHeight = 3000;
    GifBytes g;
    g.start(kWidth, kHeight, 2)
        .control(0, true, 0, 3)
        .image(kWidth, kHeight, ramp(kWidth, kHeight, 4));
    const std::string path = file("big.gif", g.end().b);
    // The GIF is read before the limit applies, so only the conversion has to manage with the
    // little memory allowed.
    ASSERT_TRUE(loader.read_file(path.c_str()));
    // Half the picture's bytes: room for a row band, not for a second picture.
    const ChildReport report = in_limited_child(int64_t(kWidth) * kHeight / 2, [&] {
        // The outcome comes back as text, so a refused conversion shows up in the comparison below
        // as its own message.
        if (!loader.to_toolkit_image()) return std::string("not converted");
        return std::to_string(loader.pixel_index(0, 0)) + " " +
               std::to_string(loader.pixel_index(kWidth - 1, kHeight - 1)) + " " +
               std::to_string(loader.transparent_index());
    });
    ASSERT_TRUE(report.exited);
    // The last pixel is number 4001 x 3000 - 1 of the ramp: index 3, the transparent one.
    EXPECT_EQ(report.answer, "0 3 3");
}

TEST_F(VGeneric, FallsBackToMimgAndXBitmaps) {
    Bytes png = read_all(png_file("page.png"));
    std::string container = file("doc.bin", {});
    {
        // The inner block ends the life of the CFile before the loader opens the same path.
        platform::CFile out;
        ASSERT_TRUE(out.Open(container, platform::CFile::modeReadWrite));
        // Appending returns the number of the new chunk, counted from 1.
        ASSERT_EQ(MimgAppendChunk(out, png.data(), int(png.size())), 1);
    }
    ASSERT_TRUE(loader.read_file(container.c_str()));
    // The kind is that of the PNG inside, not of the container around it.
    EXPECT_EQ(loader.file_kind(), 3);

    std::string xbm = file("icon.xbm", Bytes(kXbm, kXbm + sizeof kXbm - 1));
    ASSERT_TRUE(loader.read_file(xbm.c_str()));
    EXPECT_EQ(loader.file_kind(), 9);
    // An XBM brings no properties, and those of the PNG read before must not linger.
    EXPECT_EQ(loader.properties(), nullptr);
    EXPECT_TRUE(loader.image()->is_palette());
    EXPECT_EQ(loader.pixel_index(0, 0), 0x80); // the stored byte of a 1-bit row

    ASSERT_TRUE(loader.read_memory(kXbm, int(sizeof kXbm - 1)));
    EXPECT_EQ(loader.file_kind(), 9);
}

TEST_F(VGeneric, FailedReadsLeaveTheLoaderEmpty) {
    // Starts from a good picture, so that the failed read has something to clear.
    ASSERT_TRUE(loader.read_memory(kXbm, int(sizeof kXbm - 1)));
    EXPECT_FALSE(loader.read_file("/nonexistent/picture.png"));
    EXPECT_FALSE(loader.is_valid());
    // Both start at 1, so a sum of 0 proves that size() writes them even when the loader is empty.
    int w = 1, h = 1;
    loader.size(w, h);
    EXPECT_EQ(w + h, 0);

    std::string junk = file("junk.dat", Bytes(64, 0x5A));
    EXPECT_FALSE(loader.read_file(junk.c_str()));
    // Only the signature, with no screen size or frames behind it.
    EXPECT_FALSE(loader.read_memory("GIF89a", 6));
    GifBytes no_frames;
    // A well-formed start and end with no frame between them: without a picture to show, the read
    // fails.
    no_frames.start(2, 2, 1).end();
    std::string empty_gif = file("empty.gif", no_frames.b);
    EXPECT_FALSE(loader.read_file(empty_gif.c_str()));
    EXPECT_FALSE(loader.is_valid());
    EXPECT_EQ(loader.detach_image(), nullptr);
}

TEST_F(VGeneric, FormatsBoundLaterAreReadThroughTheTable) {
    // Static, so that the reader below can count without a capture; a lambda with captures would
    // not convert to the function pointer type.
    static int calls = 0;
    // Ignores the path and hands over a 2 x 2 picture, so a successful read shows that the table
    // led here whatever the file holds. It reports a TIFF from either slot it is bound to.
    vPathReader reader = [](vGeneric& l, const char*) {
        ++calls;
        auto* image = new vImage;
        image->set_image(make_direct(2, 2, 0xFF000000).release(), 1, 0, 0, 2, 2);
        return l.take(image, nullptr, vFileTIFF);
    };
    // The formats' own readers are put back afterwards: later tests read real files.
    const auto tiff_readers = vBoundLoaderReaders(vLoaderTIFF);
    const auto flashpix_readers = vBoundLoaderReaders(vLoaderFlashPix);
    ASSERT_TRUE(vRegisterLoaderReader(vLoaderTIFF, reader, nullptr));
    Bytes tiff_bytes(40, 0);
    tiff_bytes[0] = tiff_bytes[1] = 'I';
    tiff_bytes[2] = 42;
    tiff_bytes[4] = 8;
    std::string tiff = file("scan.tif", tiff_bytes);
    EXPECT_TRUE(loader.read_file(tiff.c_str()));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loader.file_kind(), vFileTIFF);
    // Unbinding both readers makes the very file that was just read unreadable.
    vRegisterLoaderReader(vLoaderTIFF, nullptr, nullptr);
    EXPECT_FALSE(loader.read_file(tiff.c_str()));
    // The count is one past the last format, so it names no slot and is refused.
    EXPECT_FALSE(vRegisterLoaderReader(vLoaderFormatCount, reader, nullptr));

    // FlashPix is reached only through the fallbacks, and only under its exact endings.
    ASSERT_TRUE(vRegisterLoaderReader(vLoaderFlashPix, reader, nullptr));
    // These bytes match no signature, which leaves the name's ending to decide: FpX is refused and
    // Fpx accepted.
    Bytes unknown(40, 0x11);
    EXPECT_FALSE(loader.read_file(file("photo.FpX", unknown).c_str()));
    EXPECT_TRUE(loader.read_file(file("photo.Fpx", unknown).c_str()));
    vRegisterLoaderReader(vLoaderTIFF, tiff_readers.first, tiff_readers.second);
    vRegisterLoaderReader(vLoaderFlashPix, flashpix_readers.first, flashpix_readers.second);
}

TEST_F(VGeneric, DetachHandsOverATrueColourImage) {
    std::string path = file("d.gif", generic_two_frames());
    ASSERT_TRUE(loader.read_file(path.c_str()));
    // The caller owns the detached image. It is the first frame alone, 3 wide, turned from palette
    // indices into true colour.
    std::unique_ptr<dImage> image(loader.detach_image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type(), dDirectImageType);
    EXPECT_EQ(image->width(), 3);
    EXPECT_FALSE(loader.is_valid());
    EXPECT_EQ(loader.detach_image(), nullptr);
}

// Grey + alpha PNG files keep every pixel's alpha, by path and from memory.
TEST_F(VGeneric, GreyAndAlphaPngKeepsItsAlpha) {
    auto image = make_direct(3, 1, 0xFF808080);
    // Red, green and blue are equal in every pixel, so storing them as one grey sample loses
    // nothing.
    image->pixels(0)[0] = 0x00FFFFFF;
    image->pixels(0)[1] = 0x80404040;
    dPNGImageFile png;
    png.set_image(image.get(), false);
    // Depth 8 and colour type 4, which in PNG is grey with alpha.
    ASSERT_EQ(png.set_IHDR(8, 4, 0, 0, 0), 0);
    const std::string path = file("grey_alpha.png", {});
    ASSERT_GT(png.write(path.c_str()), 0);
    const Bytes bytes = read_all(path);
    for (bool by_path : {true, false}) {
        ASSERT_TRUE(by_path ? loader.read_file(path.c_str())
                            : loader.read_memory(reinterpret_cast<const char*>(bytes.data()),
                                                 int(bytes.size())));
        EXPECT_EQ(loader.transparency_kind(), 3);
        std::unique_ptr<dImage> read(loader.detach_image());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->type(), dDirectImageType);
        const uint32_t* row = static_cast<dDirectImage*>(read.get())->pixels(0);
        // Only the alpha is compared, because the colour under a fully clear pixel does not show.
        EXPECT_EQ(row[0] >> 24, 0u);
        EXPECT_EQ(row[1], 0x80404040u);
        EXPECT_EQ(row[2], 0xFF808080u);
    }
}

namespace {

/// The alpha of each pixel of the loader's image, which the loader hands over.
std::vector<uint32_t> alphas_of(vGeneric& loader) {
    // Detaching empties the loader. Anything but a true colour image gives an empty list, which
    // fails the caller's comparison, and only the first row is read as the pictures are one row
    // high.
    std::unique_ptr<dImage> image(loader.detach_image());
    if (!image || image->type() != dDirectImageType) return {};
    const auto& direct = *static_cast<const dDirectImage*>(image.get());
    std::vector<uint32_t> out;
    for (int x = 0; x < direct.width(); ++x)
        out.push_back(direct.pixels(0)[x] >> 24);
    return out;
}

} // namespace

// A transparent key keeps its pixels transparent through the loader and through a resave,
// 16-bit keys compared on whole samples: the second pixel shares the key's high byte.
TEST_F(VGeneric, PngKeysKeepTheirTransparentPixelsThroughLoadAndResave) {
    using png_fixture::chunk;
    using png_fixture::idat;
    using png_fixture::ihdr;
    // A tRNS key takes two bytes for each sample at any depth, so the 8-bit key 0x12 is written
    // 0x00 0x12. Colour type 0 is grey with one key sample, type 2 is RGB with three.
    struct Case {
        const char* name;
        Bytes png;
    } cases[] = {
        {"grey16", png_fixture::file({ihdr(3, 1, 16, 0), chunk("tRNS", {0x12, 0x34}),
                                      idat({{0x12, 0x34, 0x12, 0x35, 0xFF, 0xFF}})})},
        {"grey8", png_fixture::file(
                      {ihdr(3, 1, 8, 0), chunk("tRNS", {0x00, 0x12}), idat({{0x12, 0x13, 0xFF}})})},
        {"rgb16", png_fixture::file({ihdr(3, 1, 16, 2), chunk("tRNS", {0x12, 0x34, 0, 0, 0, 0}),
                                     idat({{0x12, 0x34, 0, 0, 0, 0, 0x12, 0x35, 0, 0, 0, 0, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF}})})},
    };
    // With the key 0x1234, the pixel 0x1234 is clear, while 0x1235 and 0xFFFF stay opaque. Cut to
    // eight bits, the first two would both be 0x12 and the second would wrongly vanish.
    const std::vector<uint32_t> expected = {0, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(std::string(c.name) + ".png", c.png);
        ASSERT_TRUE(loader.read_file(path.c_str()));
        EXPECT_EQ(alphas_of(loader), expected);

        const std::string again = file(std::string(c.name) + "_again.png", {});
        // Read once more, because alphas_of() took the image away and there would be nothing to
        // save.
        ASSERT_TRUE(loader.read_file(path.c_str()));
        ASSERT_GT(loader.save_png(again.c_str(), nullptr), 0);
        ASSERT_TRUE(loader.read_file(again.c_str()));
        EXPECT_EQ(alphas_of(loader), expected);
    }
}

namespace {

/// A loader holding a palette toolkit image of `colours` entries; entry 1 transparent when
/// asked.
void hold_palette(vGeneric& loader, int colours, bool transparent) {
    auto pseudo = make_pseudo(4, 2, colours);
    // The low byte is the palette index, 1 in both cases, and the high byte the alpha: 0x00 clear,
    // 0xFF opaque.
    pseudo->pixels(0)[1] = transparent ? 0x0001 : 0xFF01;
    if (transparent) (*pseudo->colormap())[1].flag = 0;
    auto* image = new vImage;
    image->set_image(pseudo.get(), transparent ? 2 : 1, true, 0, 0, 4, 2);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(loader.take(image, nullptr, vFilePNG));
}

} // namespace

TEST_F(VGeneric, PngDepthAndTransparencyFollowThePalette) {
    // Up to 2 colours take 1 bit, up to 16 take 4 and more take 8. Three colours would fit in 2
    // bits, but 4 are expected.
    struct Case {
        int colours;
        bool transparent;
        int depth;
    } cases[] = {{2, false, 1}, {16, false, 4}, {17, true, 8}, {3, true, 4}};
    for (const Case& c : cases) {
        hold_palette(loader, c.colours, c.transparent);
        vMemoryFile memory;
        ASSERT_GT(loader.encode_png(&memory, nullptr), 0) << c.colours;
        // Read back through the PNG class rather than the loader, to see the depth and tRNS as the
        // file stores them.
        dPNGImageFile back;
        ASSERT_GT(back.read(memory.data(), memory.size()), 0);
        EXPECT_EQ(back.bit_depth(), c.depth) << c.colours;
        EXPECT_EQ(back.valid_tRNS(), c.transparent) << c.colours;
        if (c.transparent) {
            // The table has an alpha for each palette entry, not just up to the clear one: entry 1
            // is 0 and its neighbour 255.
            EXPECT_EQ(back.num_trans(), c.colours);
            EXPECT_EQ(back.trans()[1], 0);
            EXPECT_EQ(back.trans()[2], 255);
        }
    }
}

TEST_F(VGeneric, SavesToPathsFilesAndContainers) {
    std::string gif = file("s.gif", generic_two_frames());
    ASSERT_TRUE(loader.read_file(gif.c_str()));
    vPngProp interlaced;
    interlaced.interlace = true;
    interlaced.x_resolution = 150.0f;
    std::string png = file("s.png", {});
    ASSERT_GT(loader.save_png(png.c_str(), &interlaced), 0);
    EXPECT_FALSE(loader.is_alias_held()); // saving needs the pixels
    // Saving replaces the loader's GIF properties with those of the format written, including the
    // settings passed in.
    ASSERT_EQ(loader.properties()->kind(), vPropPng);
    EXPECT_TRUE(static_cast<vPngProp*>(loader.properties())->interlace);

    // A second loader reads the results, so the checks rest on the file and not on what the first
    // one remembers.
    vGeneric again;
    ASSERT_TRUE(again.read_file(png.c_str()));
    EXPECT_EQ(again.file_kind(), 3);
    EXPECT_TRUE(static_cast<vPngProp*>(again.properties())->interlace);
    EXPECT_EQ(again.transparent_index(), 0);

    std::string bmp = file("s.bmp", {});
    ASSERT_GT(loader.save_bmp(bmp.c_str(), nullptr), 0);
    ASSERT_TRUE(again.read_file(bmp.c_str()));
    EXPECT_EQ(again.file_kind(), 4);
    EXPECT_EQ(loader.properties()->kind(), vPropBmp);

    // A save that cannot be written leaves the file that was there.
    Bytes before = read_all(bmp);
    // A plain file stands where the path needs a directory, so the target cannot be created
    // whatever the user's rights.
    std::string blocked = file("dir_not_file", {});
    EXPECT_LE(loader.save_bmp((blocked + "/x.bmp").c_str(), nullptr), 0);
    EXPECT_EQ(read_all(bmp), before);

    std::string container = file("c.mimg", {});
    platform::CFile out;
    ASSERT_TRUE(out.Open(container, platform::CFile::modeReadWrite));
    // Kind 4 is refused with 0 and adds nothing, since the next two appends are numbered 1 and 2.
    EXPECT_EQ(loader.append_to_mimg(&out, nullptr, 4), 0);
    EXPECT_EQ(loader.append_to_mimg(&out, nullptr, 3), 1);
    EXPECT_EQ(loader.append_to_mimg(&out, nullptr, 3), 2);
    ASSERT_TRUE(again.read_mimg(&out, 1));
    EXPECT_EQ(again.file_kind(), 3);

    std::string through_file = file("f.png", {});
    platform::CFile open_file;
    ASSERT_TRUE(open_file.Open(through_file, platform::CFile::modeReadWrite));
    EXPECT_GT(loader.save_png(&open_file, nullptr), 0);
    // Closed first, so that the read by path finds a finished file.
    open_file.Close();
    EXPECT_TRUE(again.read_file(through_file.c_str()));

    // A loader that never held a picture has nothing to save and returns 0.
    vGeneric empty;
    EXPECT_EQ(empty.save_png(png.c_str(), nullptr), 0);
}
