// The cause a load names for a picture that does not open: the loader both programs read
// files and pasted bytes with keeps the image library's code of every reader, and words it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/gif/gif_image.h"
#include "support/damaged_pictures.h"
#include "support/fpx_fixtures.h"
#include "support/gif_bytes.h"
#include "support/metafile_writer.h"
#include "support/pcd_bytes.h"
#include "support/temp_dir.h"
#include "toolkit/mimg/mimg_container.h"
#include "toolkit/status_code.h"
#include "toolkit/v_image_handle.h"

TEST(FailureCause, EachDamagedPictureNamesItsCauseFromAFileAndFromItsBytes) {
    TempDir scratch;
    for (const damaged_pictures::Case& c : damaged_pictures::cases()) {
        vImageHandle handle;
        EXPECT_EQ(handle.load_file(scratch.write(c.name, c.bytes).c_str()), c.status == 0)
            << c.name;
        EXPECT_EQ(handle.last_status(), c.status) << c.name;
        EXPECT_EQ(handle.failure_cause(), c.cause) << c.name;
        // Bytes pasted from another program are read by the same readers.
        EXPECT_EQ(
            handle.load_memory(reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size())),
            c.status == 0)
            << c.name;
        EXPECT_EQ(handle.failure_cause(), c.cause) << c.name;
    }
}

// A GIF cut inside its picture data ends early, by path and from memory: the bytes of the
// sub-block the cut went through are decoded, and the frame keeps what came before it.
TEST(FailureCause, AGifCutInsideItsPictureDataEndsEarly) {
    GifBytes whole;
    whole.start(64, 64, 2).image(64, 64, ramp(64, 64, 4)).end();
    const Bytes cut(whole.b.begin(), whole.b.begin() + long(whole.b.size() / 2));
    TempDir scratch;
    vImageHandle handle;
    EXPECT_FALSE(handle.load_file(scratch.write("cut.gif", cut).c_str()));
    EXPECT_EQ(handle.failure_cause(), damaged_pictures::kEndsEarly);
    EXPECT_FALSE(handle.load_memory(reinterpret_cast<const char*>(cut.data()), int(cut.size())));
    EXPECT_EQ(handle.failure_cause(), damaged_pictures::kEndsEarly);
    dGifImage gif;
    EXPECT_EQ(gif.read(cut.data(), int(cut.size())), dErrRead);
    const auto* frame = dynamic_cast<const dGifImageData*>(gif.get_page(0));
    ASSERT_TRUE(frame && frame->buffer());
    EXPECT_EQ(frame->row<unsigned char>(0)[5], 1);
}

TEST(FailureCause, TheLibrarysCodesThatSayMoreThanTheirToolkitCode) {
    EXPECT_STREQ(vErrorText(dOk), "");
    EXPECT_STREQ(vErrorText(dErrOpen), "the file cannot be opened");
    EXPECT_STREQ(vErrorText(dErrRead), damaged_pictures::kEndsEarly);
    EXPECT_STREQ(vErrorText(dErrWrite), "the file cannot be written");
    // The others say what their toolkit code says.
    for (const int code : {dErrMalformed, dErrCorrupt, dErrNoMemory, dErrInvalidArg, dErrFailure})
        EXPECT_STREQ(vErrorText(code), vStatusText(vStatusToCode(code))) << code;
}

namespace {

/// The first half of the bytes.
Bytes first_half(const Bytes& whole) {
    return Bytes(whole.begin(), whole.begin() + long(whole.size() / 2));
}

/// An MIMG container holding one "IPNG" chunk of the bytes.
Bytes mimg_holding(const Bytes& png) {
    Bytes b(MimgHeaderTemplate, MimgHeaderTemplate + kMimgHeaderSize);
    b[19] = 1; // one image
    const uint32_t n = uint32_t(png.size());
    b.insert(b.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    b.insert(b.end(), {'I', 'P', 'N', 'G'});
    b.insert(b.end(), png.begin(), png.end());
    b.insert(b.end(), {0, 0, 0, 0, 'M', 'E', 'N', 'D'});
    return b;
}

/// The first `size` bytes.
Bytes cut(const Bytes& whole, size_t size) {
    return Bytes(whole.begin(), whole.begin() + long(std::min(size, whole.size())));
}

/// A Windows metafile that fills a rectangle: plain, or behind a placeable header.
Bytes rectangle_wmf(bool placeable) {
    metafile_writer::Wmf wmf;
    wmf.record(metafile_writer::kWmfSetWindowExt, {10, 10});
    metafile_writer::wmf_red_fill(wmf).record(metafile_writer::kWmfRectangle, {10, 5, 0, 0});
    return placeable ? wmf.finish_placeable(1440, 720, 1440) : wmf.finish();
}

/// An enhanced metafile that draws an ellipse in a frame of that size (0.01 mm).
Bytes ellipse_emf(int frame_width, int frame_height) {
    metafile_writer::Emf emf;
    emf.record(metafile_writer::kEmfEllipse, {0, 0, 8, 8});
    // One reference pixel per 0.01 mm x 100: no product of the writer's overflows.
    return emf.finish(frame_width, frame_height, 1, 1, 1, 1);
}

/// An X bitmap of the stated sizes with a few bytes of bits (none: the definitions alone).
Bytes xbitmap(const std::string& width, const std::string& height, bool bits = true) {
    std::string text = "#define x_width " + width + "\n#define x_height " + height + "\n";
    if (bits) text += "static char x_bits[] = {\n  0x00, 0xff, 0x0f, };\n";
    return Bytes(text.begin(), text.end());
}

/// The bytes of the table's damaged picture of that name.
Bytes damaged_picture(const std::string& name) {
    for (const damaged_pictures::Case& c : damaged_pictures::cases())
        if (c.name == name) return c.bytes;
    return {};
}

} // namespace

// A file its first bytes do not name goes through the loader's other readers in turn; one
// that recognised its kind and then failed tells its own cause, which no later reader
// replaces with "not a picture of a kind the program reads".
TEST(FailureCause, AReaderThatRecognisedItsKindKeepsItsCause) {
    TempDir dir;
    const std::string flashpix = dir.file("whole.fpx");
    ASSERT_GT(write_fpx(fpx_test_image(300, 200), flashpix), 0);
    metafile_writer::Emf beyond; // 37,795 pixels wide
    const struct {
        const char* name;
        Bytes bytes;
        const char* cause;
    } cases[] = {
        {"half.fpx", first_half(TempDir::read(flashpix)), damaged_pictures::kDamaged},
        {"half.pcd", first_half(photo_cd_pac(3)), damaged_pictures::kEndsEarly},
        {"document.mif", mimg_holding(damaged_picture("bad-checksum.png")),
         damaged_pictures::kDamaged},
        {"wide.emf", beyond.finish(1000000, 1000),
         "the picture is too large: it is 37793 x 37 pixels, and a metafile is drawn at most "
         "16384 pixels a side and 16 million pixels in all"},
        {"vast.emf", ellipse_emf(2000000000, 2000000000),
         "the picture is too large: it is 75587576 x 75587576 pixels, and a picture may have "
         "at most 536 million pixels"},
        {"inside-out.emf", ellipse_emf(-5000000, -5000000), damaged_pictures::kDamaged},
        // Cut anywhere after their kind's signature, each is damaged, not of another kind.
        {"signature.pcd", cut(photo_cd_pac(1), 0x808), damaged_pictures::kEndsEarly},
        {"short.pcd", cut(photo_cd_pac(1), 45055), damaged_pictures::kEndsEarly},
        {"signature.mif", cut(mimg_holding(damaged_picture("bad-checksum.png")), 4),
         damaged_pictures::kDamaged},
        {"header.mif", cut(mimg_holding(damaged_picture("bad-checksum.png")), 19),
         damaged_pictures::kDamaged},
        {"header.wmf", cut(rectangle_wmf(false), 6), damaged_pictures::kDamaged},
        {"half.wmf", first_half(rectangle_wmf(false)), damaged_pictures::kDamaged},
        {"key.wmf", cut(rectangle_wmf(true), 4), damaged_pictures::kDamaged},
        {"half-placeable.wmf", first_half(rectangle_wmf(true)), damaged_pictures::kDamaged},
        {"signature.emf", cut(ellipse_emf(800, 800), 44), damaged_pictures::kDamaged},
        {"half.emf", first_half(ellipse_emf(800, 800)), damaged_pictures::kDamaged},
        {"short.xbm", xbitmap("30000", "30000"), damaged_pictures::kDamaged},
        {"huge.xbm", xbitmap("2000000000", "8"), damaged_pictures::kDamaged},
        {"negative.xbm", xbitmap("-16", "-16"), damaged_pictures::kDamaged},
        // Text that only defines names is no X bitmap, nor any other picture.
        {"notes.h", xbitmap("16", "16", false), damaged_pictures::kNotAPicture},
    };
    for (const auto& c : cases) {
        vImageHandle handle;
        EXPECT_FALSE(handle.load_file(dir.write(c.name, c.bytes).c_str())) << c.name;
        EXPECT_EQ(handle.failure_cause(), c.cause) << c.name;
    }
    // Metafile bytes pasted from another program say the same.
    for (const auto& c : cases) {
        if (std::string(c.name).find("wmf") == std::string::npos &&
            std::string(c.name).find("emf") == std::string::npos)
            continue;
        vImageHandle handle;
        EXPECT_FALSE(
            handle.load_memory(reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size())))
            << c.name;
        EXPECT_EQ(handle.failure_cause(), c.cause) << c.name << " from memory";
    }
}
