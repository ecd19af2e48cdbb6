#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/paint_out_fill.h"
#include "support/image_fixtures.h"

namespace {

const ARGB kPaint(0xFF, 0x11, 0x22, 0x33);
constexpr uint32_t kPainted = 0xFF112233;

// An image drawn from text rows: '#' is a match colour, '.' another, 'r' pure red,
// 'y' (200, 200, 0), 't' the match colour but transparent.
DirectPtr from_text(const std::vector<std::string>& rows) {
    return make_direct(int(rows[0].size()), int(rows.size()), [&](int x, int y) -> uint32_t {
        switch (rows[y][x]) {
        case '#':
            return 0xFF405060;
        case 'r':
            return 0xFFFF0000;
        case 'y':
            return 0xFFC8C800;
        case 't':
            return 0x00405060;
        default:
            return 0xFF000000;
        }
    });
}

DirectPtr blank_like(const dDirectImage& src) {
    return make_direct(src.width(), src.height(), [](int, int) { return 0u; });
}

// The painted pixels as text rows: 'P' painted, '.' not.
std::vector<std::string> painted(const dDirectImage& dst) {
    std::vector<std::string> rows;
    for (int y = 0; y < dst.height(); ++y) {
        std::string row;
        for (int x = 0; x < dst.width(); ++x)
            row += dst.pixels(y)[x] == kPainted ? 'P' : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(PaintOutFill, ShapesWithHolesDiagonalsAndBorders) {
    struct Case {
        const char* name;
        std::vector<std::string> image;
        dPoint seed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // A ring around a hole of another colour: the hole stays; the seed is painted
        // because the fill comes back to it from its neighbours.
        {"ring",
         {"#####.", "#...#.", "#.#.#.", "#...#.", "#####."},
         {0, 0},
         {"PPPPP.", "P...P.", "P...P.", "P...P.", "PPPPP."}},
        // 8-connectivity: a diagonal line from a corner seed is followed to its end.
        {"diagonal", {"#...", ".#..", "..#.", "...#"}, {3, 3}, {"P...", ".P..", "..P.", "...P"}},
        // A lone matching pixel is not painted, not even as the seed.
        {"lone", {"...", ".#.", "..."}, {1, 1}, {"...", "...", "..."}},
        // A seed on the right border of a column shape.
        {"border", {".#", ".#", "##"}, {1, 0}, {".P", ".P", "PP"}},
    };
    for (const Case& c : cases) {
        auto src = from_text(c.image);
        auto dst = blank_like(*src);
        EXPECT_EQ(dCreatePaintOutImage(src.get(), dst.get(), c.seed, kPaint, 0, 0), 0);
        EXPECT_EQ(painted(*dst), c.expected) << c.name;
    }
}

TEST(PaintOutFill, ToleranceAndTransparency) {
    auto src = make_direct(6, 1, [](int x, int) { return 0xFF808080u + uint32_t(x) * 0x10101; });
    auto dst = blank_like(*src);
    dCreatePaintOutImage(src.get(), dst.get(), {0, 0}, kPaint, 2, 0);
    EXPECT_EQ(painted(*dst), (std::vector<std::string>{"PPP..."}));
    auto none = blank_like(*src);
    dCreatePaintOutImage(src.get(), none.get(), {0, 0}, kPaint, -1, 0);
    EXPECT_EQ(painted(*none), (std::vector<std::string>{"......"}));

    // Transparent pixels of the colour are painted unless skipped; the transparent pixel
    // at the seed gives a transparent reference, so alpha must be near it too.
    auto row = from_text({"##t##"});
    auto all = blank_like(*row);
    ARGB reference;
    reference.set_xxxx(0xFF405060);
    dCreatePaintOutImage(row.get(), all.get(), {0, 0}, 1, &reference, kPaint, 255, 0);
    EXPECT_EQ(painted(*all), (std::vector<std::string>{"PPPPP"}));
    auto skipped = blank_like(*row);
    dCreatePaintOutImage(row.get(), skipped.get(), {0, 0}, 1, &reference, kPaint, 255, 1);
    EXPECT_EQ(painted(*skipped), (std::vector<std::string>{"PP..."}));
    auto kept = blank_like(*row);
    dCreatePaintOutImage(row.get(), kept.get(), {0, 0}, kPaint, 0, 1);
    EXPECT_EQ(painted(*kept), (std::vector<std::string>{"PP..."}));
}

TEST(PaintOutFill, ReferenceListAndSeveralSeeds) {
    auto src = from_text({"##rr..", "##rr.."});
    auto dst = blank_like(*src);
    ARGB refs[2];
    refs[0].set_xxxx(0xFF405060);
    refs[1].set_xxxx(0xFFFF0000);
    dCreatePaintOutImage(src.get(), dst.get(), {3, 0}, 2, refs, kPaint, 0, 0);
    EXPECT_EQ(painted(*dst), (std::vector<std::string>{"PPPP..", "PPPP.."}));
    // A seed whose neighbours match no reference spreads nowhere.
    auto stuck = blank_like(*src);
    dCreatePaintOutImage(src.get(), stuck.get(), {5, 0}, 2, refs, kPaint, 0, 0);
    EXPECT_EQ(painted(*stuck), (std::vector<std::string>{"......", "......"}));

    // Each seed fills with its own colour; the red column next to the first region was
    // examined (and rejected) by the first fill, so the second fill cannot take it.
    auto two = from_text({"##rrr", "##rrr"});
    auto out = blank_like(*two);
    const dPoint seeds[2] = {{0, 0}, {4, 0}};
    dCreatePaintOutImage(two.get(), out.get(), 2, seeds, kPaint, 0, 0);
    EXPECT_EQ(painted(*out), (std::vector<std::string>{"PP.PP", "PP.PP"}));
}

TEST(PaintOutFill, RedEyesNeedRedAboveGreenAndBlue) {
    auto src = from_text({"rry", "rry", "..."});
    auto dst = blank_like(*src);
    dCreateRedEyesImage(src.get(), dst.get(), {0, 0}, kPaint, 255, 0);
    EXPECT_EQ(painted(*dst), (std::vector<std::string>{"PP.", "PP.", "..."}));
}

TEST(PaintOutFill, BadImagesAndSeedsPaintNothing) {
    auto src = from_text({"###", "###"});
    auto dst = blank_like(*src);
    auto wide = make_direct(4, 2, [](int, int) { return 0u; });
    ARGB ref;
    const dPoint outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -5}};
    for (const dPoint& seed : outside) {
        EXPECT_EQ(dCreatePaintOutImage(src.get(), dst.get(), seed, kPaint, 255, 0), 0);
        EXPECT_EQ(dCreateRedEyesImage(src.get(), dst.get(), seed, kPaint, 255, 0), 0);
        EXPECT_EQ(dCreatePaintOutImage(src.get(), dst.get(), seed, 1, &ref, kPaint, 255, 0), 0);
    }
    EXPECT_EQ(dCreatePaintOutImage(src.get(), dst.get(), 4, outside, kPaint, 255, 0), 0);
    EXPECT_EQ(painted(*dst), (std::vector<std::string>{"...", "..."}));

    EXPECT_EQ(dCreatePaintOutImage(src.get(), wide.get(), {0, 0}, kPaint, 255, 0), 0);
    EXPECT_EQ(dCreatePaintOutImage(wide.get(), src.get(), {0, 0}, kPaint, 255, 0), 0);
    EXPECT_EQ(dCreatePaintOutImage(nullptr, dst.get(), {0, 0}, kPaint, 255, 0), 0);
    EXPECT_EQ(dCreatePaintOutImage(src.get(), nullptr, {0, 0}, kPaint, 255, 0), 0);
    EXPECT_EQ(dCreatePaintOutImage(src.get(), dst.get(), {0, 0}, 1, nullptr, kPaint, 255, 0), 0);
    EXPECT_EQ(dCreatePaintOutImage(src.get(), dst.get(), 3, nullptr, kPaint, 255, 0), 0);
    EXPECT_EQ(painted(*dst), (std::vector<std::string>{"...", "..."}));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(wide->pixels(0)[x], 0u);
}

TEST(PaintOutFill, WholeLargeImageFillsWithoutRecursion) {
    // A uniform 1500 x 1500 image from its centre: generations grow past 4096 points and
    // every pixel, the seed included, is painted.
    auto src = make_direct(1500, 1500, [](int, int) { return 0xFF405060u; });
    auto dst = blank_like(*src);
    dCreatePaintOutImage(src.get(), dst.get(), {750, 750}, kPaint, 0, 0);
    size_t count = 0;
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 1500; ++x)
            count += dst->pixels(y)[x] == kPainted;
    EXPECT_EQ(count, size_t(1500) * 1500);
}
