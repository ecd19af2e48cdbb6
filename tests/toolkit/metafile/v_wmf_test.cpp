#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/image_exports.h"
#include "support/metafile_writer.h"
#include "support/pipe_without_writer.h"
#include "support/temp_dir.h"
#include "toolkit/metafile/metafile_player.h"
#include "toolkit/metafile/v_wmf.h"

using namespace metafile_writer;

namespace {

struct ImageDeleter {
    void operator()(dDirectImage* image) const { dDestroyDirectImage(image); }
};
using Image = std::unique_ptr<dDirectImage, ImageDeleter>;

std::unique_ptr<vWmf> holder_of(const std::vector<uint8_t>& bytes) {
    auto wmf = std::make_unique<vWmf>();
    EXPECT_TRUE(wmf->set_bits(bytes.data(), bytes.size()));
    return wmf;
}

/// The rendering as rows of characters: '.' transparent, 'R' opaque red, 'B' opaque blue,
/// 'K' opaque black, '?' anything else.
std::vector<std::string> wmf_picture(const dDirectImage& image) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < image.width(); ++x) {
            const uint32_t p = image.pixels(y)[x];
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
    EXPECT_EQ(placeable->height(), 47);

    auto enhanced = holder_of(Emf().finish(2540, 2540));
    EXPECT_EQ(enhanced->width(), 95);
    EXPECT_EQ(enhanced->height(), 95);

    auto plain = holder_of(Wmf().finish());
    EXPECT_EQ(plain->width(), 37); // 1000 x 1000 (0.01 mm)
}

TEST(vWmf, DrawnPartIsOpaqueAndTheRestTransparentWhite) {
    Wmf wmf;
    wmf.record(kWmfSetWindowOrg, {0, 0}).record(kWmfSetWindowExt, {8, 8});
    wmf_red_fill(wmf).record(kWmfRectangle, {8, 4, 0, 0}); // bottom, right, top, left
    auto holder = holder_of(wmf.finish());
    Image image(holder->render(8, 4));
    ASSERT_TRUE(image);
    EXPECT_EQ(wmf_picture(*image), std::vector<std::string>(4, "RRRR...."));
}

TEST(vWmf, EnhancedRecordsMatchTheReferenceRaster) {
    // 100 device pixels over 100 mm: one pixel per millimetre, and a frame of 8 x 8 mm.
    Emf emf;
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
    EXPECT_EQ(wmf_picture(*image), (std::vector<std::string>{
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
    for (uint32_t v : {40u, 2u, 1u})
        put(dib, v, 4);
    put(dib, 1, 2);
    put(dib, 24, 2);
    for (int k = 0; k < 6; ++k)
        put(dib, 0, 4);
    for (uint8_t b : {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00})
        dib.push_back(b);
    std::vector<uint8_t> params;
    put(params, 0x00CC0020u, 4); // copy
    put(params, 0, 2);           // colour usage
    for (int v : {1, 2, 0, 0, 4, 8, 0, 0})
        put(params, uint32_t(v), 2);
    params.insert(params.end(), dib.begin(), dib.end());
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {4, 8}).raw(kWmfStretchDib, params);
    auto holder = holder_of(wmf.finish());
    Image image(holder->render(8, 4));
    ASSERT_TRUE(image);
    EXPECT_EQ(wmf_picture(*image), std::vector<std::string>(4, "BBBBRRRR"));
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
    for (const std::string& row : wmf_picture(*image))
        black += int(std::count(row.begin(), row.end(), 'K'));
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
    original.reset();
    Image image(copy.render(2, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels(1)[1], 0xFFFF0000u);

    vWmf empty;
    EXPECT_EQ(empty.render(4, 4), nullptr);
    EXPECT_EQ(copy.render(kMaxMetafileSide + 1, 1), nullptr);
    EXPECT_EQ(copy.render(-1, 4), nullptr);
}

TEST(vWmf, LoadReadsFilesAndRefusesWhatIsNoMetafile) {
    TempDir dir;
    const std::string path = (dir.path / "picture.wmf").string();
    const std::vector<uint8_t> bytes = Wmf().finish_placeable(1440, 1440, 1440);
    auto write = [&](const std::vector<uint8_t>& data) {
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
    EXPECT_TRUE(wmf.load_metafile_pict({8, 5080, 2540, body.data(), body.size()}));
    EXPECT_EQ(wmf.width(), 191);
    EXPECT_EQ(wmf.height(), 95);
    // Large extents still fit the placeable box's 16-bit fields.
    EXPECT_TRUE(wmf.load_metafile_pict({8, 100000, 50000, body.data(), body.size()}));
    EXPECT_EQ(wmf.header().frame_right, 100000);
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
    auto damaged = [&](const char* name, size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        cases.push_back({name, b});
    };
    const size_t first = 18; // the first record
    damaged("record size past the end", first, {0xFF, 0xFF, 0, 0});
    damaged("record size zero", first, {0, 0, 0, 0});
    damaged("huge object table", 10, {0xFF, 0xFF});
    cases.push_back(
        {"polygon count past the record", Wmf().record(kWmfPolygon, {30000, 1, 1}).finish()});
    cases.push_back(
        {"emf record past the end", [] {
             std::vector<uint8_t> b = Emf().record(kEmfEllipse, {0, 0, 5, 5}).finish(500, 500);
             b[92] = 0xF0;
             return b;
         }()});
    cases.push_back({"emf polygon count past the record",
                     Emf().record(kEmfPolygon16, {0, 0, 0, 0, 0x7FFFFFFF, 0}).finish(500, 500)});
    cases.push_back({"emf huge world transform",
                     Emf()
                         .record(kEmfSetWorldTransform, {0x7F000000, 0, 0, 0x7F000000, 0, 0})
                         .record(kEmfEllipse, {0, 0, 5, 5})
                         .finish(500, 500)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(16, 16, QImage::Format_RGB32);
        target.fill(0xFF000000u);
        PlayMetafile(c.bytes.data(), c.bytes.size(), target);
    }
    QImage target(4, 4, QImage::Format_RGB32);
    EXPECT_TRUE(PlayMetafile(good.data(), good.size(), target));
    EXPECT_FALSE(PlayMetafile(good.data(), good.size() - 2, target));
}

namespace {

/// A 2 x 2 checker as a packed bitmap: red and blue on the top row, blue and red below.
/// 24 bits per pixel, or 1 bit whose 0 bits stand for red (the text colour the tests set)
/// and 1 bits for blue (their background colour). Rows run bottom-up.
std::vector<uint8_t> checker_dib(int depth) {
    std::vector<uint8_t> dib;
    for (uint32_t v : {40u, 2u, 2u})
        put(dib, v, 4);
    put(dib, 1, 2);
    put(dib, uint32_t(depth), 2);
    for (int k = 0; k < 6; ++k)
        put(dib, 0, 4);
    if (depth == 1) {
        put(dib, 0x000000u, 4); // a colour table the brush does not use
        put(dib, 0xFFFFFFu, 4);
        for (uint32_t row : {0x80u, 0x40u})
            put(dib, row, 4);
    } else {
        for (uint8_t b : {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, //
                          0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00})
            dib.push_back(b);
    }
    return dib;
}

/// An enhanced pattern brush record for slot 1: usage, then the bitmap's header and rows.
std::vector<uint8_t> emf_pattern_brush(int depth) {
    const std::vector<uint8_t> dib = checker_dib(depth);
    const uint32_t header = depth == 1 ? 48 : 40;
    std::vector<uint8_t> params;
    put(params, 1, 4); // slot
    put(params, 0, 4); // usage
    for (uint32_t v : {32u, header, 32u + header, uint32_t(dib.size()) - header})
        put(params, v, 4);
    params.insert(params.end(), dib.begin(), dib.end());
    return params;
}

/// Enhanced region data of rectangles (left, top, right, bottom; right and bottom
/// excluded), with the mode, as an EXTSELECTCLIPRGN record's parameters.
std::vector<uint8_t> emf_region(int mode, std::initializer_list<std::array<int, 4>> rects) {
    std::vector<uint8_t> params;
    put(params, uint32_t(32 + 16 * rects.size()), 4);
    put(params, uint32_t(mode), 4);
    for (uint32_t v : {32u, 1u, uint32_t(rects.size()), uint32_t(16 * rects.size())})
        put(params, v, 4);
    for (int k = 0; k < 4; ++k)
        put(params, 0, 4);
    for (const auto& r : rects)
        for (int v : r)
            put(params, uint32_t(v), 4);
    return params;
}

/// A Windows region of one band (top, bottom) holding the spans (left, right) given.
std::vector<uint8_t> wmf_region(int top, int bottom, std::initializer_list<int> edges) {
    std::vector<uint8_t> params;
    for (int v : {0, 6})
        put(params, uint32_t(v), 2);
    put(params, 0, 4);
    for (int v : {0, 1, 0, 0, 0, 8, 8}) // size, scans, largest scan, bounds
        put(params, uint32_t(v), 2);
    put(params, uint32_t(edges.size()), 2);
    put(params, uint32_t(top), 2);
    put(params, uint32_t(bottom), 2);
    for (int e : edges)
        put(params, uint32_t(e), 2);
    put(params, uint32_t(edges.size()), 2);
    return params;
}

constexpr uint16_t kWmfSetTextColor = 0x0209, kWmfSetBkColor = 0x0201;
constexpr uint16_t kWmfDibPatternBrush = 0x0142, kWmfPatternBrush = 0x01F9;
constexpr uint16_t kWmfCreateRegion = 0x06FF, kWmfSelectClipRegion = 0x012C;
constexpr uint16_t kWmfOffsetClipRgn = 0x0220;
constexpr uint32_t kEmfSetTextColor = 24, kEmfSetBkColor = 25, kEmfOffsetClipRgn = 26;
constexpr uint32_t kEmfSelectClipRgn = 75, kEmfMonoBrush = 93, kEmfDibPatternBrush = 94;

/// An 8 x 4 Windows metafile, 1:1, red text and blue background colours; `brush` creates
/// slot 0, the null pen takes slot 1, then the whole picture is filled.
std::vector<uint8_t> wmf_filled(const std::function<void(Wmf&)>& brush) {
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {4, 8})
        .record(kWmfSetTextColor, {0x00FF, 0})
        .record(kWmfSetBkColor, {0, 0x00FF});
    brush(wmf);
    wmf.record(kWmfSelectObject, {0})
        .record(kWmfCreatePen, {5, 0, 0, 0, 0})
        .record(kWmfSelectObject, {1})
        .record(kWmfRectangle, {4, 8, 0, 0});
    return wmf.finish();
}

/// An 8 x 4 enhanced metafile, one pixel per unit, red text and blue background colours;
/// `setup` runs before a rectangle over the whole picture is filled with the brush of
/// slot 1 (created by `setup`, or red).
std::vector<uint8_t> emf_filled(const std::function<void(Emf&)>& setup) {
    Emf emf;
    emf.record(kEmfSetTextColor, {0x0000FF})
        .record(kEmfSetBkColor, {0xFF0000})
        .record(kEmfSelectObject, {int32_t(0x80000008)}) // null pen
        .record(kEmfCreateBrush, {1, 0, 0x0000FF, 0});
    setup(emf);
    emf.record(kEmfSelectObject, {1}).record(kEmfRectangle, {0, 0, 8, 4});
    return emf.finish(800, 400, 100, 100, 100, 100);
}

/// An 8 x 4 Windows metafile, 1:1, whose region `region` (slot 0) is made the clip region
/// by `clip` before the whole picture is filled red (brush slot 1, null pen slot 2).
std::vector<uint8_t> wmf_clipped(const std::vector<uint8_t>& region,
                                 const std::function<void(Wmf&)>& clip) {
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {4, 8})
        .raw(kWmfCreateRegion, region)
        .record(kWmfCreateBrush, {0, 0x00FF, 0x0000, 0})
        .record(kWmfSelectObject, {1})
        .record(kWmfCreatePen, {5, 0, 0, 0, 0})
        .record(kWmfSelectObject, {2});
    clip(wmf);
    return wmf.record(kWmfRectangle, {4, 8, 0, 0}).finish();
}

std::vector<std::string> rendered(const std::vector<uint8_t>& bytes) {
    auto holder = holder_of(bytes);
    Image image(holder->render(8, 4));
    if (!image) return {};
    return wmf_picture(*image);
}

} // namespace

// Pattern brushes tile their bitmap from the picture's origin; 1-bit patterns made from
// monochrome bitmaps paint in the text and background colours.
TEST(vWmf, PatternBrushesPaintTheirBitmaps) {
    const std::vector<std::string> checker({"RBRBRBRB", "BRBRBRBR", "RBRBRBRB", "BRBRBRBR"});
    std::vector<uint8_t> bitmap16;
    for (int v : {0, 2, 2, 2})
        put(bitmap16, uint32_t(v), 2);
    bitmap16.push_back(1); // planes
    bitmap16.push_back(1); // bits per pixel
    bitmap16.resize(32, 0);
    for (uint8_t b : {0x40, 0x00, 0x80, 0x00}) // rows top first, two bytes each
        bitmap16.push_back(b);
    std::vector<uint8_t> colour16;
    for (int v : {0, 2, 2, 6})
        put(colour16, uint32_t(v), 2);
    colour16.push_back(1);  // planes
    colour16.push_back(24); // bits per pixel
    colour16.resize(32, 0);
    for (uint8_t b : {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF})
        colour16.push_back(b); // red, blue; blue, red

    auto dib_brush = [](int style, int depth) {
        std::vector<uint8_t> params;
        put(params, uint32_t(style), 2);
        put(params, 0, 2);
        const std::vector<uint8_t> dib = checker_dib(depth);
        params.insert(params.end(), dib.begin(), dib.end());
        return params;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wmf dib pattern",
         wmf_filled([&](Wmf& w) { w.raw(kWmfDibPatternBrush, dib_brush(6, 24)); })},
        {"wmf monochrome dib pattern",
         wmf_filled([&](Wmf& w) { w.raw(kWmfDibPatternBrush, dib_brush(3, 1)); })},
        {"wmf monochrome bitmap pattern",
         wmf_filled([&](Wmf& w) { w.raw(kWmfPatternBrush, bitmap16); })},
        {"wmf colour bitmap pattern",
         wmf_filled([&](Wmf& w) { w.raw(kWmfPatternBrush, colour16); })},
        {"emf dib pattern",
         emf_filled([](Emf& e) { e.raw(kEmfDibPatternBrush, emf_pattern_brush(24)); })},
        {"emf mono brush", emf_filled([](Emf& e) { e.raw(kEmfMonoBrush, emf_pattern_brush(1)); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rendered(c.bytes), checker);
    }
}

// Regions combine with the clip region in every mode and move with the offset records;
// Windows regions are logical, enhanced ones in the reference device's pixels.
TEST(vWmf, ClipRegionsLimitWhatIsDrawn) {
    const std::string none(8, '.'), full(8, 'R');
    using Rows = std::vector<std::string>;
    const std::vector<uint8_t> spans = wmf_region(0, 2, {0, 2, 4, 6});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Rows expected;
    } cases[] = {
        {"wmf region",
         wmf_clipped(spans, [](Wmf& w) { w.record(kWmfSelectClipRegion, {0}); }),
         {"RR..RR..", "RR..RR..", none, none}},
        {"wmf region moved",
         wmf_clipped(spans,
                     [](Wmf& w) {
                         w.record(kWmfSelectClipRegion, {0}).record(kWmfOffsetClipRgn, {2, 1});
                     }),
         {none, none, ".RR..RR.", ".RR..RR."}},
        {"emf region",
         emf_filled([](Emf& e) {
             e.raw(kEmfSelectClipRgn, emf_region(5, {{0, 0, 2, 2}, {4, 0, 6, 2}}));
         }),
         {"RR..RR..", "RR..RR..", none, none}},
        {"emf difference after copy",
         emf_filled([](Emf& e) {
             e.raw(kEmfSelectClipRgn, emf_region(5, {{0, 0, 6, 4}}))
                 .raw(kEmfSelectClipRgn, emf_region(4, {{2, 1, 4, 3}}));
         }),
         {"RRRRRR..", "RR..RR..", "RR..RR..", "RRRRRR.."}},
        {"emf union, intersection and either",
         emf_filled([](Emf& e) {
             e.raw(kEmfSelectClipRgn, emf_region(2, {{0, 0, 1, 4}}))     // all: still all
                 .raw(kEmfSelectClipRgn, emf_region(1, {{0, 0, 4, 2}}))  // top left
                 .raw(kEmfSelectClipRgn, emf_region(2, {{6, 3, 8, 4}}))  // and a corner
                 .raw(kEmfSelectClipRgn, emf_region(3, {{2, 0, 8, 1}})); // flip the top row
         }),
         {"RR..RRRR", "RRRR....", none, "......RR"}},
        {"emf region moved",
         emf_filled([](Emf& e) {
             e.raw(kEmfSelectClipRgn, emf_region(5, {{0, 0, 2, 2}}))
                 .record(kEmfOffsetClipRgn, {3, 1});
         }),
         {none, "...RR...", "...RR...", none}},
        {"emf region reset",
         emf_filled([](Emf& e) {
             e.raw(kEmfSelectClipRgn, emf_region(5, {{0, 0, 2, 2}}))
                 .record(kEmfSelectClipRgn, {0, 5});
         }),
         {full, full, full, full}},
        {"emf clip path",
         emf_filled([](Emf& e) {
             e.record(59, {})                         // begin path
                 .record(kEmfRectangle, {0, 0, 2, 2}) // gathered, not drawn
                 .record(kEmfRectangle, {5, 1, 7, 3})
                 .record(60, {})   // end path
                 .record(67, {5}); // clip to it
         }),
         {"RR......", "RR...RR.", ".....RR.", none}},
        {"emf region in device pixels under a world transform",
         emf_filled([](Emf& e) {
             e.record(kEmfSetWorldTransform, {0x40000000, 0, 0, 0x40000000, 0, 0}) // twice
                 .raw(kEmfSelectClipRgn, emf_region(5, {{0, 0, 2, 2}}));
         }),
         {"RR......", "RR......", none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rendered(c.bytes), c.expected);
    }
}

// Regions and pattern bitmaps that claim more than their record holds are not taken, and
// playing goes on without them.
TEST(vWmf, DamagedRegionsAndPatternsAreIgnored) {
    std::vector<uint8_t> long_region = emf_region(5, {{0, 0, 2, 2}});
    long_region[16] = 0xFF; // far more rectangles than the record holds
    std::vector<uint8_t> short_scan = wmf_region(0, 2, {0, 2, 4, 6});
    short_scan[22] = 0xFF; // a scan longer than the record
    std::vector<uint8_t> far_bits = emf_pattern_brush(24);
    far_bits[16] = 0xFF; // the rows far past the record
    const std::vector<std::string> all(4, std::string(8, 'R'));
    EXPECT_EQ(rendered(emf_filled([&](Emf& e) { e.raw(kEmfSelectClipRgn, long_region); })), all);
    // Coordinates at the ends of their range stand for far away.
    const std::vector<uint8_t> vast = emf_region(5, {{INT32_MIN, 0, 1140850689, 2}});
    EXPECT_EQ(rendered(emf_filled([&](Emf& e) { e.raw(kEmfSelectClipRgn, vast); }))[1], all[1]);
    EXPECT_EQ(
        rendered(wmf_clipped(short_scan, [](Wmf& w) { w.record(kWmfSelectClipRegion, {0}); })),
        all);
    // A pattern without its bitmap paints mid grey.
    const std::vector<std::string> grey =
        rendered(emf_filled([&](Emf& e) { e.raw(kEmfDibPatternBrush, far_bits); }));
    ASSERT_EQ(grey.size(), 4u);
    EXPECT_EQ(grey[0], "????????");
}

// A metafile's path is opened without waiting and read only when it is a regular file: a
// named pipe nobody writes (another user's, swapped in for the name) is refused at once.
TEST(VWmf, LoadsOnlyARegularFile) {
    TempDir dir;
    const std::string pipe = dir.file("pipe.wmf");
    ASSERT_TRUE(make_pipe(pipe));
    EXPECT_EQ(answer_without_waiting([&] {
                  vWmf metafile;
                  return std::string(metafile.load(pipe.c_str()) ? "loaded" : "refused");
              }),
              "refused");
    vWmf folder;
    EXPECT_FALSE(folder.load(dir.path.c_str()));
}

namespace two_plays {

/// The rendering made as two plays of the picture's size compared.
std::vector<uint32_t> compared(const std::vector<uint8_t>& bytes, int width, int height) {
    QImage on_black(width, height, QImage::Format_RGB32),
        on_white(width, height, QImage::Format_RGB32);
    on_black.fill(0xFF000000u);
    on_white.fill(0xFFFFFFFFu);
    EXPECT_TRUE(PlayMetafile(bytes.data(), bytes.size(), on_black));
    EXPECT_TRUE(PlayMetafile(bytes.data(), bytes.size(), on_white));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t black = on_black.pixel(x, y) & 0xFFFFFFu;
            pixels.push_back(black == (on_white.pixel(x, y) & 0xFFFFFFu) ? black | 0xFF000000u
                                                                         : 0x00FFFFFFu);
        }
    return pixels;
}

std::vector<uint32_t> pixels_of(const dDirectImage& image) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < image.height(); ++y)
        pixels.insert(pixels.end(), image.pixels(y), image.pixels(y) + image.width());
    return pixels;
}

std::vector<uint8_t> shapes() {
    Emf emf;
    emf.record(kEmfCreateBrush, {1, 0, 0x0000FF, 0})
        .record(kEmfCreateBrush, {2, 0, 0xFF0000, 0})
        .record(kEmfSelectObject, {1})
        .record(kEmfEllipse, {1, 0, 7, 8})
        .record(kEmfSelectObject, {2})
        .record(kEmfSetWorldTransform, {0x3F800000, 0x3E800000, 0, 0x3F800000, 0x40000000, 0})
        .record(kEmfPolygon16, {0, 0, 0, 0, 5, 0, 4, 0x00040004, 0x00080001, 0x00020000});
    return emf.finish(800, 800, 100, 100, 100, 100);
}

std::vector<uint8_t> text() {
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {40, 80})
        .record(0x0209, {0x00FF, 0x0000})    // red text on the opaque white background
        .record(0x02FB, {-30, 0, 0, 0, 700}) // a bold font 30 units high
        .record(kWmfSelectObject, {0})
        .raw(kWmfTextOut, {2, 0, 'H', 'I', 5, 0, 5, 0});
    return wmf.finish();
}

} // namespace two_plays

// The play over black goes straight into the picture, so that a rendering holds the
// picture and one play over white: its pixels are those of two plays of the picture's size
// compared, whatever the shapes, pattern brushes, clip regions and text.
TEST(vWmf, RenderingIsTwoPlaysCompared) {
    const std::vector<uint8_t> spans = wmf_region(0, 2, {0, 2, 4, 6});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shapes under a world transform", two_plays::shapes()},
        {"text", two_plays::text()},
        {"emf mono brush", emf_filled([](Emf& e) { e.raw(kEmfMonoBrush, emf_pattern_brush(1)); })},
        {"wmf region", wmf_clipped(spans, [](Wmf& w) { w.record(kWmfSelectClipRegion, {0}); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = holder_of(c.bytes);
        for (const auto& [width, height] : {std::pair{53, 37}, std::pair{161, 81}}) {
            Image image(holder->render(width, height));
            ASSERT_TRUE(image);
            EXPECT_EQ(two_plays::pixels_of(*image), two_plays::compared(c.bytes, width, height))
                << width << " x " << height;
        }
    }
    EXPECT_EQ(MetafileRenderBytes(4096, 4096), int64_t(128) << 20);
    EXPECT_EQ(MetafileRenderBytes(0, 10), 0);
}
