#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "effects/median_filter.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

int median_luma(uint32_t p) {
    return int((4899 * ((p >> 16) & 0xFF) + 9617 * ((p >> 8) & 0xFF) + 1868 * (p & 0xFF) + 8192) >>
               14);
}

// The median of the clipped w x h window by sorting; by luminance, the first pixel in reading
// order that has the median luminance.
uint32_t reference_median(const dDirectImage& src, int x, int y, int w, int h, dMedianType type) {
    const int left = (w - 1) / 2, up = (h - 1) / 2;
    std::vector<uint32_t> window;
    for (int yy = y - up; yy <= y - up + h - 1; ++yy)
        for (int xx = x - left; xx <= x - left + w - 1; ++xx)
            if (xx >= 0 && yy >= 0 && xx < src.width() && yy < src.height())
                window.push_back(src.pixels(yy)[xx]);
    const size_t k = window.size() / 2;
    uint32_t color = 0;
    if (type == dMedianByLuminance) {
        std::vector<int> levels;
        for (uint32_t p : window)
            levels.push_back(median_luma(p));
        std::sort(levels.begin(), levels.end());
        color = *std::find_if(window.begin(), window.end(),
                              [&](uint32_t p) { return median_luma(p) == levels[k]; });
    } else {
        for (int shift : {16, 8, 0}) {
            std::vector<uint32_t> values;
            for (uint32_t p : window)
                values.push_back((p >> shift) & 0xFF);
            std::sort(values.begin(), values.end());
            color |= values[k] << shift;
        }
    }
    return (color & 0xFFFFFF) | (src.pixels(y)[x] & 0xFF000000u);
}

// The nine pixels of the 3 x 3 window with the edges repeated.
std::vector<uint32_t> clamped9(const dDirectImage& src, int x, int y) {
    std::vector<uint32_t> out;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            out.push_back(src.pixels(
                std::clamp(y + dy, 0, src.height() - 1))[std::clamp(x + dx, 0, src.width() - 1)]);
    return out;
}

// Few distinct levels, so that windows hold many equal luminances and channel values.
DirectPtr coarse_noise(int w, int h, uint32_t seed) {
    auto image = noise_direct(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] &= 0xFFE0E0E0u;
    return image;
}

const uint32_t kMedianRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
const uint32_t kMedianWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

DirectPtr three_by_three(std::vector<uint32_t> p) {
    return make_direct(3, 3, [&](int x, int y) { return p[size_t(3 * y + x)]; });
}

} // namespace

TEST(MedianImage, MatchesSortedWindowsForEveryShapeAndSize) {
    const std::pair<int, int> windows[] = {{1, 1}, {2, 3}, {3, 3}, {4, 1}, {1, 4}, {5, 5}, {8, 3}};
    // 27 x 13 holds blocks of eight windows and, in one band, pairs of rows that share
    // theirs.
    ThreadCountScope one(1);
    const std::pair<int, int> sizes[] = {{1, 1}, {9, 1}, {1, 8}, {11, 7}, {27, 13}};
    for (auto [iw, ih] : sizes)
        for (uint32_t seed : {1u, 2u}) {
            auto src = seed == 1 ? noise_direct(iw, ih, 7) : coarse_noise(iw, ih, 9);
            for (auto [w, h] : windows)
                for (dMedianType type : {dMedianByLuminance, dMedianPerChannel}) {
                    DirectPtr out(dMedianImage(src.get(), w, h, type));
                    ASSERT_TRUE(out);
                    for (int y = 0; y < ih; ++y)
                        for (int x = 0; x < iw; ++x)
                            ASSERT_EQ(out->pixels(y)[x], reference_median(*src, x, y, w, h, type))
                                << iw << "x" << ih << " window " << w << "x" << h << " type "
                                << type << " at " << x << "," << y;
                }
        }
}

TEST(Median3x3Image, PerChannelTakesTheExactMedianOfTheRepeatedEdges) {
    // One band, so that rows go in pairs; 29 x 8 holds whole runs of lanes.
    ThreadCountScope one(1);
    for (auto [iw, ih] : {std::pair{1, 1}, {6, 1}, {1, 5}, {2, 2}, {13, 9}, {29, 8}}) {
        auto src = iw == 29 ? coarse_noise(iw, ih, 5) : noise_direct(iw, ih, 3);
        DirectPtr out(dMedian3x3Image(src.get(), dMedianPerChannel));
        ASSERT_TRUE(out);
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) {
                uint32_t want = src->pixels(y)[x] & 0xFF000000u;
                for (int shift : {16, 8, 0}) {
                    std::vector<uint32_t> v;
                    for (uint32_t p : clamped9(*src, x, y))
                        v.push_back((p >> shift) & 0xFF);
                    std::nth_element(v.begin(), v.begin() + 4, v.end());
                    want |= v[4] << shift;
                }
                ASSERT_EQ(out->pixels(y)[x], want) << iw << "x" << ih << " at " << x << "," << y;
            }
    }
}

TEST(Median3x3Image, ByLuminanceTakesAPixelOfTheMedianLuminance) {
    for (auto [iw, ih] : {std::pair{1, 1}, {6, 1}, {1, 5}, {13, 9}}) {
        auto src = coarse_noise(iw, ih, 5);
        DirectPtr out(dMedian3x3Image(src.get(), dMedianByLuminance));
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) {
                auto window = clamped9(*src, x, y);
                std::vector<int> levels;
                for (uint32_t p : window)
                    levels.push_back(median_luma(p));
                std::nth_element(levels.begin(), levels.begin() + 4, levels.end());
                const uint32_t got = out->pixels(y)[x];
                EXPECT_EQ(median_luma(got), levels[4]);
                EXPECT_EQ(got >> 24, src->pixels(y)[x] >> 24);
                EXPECT_TRUE(std::any_of(window.begin(), window.end(), [&](uint32_t p) {
                    return (p & 0xFFFFFF) == (got & 0xFFFFFF);
                }));
            }
    }
}

// The fixed selection of the luminance median of nine, written out as the scalar steps.
uint32_t fixed_selection(const std::vector<uint32_t>& r) {
    auto order = [](uint32_t& a, uint32_t& b) {
        if (median_luma(b) < median_luma(a)) std::swap(a, b);
    };
    uint32_t A = r[0], B = r[1], C = r[2], D = r[3], E = r[4], F = r[5];
    order(A, D), order(B, E), order(C, F), order(A, B), order(A, C), order(E, F), order(D, F);
    A = r[6];
    order(A, B), order(C, D), order(A, C), order(A, E), order(D, E), order(B, E);
    A = r[7];
    order(A, B), order(C, D), order(A, C), order(B, D);
    const uint32_t lo = median_luma(C) < median_luma(B) ? C : B;
    const uint32_t hi = median_luma(C) < median_luma(B) ? B : C;
    if (median_luma(lo) >= std::min(median_luma(hi), median_luma(r[8]))) return lo;
    return median_luma(hi) < median_luma(r[8]) ? hi : r[8];
}

TEST(Median3x3Image, ByLuminanceFollowsTheFixedSelectionEverywhere) {
    // Widths below, at and above the 32 windows a block takes with the two edge columns, and
    // rows of several bands; coarse levels make many ties, which the selection settles by
    // position. The narrow band leaves most blocks without a pixel in it (they are copied)
    // and a few with one.
    const ARGB band(255, 128, 96, 160);
    for (auto [iw, ih] : {std::pair{1, 1}, {9, 3}, {33, 5}, {34, 2}, {35, 11}, {61, 37}})
        for (int tolerance : {70, 8})
            for (int threads : {1, 3}) {
                ThreadCountScope scope(threads);
                auto src = coarse_noise(iw, ih, uint32_t(iw * 31 + ih));
                DirectPtr median(dMedian3x3Image(src.get(), dMedianByLuminance));
                DirectPtr defreckled(
                    dDefreckle3x3Image(src.get(), &band, tolerance, dMedianByLuminance));
                ASSERT_TRUE(median && defreckled);
                for (int y = 0; y < ih; ++y)
                    for (int x = 0; x < iw; ++x) {
                        const uint32_t in = src->pixels(y)[x];
                        const uint32_t m =
                            (fixed_selection(clamped9(*src, x, y)) & 0xFFFFFF) | (in & 0xFF000000u);
                        const bool inside = std::abs(int(m >> 16 & 0xFF) - 128) <= tolerance &&
                                            std::abs(int(m >> 8 & 0xFF) - 96) <= tolerance &&
                                            std::abs(int(m & 0xFF) - 160) <= tolerance;
                        ASSERT_EQ(median->pixels(y)[x], m)
                            << iw << "x" << ih << " at " << x << "," << y;
                        ASSERT_EQ(defreckled->pixels(y)[x], inside ? m : in)
                            << iw << "x" << ih << " tolerance " << tolerance << " at " << x << ","
                            << y;
                    }
            }
}

// Coarse noise whose red stays below 96, with pixels of red 224 in small clusters on both
// sides of the ends of 64-pixel words and at the row's ends.
DirectPtr band_spots(int w, int h) {
    auto image = coarse_noise(w, h, 21);
    const int columns[] = {0, 1, 62, 63, 64, 65, 127, 128, w - 2, w - 1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = image->pixels(y)[x];
            const bool spot =
                (y == 0 || y == 3 || y == 4 || y == h - 1) &&
                std::find(std::begin(columns), std::end(columns), x) != std::end(columns);
            p = spot ? (p & 0xFF00FFFFu) | 0x00E00000u : p & 0xFF40FFFFu;
        }
    return image;
}

// Pixels of (220, 170, 120), the upper end of the band (200, 150, 100) +- 20, with dark
// coarse noise stains among them, also in the row's last pixels, which the vector steps of
// eight leave over when the width is not a multiple of eight.
DirectPtr upper_end_stains(int w, int h) {
    auto image = coarse_noise(w, h, 11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = image->pixels(y)[x];
            const bool stain = (x * 7 + y * 3) % 5 == 0;
            p = stain ? p & 0xFF3F3F3Fu : 0xFFDCAA78u;
        }
    return image;
}

// Coarse noise whose red stays below 64, with pixels of red 224 in the first word's middle
// on the first rows only, and below them at the first pixel of the second and third words
// alone: windows at a word's last pixel then reach the band through the next word.
DirectPtr word_start_spots(int w, int h) {
    auto image = coarse_noise(w, h, 17);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = image->pixels(y)[x];
            const bool spot = y < 3 ? x >= 30 && x < 40 : x == 64 || x == 128;
            p = spot ? (p & 0xFF00FFFFu) | 0x00E00000u : p & 0xFF3FFFFFu;
        }
    return image;
}

TEST(Defreckle3x3Image, ByLuminanceFollowsTheFixedSelectionInWideRowsForEveryBand) {
    // Rows of one to four words of 64 pixels, ending on and off a word's end: runs of windows
    // without a band pixel are copied, and only the words near band pixels get their
    // luminances. The bands hold nothing (a negative tolerance, whose ends cross), everything,
    // few pixels (ends at the channels' limits), only the spots of red 224, pixels on the
    // band's upper end, or a single colour (tolerance 0, each channel's ends equal).
    struct Band {
        ARGB colour;
        int tolerance;
    };
    const Band bands[] = {{ARGB(255, 128, 96, 160), 8},      {ARGB(255, 128, 96, 160), 70},
                          {ARGB(255, 128, 96, 160), 255},    {ARGB(255, 128, 96, 160), -1},
                          {ARGB(255, 255, 0, 255), -300},    {ARGB(255, 0, 0, 0), 0},
                          {ARGB(255, 255, 255, 255), 40},    {ARGB(255, 0, 255, 0), INT_MAX},
                          {ARGB(255, 255, 0, 255), INT_MIN}, {ARGB(255, 224, 128, 128), 128},
                          {ARGB(255, 200, 150, 100), 20},    {ARGB(255, 220, 170, 120), 0}};
    struct Picture {
        const char* name;
        DirectPtr image;
    };
    Picture pictures[] = {{"noise 64 x 4", coarse_noise(64, 4, 3)},
                          {"noise 130 x 9", coarse_noise(130, 9, 4)},
                          {"noise 256 x 5", coarse_noise(256, 5, 6)},
                          {"spots 200 x 9", band_spots(200, 9)},
                          {"upper end 77 x 7", upper_end_stains(77, 7)},
                          {"word starts 150 x 12", word_start_spots(150, 12)}};
    for (const Picture& picture : pictures)
        for (int threads : {1, 3}) {
            ThreadCountScope scope(threads);
            const dDirectImage& src = *picture.image;
            for (const Band& band : bands) {
                DirectPtr out(dDefreckle3x3Image(picture.image.get(), &band.colour, band.tolerance,
                                                 dMedianByLuminance));
                ASSERT_TRUE(out);
                auto near = [&](uint32_t v, int centre) {
                    return std::llabs(int64_t(v & 0xFF) - centre) <= int64_t(band.tolerance);
                };
                for (int y = 0; y < src.height(); ++y)
                    for (int x = 0; x < src.width(); ++x) {
                        const uint32_t in = src.pixels(y)[x];
                        const uint32_t m =
                            (fixed_selection(clamped9(src, x, y)) & 0xFFFFFF) | (in & 0xFF000000u);
                        const bool inside = near(m >> 16, band.colour.r) &&
                                            near(m >> 8, band.colour.g) && near(m, band.colour.b);
                        ASSERT_EQ(out->pixels(y)[x], inside ? m : in)
                            << picture.name << " colour " << int(band.colour.r) << ","
                            << int(band.colour.g) << "," << int(band.colour.b) << " tolerance "
                            << band.tolerance << " at " << x << "," << y;
                    }
            }
        }
}

// Rows of 130 pixels (two words of 64 and two pixels more) around the band (128, 128, 128)
// +- 12: greys of luminance 120 and 122 in a checker, both in the band; a grey of 121
// between them, in the band too; the out-of-band colour of luminance 121 (its red is 100);
// black, out of the band.
constexpr int kStainWidth = 130, kStainHeight = 5;
constexpr uint32_t kStainLow = 0xFF787878u, kStainHigh = 0xFF7A7A7Au, kStainMid = 0xFF797979u;
constexpr uint32_t kStainOut = 0xFF64837Du;

// The rule of the stain removal, pixel by pixel: the colour of the median luminance of the
// 3 x 3 window (edges repeated) where it lies in the band, else the pixel itself. Every
// luminance of these rows is one colour's, so the median names one colour.
uint32_t stain_rule(const dDirectImage& src, int x, int y) {
    const std::vector<uint32_t> window = clamped9(src, x, y);
    std::vector<int> levels;
    for (uint32_t p : window)
        levels.push_back(median_luma(p));
    std::nth_element(levels.begin(), levels.begin() + 4, levels.end());
    const uint32_t m = *std::find_if(window.begin(), window.end(),
                                     [&](uint32_t p) { return median_luma(p) == levels[4]; });
    const bool inside = std::abs(int(m >> 16 & 0xFF) - 128) <= 12 &&
                        std::abs(int(m >> 8 & 0xFF) - 128) <= 12 &&
                        std::abs(int(m & 0xFF) - 128) <= 12;
    return inside ? m : src.pixels(y)[x];
}

/// Removes the stains of src around grey and checks every pixel against the rule.
void expect_stain_rule(const dDirectImage& src, const ARGB& grey) {
    const DirectPtr out(dDefreckle3x3Image(&src, &grey, 12, dMedianByLuminance));
    ASSERT_TRUE(out);
    for (int y = 0; y < kStainHeight; ++y)
        for (int x = 0; x < kStainWidth; ++x)
            ASSERT_EQ(out->pixels(y)[x], stain_rule(src, x, y)) << "at " << x << "," << y;
}

TEST(Defreckle3x3Image, BlocksNextToWordAndBlockEdgesFollowTheRule) {
    // The picture is in the band but for one out-of-band pixel, which is the median of the
    // windows where it takes a place of the centre's grey: a block that reads it (its last
    // column is the block's right neighbour), the row's words that hold it, must not take
    // the block for one of band pixels alone. Blocks of 32 windows start at 1, 33, 65 and
    // 97; words at 0, 64 and 128.
    const struct {
        int x, y;
    } spots[] = {{0, 2},   {1, 2},  {31, 2}, {32, 2}, {33, 2},  {34, 2},  {63, 2},
                 {64, 2},  {65, 2}, {96, 2}, {97, 2}, {98, 2},  {127, 2}, {128, 2},
                 {129, 2}, {32, 0}, {33, 4}, {64, 0}, {127, 4}, {128, 0}};
    const ARGB grey(255, 128, 128, 128);
    ThreadCountScope one(1);
    for (const auto& spot : spots) {
        SCOPED_TRACE(testing::Message() << "out-of-band pixel at " << spot.x << "," << spot.y);
        const DirectPtr src = make_direct(kStainWidth, kStainHeight, [&](int x, int y) {
            if (x == spot.x && y == spot.y) return kStainOut;
            return (x + y) % 2 ? kStainHigh : kStainLow;
        });
        ASSERT_NO_FATAL_FAILURE(expect_stain_rule(*src, grey));
    }
    // Black up to the band's first column, then the checker up to a word's last pixel and
    // the middle grey from the word's first on: the first block starts a column before the
    // band and reads one pixel into the next word, whose keys decide the window at the
    // word's last pixel (the middle grey is its median). A flat grey of luminance 140 (in
    // the band) goes first: it leaves keys above every grey of the next picture in the
    // memory whose place the next picture's keys likely take, so a key a block never made
    // reads as a wrong one rather than, by chance, as the one of the picture before.
    const DirectPtr flat =
        make_direct(kStainWidth, kStainHeight, [](int, int) { return 0xFF8C8C8Cu; });
    for (int first : {1, 2, 33, 34, 65, 97}) {
        SCOPED_TRACE(testing::Message() << "band from column " << first);
        ASSERT_TRUE(DirectPtr(dDefreckle3x3Image(flat.get(), &grey, 12, dMedianByLuminance)));
        const int middle = (first / 64 + 1) * 64;
        const DirectPtr src = make_direct(kStainWidth, kStainHeight, [&](int x, int y) {
            if (x < first) return 0xFF000000u;
            if (x >= middle) return kStainMid;
            return (x + y) % 2 ? kStainHigh : kStainLow;
        });
        ASSERT_NO_FATAL_FAILURE(expect_stain_rule(*src, grey));
    }
}

TEST(MedianImage, MixedWindowGivesBlackPerChannelAndRedByLuminance) {
    // Luminances 0, 0, 0, 29, 76, 150, 255, 255, 255: the median 76 is red's. The centre
    // pixel's alpha stays although the colour comes from another pixel.
    auto src = three_by_three({kMedianRed, kGreen, kBlue, kMedianWhite, 0x80FFFFFF, kMedianWhite,
                               kBlack, kBlack, kBlack});
    for (bool fixed : {false, true}) {
        DirectPtr lum(fixed ? dMedian3x3Image(src.get(), dMedianByLuminance)
                            : dMedianImage(src.get(), 3, 3, dMedianByLuminance));
        DirectPtr chan(fixed ? dMedian3x3Image(src.get(), dMedianPerChannel)
                             : dMedianImage(src.get(), 3, 3, dMedianPerChannel));
        EXPECT_EQ(lum->pixels(1)[1], 0x80FF0000u);
        EXPECT_EQ(chan->pixels(1)[1], 0x80000000u);
    }
}

TEST(Median3x3Image, ByLuminanceTiesTakeThePixelTheFixedSelectionNames) {
    // Distinct colours of luminance 60 (dark) and 150 (bright), so that the colour taken
    // tells which of the window's pixels the selection kept.
    const uint32_t dark[9] = {0xFF006600, 0xFF115D00, 0xFF225500, 0xFF334C00, 0xFF444300,
                              0xFF553B00, 0xFF663200, 0xFF772900, 0xFF881733};
    const uint32_t bright[5] = {0xFF00FF00, 0xFF11CFCC, 0xFF33D166, 0xFF55D400, 0xFF66A4CC};
    for (uint32_t p : dark)
        ASSERT_EQ(median_luma(p), 60);
    for (uint32_t p : bright)
        ASSERT_EQ(median_luma(p), 150);
    struct Case {
        const char* name;
        std::vector<uint32_t> window; // reading order
        uint32_t taken;
    };
    const Case cases[] = {
        // Nothing is exchanged, and of the two middle candidates the first one stays.
        {"all equal", {dark, dark + 9}, dark[1]},
        // Four dark, five bright: the bright candidate and the last pixel tie, and the
        // last pixel is taken.
        {"last pixel ties",
         {dark[0], dark[1], dark[2], dark[3], bright[0], bright[1], bright[2], bright[3],
          bright[4]},
         bright[4]},
    };
    for (const Case& c : cases) {
        auto src = three_by_three(c.window);
        DirectPtr out(dMedian3x3Image(src.get(), dMedianByLuminance));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixels(1)[1], c.taken) << c.name;
    }
}

TEST(MedianImage, CornersRankFourPixelsButTheFixedWindowRepeatsTheCorner) {
    // The clipped window ranks 10, 200, 210, 220 and takes index 2; the fixed window counts
    // the corner 10 four times and 200 twice, and takes the fifth of nine.
    auto src = make_direct(3, 3, [](int x, int y) {
        const uint32_t v[3][3] = {{10, 200, 90}, {210, 220, 90}, {90, 90, 90}};
        return 0xFF000000u | v[y][x] * 0x010101u;
    });
    DirectPtr clipped(dMedianImage(src.get(), 3, 3, dMedianPerChannel));
    DirectPtr fixed(dMedian3x3Image(src.get(), dMedianPerChannel));
    EXPECT_EQ(clipped->pixels(0)[0], 0xFFD2D2D2u);
    EXPECT_EQ(fixed->pixels(0)[0], 0xFFC8C8C8u);
}

TEST(MedianImage, FlatImagesAndSinglePixelWindowsAreUnchanged) {
    auto flat = make_direct(6, 4, [](int, int) { return 0x7F123456u; });
    auto noise = noise_direct(6, 4);
    for (dMedianType type : {dMedianByLuminance, dMedianPerChannel}) {
        DirectPtr a(dMedianImage(flat.get(), 4, 3, type)), b(dMedian3x3Image(flat.get(), type));
        EXPECT_EQ(pixels_of(*a), pixels_of(*flat));
        EXPECT_EQ(pixels_of(*b), pixels_of(*flat));
        DirectPtr one(dMedianImage(noise.get(), 1, 1, type));
        EXPECT_EQ(pixels_of(*one), pixels_of(*noise));
    }
}

TEST(MedianImage, ASingleBlackPixelInWhiteDisappears) {
    auto src = three_by_three({kMedianWhite, kMedianWhite, kMedianWhite, kMedianWhite, kBlack,
                               kMedianWhite, kMedianWhite, kMedianWhite, kMedianWhite});
    for (dMedianType type : {dMedianByLuminance, dMedianPerChannel}) {
        DirectPtr a(dMedianImage(src.get(), 3, 3, type)), b(dMedian3x3Image(src.get(), type));
        EXPECT_EQ(a->pixels(1)[1], kMedianWhite);
        EXPECT_EQ(b->pixels(1)[1], kMedianWhite);
    }
}

TEST(DefreckleImage, TakesTheMedianOnlyInsideTheColourBand) {
    auto src = noise_direct(9, 6, 11);
    const ARGB wide(255, 128, 128, 128), narrow(255, 200, 40, 90);
    for (dMedianType type : {dMedianByLuminance, dMedianPerChannel}) {
        DirectPtr median3(dMedian3x3Image(src.get(), type));
        DirectPtr all3(dDefreckle3x3Image(src.get(), &wide, 255, type));
        DirectPtr none3(dDefreckle3x3Image(src.get(), &wide, -1, type));
        EXPECT_EQ(pixels_of(*all3), pixels_of(*median3));
        EXPECT_EQ(pixels_of(*none3), pixels_of(*src));

        DirectPtr median(dMedianImage(src.get(), 4, 2, type));
        DirectPtr band(dDefreckleImage(src.get(), 4, 2, &narrow, 60, type));
        DirectPtr band3(dDefreckle3x3Image(src.get(), &narrow, 60, type));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                auto expect = [&](uint32_t m) {
                    bool inside = std::abs(int(m >> 16 & 0xFF) - 200) <= 60 &&
                                  std::abs(int(m >> 8 & 0xFF) - 40) <= 60 &&
                                  std::abs(int(m & 0xFF) - 90) <= 60;
                    return inside ? m : src->pixels(y)[x];
                };
                EXPECT_EQ(band->pixels(y)[x], expect(median->pixels(y)[x]));
                EXPECT_EQ(band3->pixels(y)[x], expect(median3->pixels(y)[x]));
            }
    }
}

TEST(DefreckleImage, TolerancesAtTheIntLimitsHoldEverythingOrNothing) {
    // The band's ends lie beyond int there: colour + INT_MAX holds every value.
    auto src = noise_direct(19, 5, 13);
    const ARGB colour(255, 90, 200, 30);
    for (dMedianType type : {dMedianByLuminance, dMedianPerChannel}) {
        DirectPtr median(dMedianImage(src.get(), 3, 2, type));
        DirectPtr median3(dMedian3x3Image(src.get(), type));
        DirectPtr all(dDefreckleImage(src.get(), 3, 2, &colour, INT_MAX, type));
        DirectPtr all3(dDefreckle3x3Image(src.get(), &colour, INT_MAX, type));
        DirectPtr none(dDefreckleImage(src.get(), 3, 2, &colour, INT_MIN, type));
        DirectPtr none3(dDefreckle3x3Image(src.get(), &colour, INT_MIN, type));
        EXPECT_EQ(pixels_of(*all), pixels_of(*median)) << type;
        EXPECT_EQ(pixels_of(*all3), pixels_of(*median3)) << type;
        EXPECT_EQ(pixels_of(*none), pixels_of(*src)) << type;
        EXPECT_EQ(pixels_of(*none3), pixels_of(*src)) << type;
    }
}

TEST(MedianImage, CodesOfBadArgumentsLeaveTheDestinationUntouched) {
    auto src = noise_direct(4, 3);
    auto dst = make_direct(4, 3, [](int, int) { return 0x11111111u; });
    auto small = noise_direct(3, 3);
    const ARGB skin(255, 220, 170, 140);
    EXPECT_EQ(dMedianImage(dst.get(), nullptr, 3, 3, dMedianPerChannel), -1110);
    EXPECT_EQ(dMedianImage(nullptr, src.get(), 3, 3, dMedianPerChannel), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dMedian3x3Image(small.get(), src.get(), dMedianPerChannel), -1110);
    EXPECT_EQ(dMedianImage(dst.get(), src.get(), 0, 3, dMedianPerChannel), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dDefreckleImage(dst.get(), src.get(), 3, -2, &skin, 9, dMedianPerChannel), -1100);
    // Without a colour there is no band to test against.
    EXPECT_EQ(dDefreckleImage(dst.get(), src.get(), 3, 3, nullptr, 9, dMedianPerChannel), -1100);
    EXPECT_EQ(dDefreckle3x3Image(dst.get(), src.get(), nullptr, 9, dMedianByLuminance), -1100);
    EXPECT_EQ(dDefreckle3x3Image(src.get(), nullptr, 9, dMedianByLuminance), nullptr);
    EXPECT_EQ(src->error(), -1100);
    for (uint32_t p : pixels_of(*dst))
        EXPECT_EQ(p, 0x11111111u);

    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dMedianImage(empty.get(), 3, 3, dMedianPerChannel), nullptr);
    EXPECT_EQ(empty->error(), -1110);
    EXPECT_EQ(dMedian3x3Image(nullptr, dMedianPerChannel), nullptr);
}

TEST(MedianImage, ThreadCountsGiveTheSameBytes) {
    const auto src = noise_direct(45, 37, 12);
    const ARGB skin{0xC0, 0x90, 0x70, 0xFF};
    expect_same_for_thread_counts([&] {
        std::vector<uint32_t> bytes;
        const auto add = [&](dDirectImage* out) {
            const auto more = pixels_of(*out);
            bytes.insert(bytes.end(), more.begin(), more.end());
            delete out;
        };
        for (dMedianType type : {dMedianPerChannel, dMedianByLuminance}) {
            add(dMedian3x3Image(src.get(), type));
            add(dMedianImage(src.get(), 5, 5, type));
            add(dMedianImage(src.get(), 4, 7, type));
            add(dDefreckleImage(src.get(), 5, 3, &skin, 60, type));
            add(dDefreckle3x3Image(src.get(), &skin, 60, type));
        }
        return bytes;
    });
}

TEST(MedianImage, ProgressAndCancelKeepTheRowsBefore) {
    // One thread: the rows after the cancelled one stay as they were. With more threads the
    // bands already running finish first.
    ThreadCountScope one(1);
    auto src = noise_direct(5, 4);
    ProgressRecorder progress;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    DirectPtr full(dMedianImage(src.get(), 3, 3, dMedianPerChannel));
    ASSERT_TRUE(full);
    EXPECT_EQ(progress.currents(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(progress.calls[0].id, dMedianProgressId);
    EXPECT_EQ(progress.calls[0].total, 5);

    for (int which = 0; which < 2; ++which) {
        DirectPtr whole(which ? dMedian3x3Image(src.get(), dMedianPerChannel)
                              : dMedianImage(src.get(), 3, 3, dMedianPerChannel));
        progress = ProgressRecorder();
        progress.cancel_at = 2;
        auto dst = make_direct(5, 4, [](int, int) { return 0u; });
        int rc = which ? dMedian3x3Image(dst.get(), src.get(), dMedianPerChannel)
                       : dMedianImage(dst.get(), src.get(), 3, 3, dMedianPerChannel);
        EXPECT_EQ(rc, -3000);
        EXPECT_EQ(src->error(), -3000);
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(dst->pixels(1)[x], whole->pixels(1)[x]);
            EXPECT_EQ(dst->pixels(2)[x], 0u);
        }
    }
}
