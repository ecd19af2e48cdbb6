/*
 * Checks the metafile holder, the player beneath it and the loader on top. The tests assemble
 * Windows and enhanced metafiles record by record, hand the bytes to a vWmf or straight to
 * PlayMetafile, and compare sizes or the rendered pixels, which picture() turns into rows of
 * letters so that a failure can be read as a drawing. Rendering needs bits to be set first and
 * returns an image the caller must free. Other tests feed in damaged or cut data, which must end
 * playing early or be refused.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "core/model/image_exports.h"
#include "support/metafile_writer.h"
#include "support/temp_dir.h"
#include "toolkit/file_kind.h"
#include "toolkit/metafile/metafile_player.h"
#include "toolkit/metafile/v_wmf.h"
#include "toolkit/v_image_handle.h"

using namespace metafile_writer;

namespace {

// An image from render() belongs to the caller and goes back through the library's own destroy
// function, not through delete. A null result is fine, as unique_ptr does not call its deleter for
// it.
struct ImageDeleter {
    void operator()(dDirectImage* image) const { dDestroyDirectImage(image); }
};
using Image = std::unique_ptr<dDirectImage, ImageDeleter>;

std::unique_ptr<vWmf> holder_of(const std::vector<uint8_t>& bytes) {
    auto wmf = std::make_unique<vWmf>();
    // ASSERT_TRUE needs a function returning void, so a refusal is only recorded here and the test
    // goes on with the holder.
    EXPECT_TRUE(wmf->set_bits(bytes.data(), bytes.size()));
    return wmf;
}

/// The rendering as rows of characters: '.' transparent, 'R' opaque red, 'B' opaque blue,
/// 'K' opaque black, '?' anything else.
std::vector<std::string> picture(const dDirectImage& image) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < image.width(); ++x) {
            const uint32_t p = image.pixels(y)[x];
            // A dot requires alpha 0 and white colour bits together; a transparent pixel of
            // another colour shows as a question mark and fails the comparison.
            row += p == 0x00FFFFFFu   ? '.'
                   : p == 0xFFFF0000u ? 'R'
                   : p == 0xFF0000FFu ? 'B'
                   : p == 0xFF000000u ? 'K'
                                      : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(vWmf, SizesComeFromTheFrameAtNinetySixPixelsPerInch) {
    // A placeable box of 1440 x 720 at 1440 units per inch is 2540 x 1270 (0.01 mm); the
    // factor, a little below 1/2540, makes one inch 95 pixels.
    auto placeable = holder_of(Wmf().finish_placeable(1440, 720, 1440));
    EXPECT_EQ(placeable->header().frame_right, 2540);
    EXPECT_EQ(placeable->header().frame_bottom, 1270);
    EXPECT_EQ(placeable->width(), 95);
    // Half an inch would be 48 pixels, but the factor puts it slightly below, and the fraction is
    // cut off, not rounded: 47.
    EXPECT_EQ(placeable->height(), 47);

    auto enhanced = holder_of(Emf().finish(2540, 2540));
    EXPECT_EQ(enhanced->width(), 95);
    EXPECT_EQ(enhanced->height(), 95);

    auto plain = holder_of(Wmf().finish());
    // With no placeable header the bytes name no size, so a default frame applies: 1000 x 96 /
    // 2540 is about 37.8, cut to 37.
    EXPECT_EQ(plain->width(), 37); // 1000 x 1000 (0.01 mm)
}

TEST(vWmf, DrawnPartIsOpaqueAndTheRestTransparentWhite) {
    Wmf wmf;
    wmf.record(kWmfSetWindowOrg, {0, 0}).record(kWmfSetWindowExt, {8, 8});
    wmf_red_fill(wmf).record(kWmfRectangle, {8, 4, 0, 0}); // bottom, right, top, left
    auto holder = holder_of(wmf.finish());
    // The 8 x 8 window is squeezed into 8 x 4 pixels. The rectangle covers the full height and the
    // left 4 of 8 units, so all four rows read the same.
    Image image(holder->render(8, 4));
    ASSERT_TRUE(image);
    EXPECT_EQ(picture(*image), std::vector<std::string>(4, "RRRR...."));
}

TEST(vWmf, EnhancedRecordsMatchTheReferenceRaster) {
    // 100 device pixels over 100 mm: one pixel per millimetre, and a frame of 8 x 8 mm.
    Emf emf;
    // Colours are stored with red in the low byte, so 0x0000FF is red and 0xFF0000 blue. The
    // transform holds the bits of floats: 0x3F800000 is 1, 0x40800000 is 4 and 0x40000000 is 2.
    // Polygon points pack y above x, so 0x00040000 is (0, 4). The 4 x 4 square, moved by (4, 2),
    // fills columns 4 to 7 of rows 2 to 5.
    emf.record(kEmfCreateBrush, {1, 0, 0x0000FF, 0})
        .record(kEmfCreateBrush, {2, 0, 0xFF0000, 0})
        .record(kEmfSelectObject, {int32_t(0x80000008)}) // null pen
        .record(kEmfSelectObject, {1})
        .record(kEmfRectangle, {0, 0, 4, 8})
        .record(kEmfSelectObject, {2})
        .record(kEmfSetWorldTransform,
                {0x3F800000, 0, 0, 0x3F800000, 0x40800000, 0x40000000}) // move by (4, 2)
        .record(kEmfPolygon16, {0, 0, 0, 0, 4, 0, 4, 0x00040004, 0x00040000})
        .record(kEmfSetWorldTransform, {0x3F800000, 0, 0, 0x3F800000, 0, 0});
    auto holder = holder_of(emf.finish(800, 800, 100, 100, 100, 100));
    Image image(holder->render(8, 8));
    ASSERT_TRUE(image);
    EXPECT_EQ(picture(*image), (std::vector<std::string>{
                                   "RRRR....",
                                   "RRRR....",
                                   "RRRRBBBB",
                                   "RRRRBBBB",
                                   "RRRRBBBB",
                                   "RRRRBBBB",
                                   "RRRR....",
                                   "RRRR....",
                               }));
}

TEST(vWmf, BitmapRecordsDrawTheirPixels) {
    // A 2 x 1 24-bit bitmap (blue, red), rows bottom-up, stretched over the whole picture.
    std::vector<uint8_t> dib;
    // Header size 40, width 2 and height 1. With the plane count, the bit depth and six zero
    // fields this adds up to the 40 bytes announced.
    for (uint32_t v : {40u, 2u, 1u})
        put(dib, v, 4);
    put(dib, 1, 2);
    put(dib, 24, 2);
    for (int k = 0; k < 6; ++k)
        put(dib, 0, 4);
    // Pixels are stored as blue, green, red, and a row is padded to a multiple of four bytes, so
    // the 6 bytes of colour are followed by 2 zeros.
    for (uint8_t b : {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00})
        dib.push_back(b);
    std::vector<uint8_t> params;
    put(params, 0x00CC0020u, 4); // copy
    put(params, 0, 2);           // colour usage
    // Metafile parameters run backwards: source height 1 and width 2, source position, target
    // height 4 and width 8, target position. Each bitmap pixel therefore covers 4 columns.
    for (int v : {1, 2, 0, 0, 4, 8, 0, 0})
        put(params, uint32_t(v), 2);
    params.insert(params.end(), dib.begin(), dib.end());
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {4, 8}).raw(kWmfStretchDib, params);
    auto holder = holder_of(wmf.finish());
    Image image(holder->render(8, 4));
    ASSERT_TRUE(image);
    EXPECT_EQ(picture(*image), std::vector<std::string>(4, "BBBBRRRR"));
}

TEST(vWmf, TextIsDrawnInTheTextColour) {
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {40, 80})
        .record(0x0102, {1})                 // transparent background
        .record(0x0209, {0x0000, 0x0000})    // black text
        .record(0x02FB, {-30, 0, 0, 0, 700}) // a bold font 30 units high
        .record(kWmfSelectObject, {0})
        .raw(kWmfTextOut, {2, 0, 'H', 'I', 5, 0, 5, 0});
    auto holder = holder_of(wmf.finish());
    Image image(holder->render(80, 40));
    ASSERT_TRUE(image);
    int black = 0;
    for (const std::string& row : picture(*image))
        black += int(std::count(row.begin(), row.end(), 'K'));
    // Glyph shapes depend on the fonts installed, so only a modest number of fully black pixels is
    // required and no exact picture.
    EXPECT_GT(black, 20);
}

TEST(vWmf, CopiesAreIndependentAndRenderingNeedsAMetafile) {
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {2, 2});
    wmf_red_fill(wmf).record(kWmfRectangle, {2, 2, 0, 0});
    auto original = std::make_unique<vWmf>();
    ASSERT_TRUE(original->set_bits(wmf.finish().data(), wmf.finish().size()));
    vWmf copy;
    copy.assign(*original);
    // The source is destroyed before the copy is rendered, so a copy that merely pointed at the
    // source's bytes would be caught.
    original.reset();
    Image image(copy.render(2, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels(1)[1], 0xFFFF0000u);

    vWmf empty;
    EXPECT_EQ(empty.render(4, 4), nullptr);
    // The holder has a metafile here, so the null comes from the size alone: one pixel over the
    // limit, and a negative width below.
    EXPECT_EQ(copy.render(kMaxMetafileSide + 1, 1), nullptr);
    EXPECT_EQ(copy.render(-1, 4), nullptr);
}

TEST(vWmf, LoadReadsFilesAndRefusesWhatIsNoMetafile) {
    TempDir dir;
    const std::string path = (dir.path / "picture.wmf").string();
    const std::vector<uint8_t> bytes = Wmf().finish_placeable(1440, 1440, 1440);
    auto write = [&](const std::vector<uint8_t>& data) {
        // Truncating replaces the earlier content, and the temporary stream closes at the end of
        // the statement, so the bytes are on disk before the next load.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    };
    write(bytes);
    vWmf wmf;
    ASSERT_TRUE(wmf.load(path.c_str()));
    EXPECT_EQ(wmf.width(), 95);
    EXPECT_EQ(wmf.get_bits(), bytes);

    vWmf other;
    write({});
    EXPECT_FALSE(other.load(path.c_str()));
    write(std::vector<uint8_t>(bytes.begin(), bytes.end() - 4)); // shorter than it claims
    EXPECT_FALSE(other.load(path.c_str()));
    EXPECT_FALSE(other.load((dir.path / "missing.wmf").string().c_str()));
    EXPECT_TRUE(other.empty());
}

TEST(vWmf, MetafilePictureTakesItsExtents) {
    const std::vector<uint8_t> body = Wmf().record(kWmfSetWindowExt, {10, 10}).finish();
    vWmf wmf;
    // The extents count in 0.01 mm, so 5080 x 2540 is two inches by one: just under 192 and 96
    // pixels, cut to 191 and 95.
    EXPECT_TRUE(wmf.load_metafile_pict({8, 5080, 2540, body.data(), body.size()}));
    EXPECT_EQ(wmf.width(), 191);
    EXPECT_EQ(wmf.height(), 95);
    // Large extents still fit the placeable box's 16-bit fields.
    EXPECT_TRUE(wmf.load_metafile_pict({8, 100000, 50000, body.data(), body.size()}));
    // 100000 does not fit in 16 bits, yet the frame must report the full extent.
    EXPECT_EQ(wmf.header().frame_right, 100000);
    // A zero extent is refused, and so are enhanced metafile bytes below, even with valid extents.
    EXPECT_FALSE(wmf.load_metafile_pict({8, 0, 2540, body.data(), body.size()}));
    const std::vector<uint8_t> enhanced = Emf().finish(100, 100);
    EXPECT_FALSE(wmf.load_metafile_pict({8, 100, 100, enhanced.data(), enhanced.size()}));
}

TEST(vWmf, DamagedRecordsEndPlayingWithoutReadingPastTheData) {
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {4, 4});
    wmf_red_fill(wmf);
    std::vector<uint8_t> good = wmf.record(kWmfRectangle, {4, 4, 0, 0}).finish();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each case overwrites a few bytes in a fresh copy of the good file, so the damages do not add
    // up. The position plus the length of `with` must stay within the file.
    auto damaged = [&](const char* name, size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        cases.push_back({name, b});
    };
    // The header of a Windows metafile takes 18 bytes, and its object count sits at byte 10.
    // Record sizes count 16-bit words.
    const size_t first = 18; // the first record
    damaged("record size past the end", first, {0xFF, 0xFF, 0, 0});
    damaged("record size zero", first, {0, 0, 0, 0});
    damaged("huge object table", 10, {0xFF, 0xFF});
    // The record announces 30000 points but carries the coordinates of a single one.
    cases.push_back(
        {"polygon count past the record", Wmf().record(kWmfPolygon, {30000, 1, 1}).finish()});
    cases.push_back(
        {"emf record past the end", [] {
             std::vector<uint8_t> b = Emf().record(kEmfEllipse, {0, 0, 5, 5}).finish(500, 500);
             // After an 88-byte header the first record starts with its type, so byte 92 is the
             // low byte of its size, which rises from 24 to 240.
             b[92] = 0xF0;
             return b;
         }()});
    cases.push_back({"emf polygon count past the record",
                     Emf().record(kEmfPolygon16, {0, 0, 0, 0, 0x7FFFFFFF, 0}).finish(500, 500)});
    // 0x7F000000 is the float 2 to the power of 127; multiplied by the ellipse's 5 it exceeds what
    // a float can hold.
    cases.push_back({"emf huge world transform",
                     Emf()
                         .record(kEmfSetWorldTransform, {0x7F000000, 0, 0, 0x7F000000, 0, 0})
                         .record(kEmfEllipse, {0, 0, 5, 5})
                         .finish(500, 500)});
    // The answer of PlayMetafile is not looked at: a damaged file may play in part, and the test
    // asks only that each call comes back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(16, 16, QImage::Format_RGB32);
        target.fill(0xFF000000u);
        PlayMetafile(c.bytes.data(), c.bytes.size(), target);
    }
    QImage target(4, 4, QImage::Format_RGB32);
    EXPECT_TRUE(PlayMetafile(good.data(), good.size(), target));
    // Without its last 16-bit word the same file must answer false, so the true above says
    // something about the data.
    EXPECT_FALSE(PlayMetafile(good.data(), good.size() - 2, target));
}

TEST(vWmf, TheLoaderReadsMetafilesAsPictures) {
    TempDir dir;
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {10, 10});
    // Only the left half of the window is painted; the rest of the picture keeps the transparent
    // background.
    wmf_red_fill(wmf).record(kWmfRectangle, {10, 5, 0, 0});
    const std::vector<uint8_t> bytes = wmf.finish_placeable(1440, 720, 1440);
    const std::string path = dir.write("art.wmf", bytes);
    vImageHandle handle;
    ASSERT_TRUE(handle.load_file(path.c_str()));
    EXPECT_EQ(handle.file_kind(), vFileMetafile);
    EXPECT_EQ(handle.width(), 95);
    EXPECT_EQ(handle.height(), 47);
    EXPECT_EQ(handle.transparency_kind(), 2);
    vImageHandle memory;
    EXPECT_TRUE(memory.load_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    // The four bytes open like a Windows metafile but end long before its 18-byte header does. The
    // length is passed explicitly because the literal contains zero bytes.
    EXPECT_FALSE(memory.load_memory("\x01\x00\x09\x00", 4));
}
