/*
 * Tests first- and second-order derivative queries, plain and cached, against answers computed
 * independently from operator tables. reference_values turns a pixel into alpha-weighted channel
 * values, weigh applies a 3 x 3 table to them with clamped borders, and query collects the answers
 * of the object under test through the overload that fits its channel mode. The cache tests ask
 * for the same pixel repeatedly, because a first answer is computed and stored while a later one
 * comes from the cell; one test blackens the image in between to tell the two apart.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "edges/deriv_cache.h"
#include "support/image_fixtures.h"

namespace {

// Channel values computed from the formulas, not the library's tables.
int premul(int c, int a) {
    // Approximates c * a / 255 without dividing: 64 at alpha 128 is (8192 + 127) * 257 >> 16 = 32,
    // and 255 at alpha 255 stays 255.
    return (c * a + 127) * 257 >> 16;
}
// Mode 0 puts grey in v[0] and zeros after it, mode 1 gives red, green and blue, mode 2 gives y, u
// and w. Conversion comes before the alpha weighting, so a fully transparent pixel yields 0 in
// every slot, even where 128 was added.
void reference_values(uint32_t px, int channel, int* v) {
    const int a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
    // The weights add up to 16384, or 1 << 14, and 8192 is the half that rounds, so white stays
    // exactly 255.
    const int y = (4899 * r + 9617 * g + 1868 * b + 8192) >> 14;
    const int u = std::clamp(((-2414 * r - 4742 * g + 7158 * b + 8192) >> 14) + 128, 0, 255);
    // Pure red reaches 157 + 128 = 285 here, so the clamp is needed.
    const int w = std::clamp(((10076 * r - 8437 * g - 1637 * b + 8192) >> 14) + 128, 0, 255);
    const int c[3][3] = {{y, 0, 0}, {r, g, b}, {y, u, w}};
    for (int i = 0; i < 3; ++i)
        v[i] = premul(c[channel][i], a);
}

// Indexed by operator, row and column: backward difference, central difference, Prewitt, Sobel.
// Results are positive where the image brightens to the right.
constexpr int kX[4][3][3] = {{{0, 0, 0}, {-1, 1, 0}, {0, 0, 0}},
                             {{0, 0, 0}, {-1, 0, 1}, {0, 0, 0}},
                             {{-1, 0, 1}, {-1, 0, 1}, {-1, 0, 1}},
                             {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}};
constexpr int kY[4][3][3] = {{{0, -1, 0}, {0, 1, 0}, {0, 0, 0}},
                             {{0, -1, 0}, {0, 0, 0}, {0, 1, 0}},
                             {{-1, -1, -1}, {0, 0, 0}, {1, 1, 1}},
                             {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}}};
// Brings the Prewitt and Sobel sums, at most 3 * 255 and 4 * 255, back to -255..255. The central
// difference is not halved, as its largest sum is already 255.
constexpr int kDivisor[4] = {1, 1, 3, 4};
// Direct neighbours, diagonal neighbours, then all eight. Each table sums to zero, so flat areas
// give 0. There is no divisor: the last table spans -2040..2040.
constexpr int kL[3][3][3] = {{{0, 1, 0}, {1, -4, 1}, {0, 1, 0}},
                             {{1, 0, 1}, {0, -4, 0}, {1, 0, 1}},
                             {{1, 1, 1}, {1, -8, 1}, {1, 1, 1}}};

// Sums of weights over the clamped 3 x 3 neighbourhood of channel ch.
int weigh(const dDirectImage& image, int channel, int ch, const int (&w)[3][3], int x, int y) {
    int sum = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Border pixels repeat outwards: at y = 0 the upper row of weights reads row 0 again.
            const int yy = std::clamp(y - 1 + r, 0, image.height() - 1);
            const int xx = std::clamp(x - 1 + c, 0, image.width() - 1);
            int v[3];
            // Pixels are converted before weighting, so differences are taken between
            // alpha-weighted values, not raw colours.
            reference_values(image.pixels(yy)[xx], channel, v);
            sum += w[r][c] * v[ch];
        }
    return sum;
}

struct Answers {
    dPoint d1[3];
    long d2[3];
};

// Grey uses the single-output overloads and the colour modes the three-output ones; a safe call
// through the wrong one returns -1. With safe set, the point must lie inside the image, since 0 is
// expected.
Answers query(dDerivative& d, const dPoint& p, bool safe) {
    // Starts at zero so that the two slots grey leaves unfilled can be compared like the others.
    Answers a{};
    if (d.channel() == dDerivGrey) {
        if (safe) {
            EXPECT_EQ(d.calc_d1_safe(a.d1[0], p), 0);
            EXPECT_EQ(d.calc_d2_safe(a.d2[0], p), 0);
        } else {
            d.calc_d1(a.d1[0], p);
            d.calc_d2(a.d2[0], p);
        }
    } else if (safe) {
        EXPECT_EQ(d.calc_d1_safe(a.d1[0], a.d1[1], a.d1[2], p), 0);
        EXPECT_EQ(d.calc_d2_safe(a.d2[0], a.d2[1], a.d2[2], p), 0);
    } else {
        d.calc_d1(a.d1[0], a.d1[1], a.d1[2], p);
        d.calc_d2(a.d2[0], a.d2[1], a.d2[2], p);
    }
    return a;
}

} // namespace

// Every operator and channel mode, fast and safe, plain and cached, at every pixel of a
// noisy image with partly transparent pixels, borders included.
TEST(Derivative, EveryKernelMatchesTheOperatorTables) {
    const auto image = noise_direct(6, 5, 7);
    for (int channel = 0; channel < 3; ++channel)
        for (int op = 0; op < 4; ++op) {
            dDerivative plain;
            dDerivCache cache;
            // op % 3 pairs the four first-order operators with the three second-order ones, so
            // both sets are fully covered.
            ASSERT_EQ(plain.create(image.get(), dRectangle(0, 0, 6, 5), op, op % 3, channel), 0);
            ASSERT_EQ(cache.create(image.get(), dRectangle(0, 0, 6, 5), op, op % 3, channel), 0);
            for (int pass = 0; pass < 2; ++pass) // the second pass reads the cells
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 6; ++x)
                        for (dDerivative* d :
                             {static_cast<dDerivative*>(&plain), static_cast<dDerivative*>(&cache)})
                            for (bool safe : {false, true}) {
                                // Fast comes before safe at each pixel, so even in the first pass
                                // the cache's safe answer can come from the cell that its fast
                                // query filled.
                                const Answers a = query(*d, dPoint(x, y), safe);
                                for (int ch = 0; ch < (channel ? 3 : 1); ++ch) {
                                    SCOPED_TRACE(testing::Message()
                                                 << "mode " << channel << " op " << op << " at "
                                                 << x << "," << y << " ch " << ch);
                                    // Integer division truncates toward zero, the rounding
                                    // expected of the library for negative sums too.
                                    EXPECT_EQ(a.d1[ch].x, weigh(*image, channel, ch, kX[op], x, y) /
                                                              kDivisor[op]);
                                    EXPECT_EQ(a.d1[ch].y, weigh(*image, channel, ch, kY[op], x, y) /
                                                              kDivisor[op]);
                                    EXPECT_EQ(a.d2[ch],
                                              weigh(*image, channel, ch, kL[op % 3], x, y));
                                }
                            }
        }
}

TEST(Derivative, WorkedValuesAndFlatOrTransparentImages) {
    // Backward difference: 120 after 0; Prewitt and Sobel truncate toward zero.
    const auto step =
        make_direct(3, 3, [](int x, int) { return x == 1 ? 0xFF787878u : 0xFF000000u; });
    dDerivative d;
    ASSERT_EQ(d.create(step.get(), dRectangle(), 0, 0, dDerivRGB), 0);
    dPoint r, g, b;
    d.calc_d1(r, g, b, dPoint(1, 1));
    EXPECT_EQ(r.x, 120);
    const auto right =
        make_direct(3, 3, [](int x, int) { return x == 0 ? 0xFF000064u : 0xFF000000u; });
    ASSERT_EQ(d.create(right.get(), dRectangle(), 2, 0, dDerivRGB), 0);
    d.calc_d1(r, g, b, dPoint(1, 1));
    EXPECT_EQ(b.x, -100); // Prewitt: -300 / 3
    const auto dot = make_direct(
        3, 3, [](int x, int y) { return x == 0 && y == 0 ? 0xFF000006u : 0xFF000000u; });
    ASSERT_EQ(d.create(dot.get(), dRectangle(), 3, 0, dDerivRGB), 0);
    d.calc_d1(r, g, b, dPoint(1, 1));
    // -1.5 becomes -1; rounding down would give -2.
    EXPECT_EQ(b.x, -1); // Sobel: -6 / 4
    const auto third = make_direct(
        3, 3, [](int x, int y) { return x == 0 && y == 0 ? 0xFF000064u : 0xFF000000u; });
    ASSERT_EQ(d.create(third.get(), dRectangle(), 2, 0, dDerivRGB), 0);
    d.calc_d1(r, g, b, dPoint(1, 1));
    EXPECT_EQ(b.x, -33); // Prewitt: -100 / 3

    // Flat, and fully transparent whatever the colour: zero everywhere.
    for (uint32_t fill : {0xFF8040C0u, 0x00FFFFFFu}) {
        const auto flat = noise_direct(4, 4);
        for (int y = 0; y < 4; ++y)
            std::fill_n(flat->pixels(y), 4, fill);
        for (int channel = 0; channel < 3; ++channel) {
            dDerivCache c;
            ASSERT_EQ(c.create(flat.get(), dRectangle(0, 0, 4, 4), 3, 2, channel), 0);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const Answers a = query(c, dPoint(x, y), true);
                    // In grey mode entries 1 and 2 are the zeros that query started with.
                    for (int ch = 0; ch < 3; ++ch) {
                        EXPECT_EQ(a.d1[ch].x, 0);
                        EXPECT_EQ(a.d1[ch].y, 0);
                        EXPECT_EQ(a.d2[ch], 0);
                    }
                }
        }
    }
}

TEST(Derivative, CreateCorrectsOperatorsAndRejectsMissingImages) {
    const auto image = noise_direct(3, 3);
    dDerivative d;
    // -1 marks an object not yet created. The create below replaces operators beyond either end of
    // their range by 0.
    EXPECT_EQ(d.first_order(), -1);
    EXPECT_EQ(d.create(image.get(), dRectangle(), 7, -3, 0), 0);
    EXPECT_EQ(d.first_order(), 0);
    EXPECT_EQ(d.second_order(), 0);

    EXPECT_EQ(d.create(nullptr, dRectangle(), 0, 0, 0), dErrNoImage);
    // The failed create also drops the image set by the successful one before it.
    EXPECT_EQ(d.image(), nullptr);
    dDirectImage empty;
    EXPECT_EQ(d.create(&empty, dRectangle(), 0, 0, 0), dErrInvalidArg);
    dPoint g;
    EXPECT_EQ(d.calc_d1_safe(g, dPoint(0, 0)), -1);
}

TEST(Derivative, SafeQueriesRefuseWrongOverloadsAndOutsidePoints) {
    const auto image = noise_direct(3, 3);
    // Marker values: a refused query has to leave its outputs as they were.
    dPoint a{5, 5}, b{5, 5}, c{5, 5};
    long l = 9, m = 9, n = 9;

    dDerivative none;
    // create accepts channel mode 3, so the refusal shows up later, in the queries.
    ASSERT_EQ(none.create(image.get(), dRectangle(), 1, 1, 3), 0); // no kernels
    EXPECT_EQ(none.calc_d1_safe(a, dPoint(1, 1)), -1);
    EXPECT_EQ(none.calc_d1_safe(a, b, c, dPoint(1, 1)), -1);
    EXPECT_EQ(none.calc_d2_safe(l, dPoint(1, 1)), -1);
    EXPECT_EQ(none.calc_d2_safe(l, m, n, dPoint(1, 1)), -1);
    none.calc_d1(a, dPoint(1, 1)); // refused: nothing is read or written
    none.calc_d2(l, m, n, dPoint(1, 1));
    EXPECT_EQ(a.x, 5);
    EXPECT_EQ(l, 9);

    dDerivative rgb, grey;
    ASSERT_EQ(rgb.create(image.get(), dRectangle(), 1, 1, dDerivRGB), 0);
    ASSERT_EQ(grey.create(image.get(), dRectangle(), 1, 1, dDerivGrey), 0);
    EXPECT_EQ(rgb.calc_d1_safe(a, dPoint(1, 1)), -1);
    EXPECT_EQ(grey.calc_d1_safe(a, b, c, dPoint(1, 1)), -1);
    // Valid coordinates are 0..2, so this point and the next lie one step outside.
    EXPECT_EQ(grey.calc_d2_safe(l, dPoint(3, 0)), -1);
    EXPECT_EQ(grey.calc_d2_safe(l, dPoint(0, -1)), -1);
    grey.calc_d2(l, dPoint(-40, 7)); // a fast query outside the image reads nothing
    EXPECT_EQ(l, 9);

    // A 1 x 1 image: every safe query answers 0 at (0, 0), -1 beside it.
    const auto one = noise_direct(1, 1);
    for (int channel = 0; channel < 3; ++channel) {
        dDerivCache cache;
        ASSERT_EQ(cache.create(one.get(), dRectangle(0, 0, 1, 1), 3, 2, channel), 0);
        // Clamping makes all nine neighbours the same pixel, and weights that sum to zero then
        // give 0 whatever its colour.
        const Answers ans = query(cache, dPoint(0, 0), true);
        EXPECT_EQ(ans.d1[0].x, 0);
        EXPECT_EQ(ans.d2[0], 0);
        EXPECT_EQ(cache.calc_d2_safe(l, m, n, dPoint(1, 0)), -1);
        EXPECT_EQ(cache.calc_d2_safe(l, dPoint(1, 0)), -1);
    }
}

TEST(DerivCache, RectangleBoundsTheCellsButNotTheAnswers) {
    const auto image = noise_direct(7, 6, 3);
    dDerivative plain;
    ASSERT_EQ(plain.create(image.get(), dRectangle(), 3, 2, dDerivGrey), 0);
    dDerivCache cache;
    // Starting at x = 10 in an image 7 wide, the rectangle covers no pixel, so create fails and
    // keeps no image.
    EXPECT_EQ(cache.create(image.get(), dRectangle(10, 0, 5, 5), 3, 2, 0), dErrInvalidArg);
    EXPECT_EQ(cache.image(), nullptr);
    ASSERT_EQ(cache.create(image.get(), dRectangle(2, 2, 3, 3), 3, 2, dDerivGrey), 0);
    EXPECT_EQ(cache.rect().x, 2);
    EXPECT_EQ(cache.rect().w, 3);
    EXPECT_EQ(cache.image_rect().w, 7);
    EXPECT_EQ(cache.image_rect().h, 6);

    // Outside the cache rectangle, fast or safe, the answer is computed afresh.
    for (dPoint p : {dPoint(0, 0), dPoint(6, 5), dPoint(1, 3), dPoint(2, 2), dPoint(4, 4)}) {
        // The cells cover 2..4 in both directions: (2, 2) and (4, 4) are their corners, (1, 3)
        // lies just beside them, and the first two points are corners of the image.
        dPoint want, got, fast;
        long lwant, lgot, lfast;
        plain.calc_d1_safe(want, p);
        plain.calc_d2_safe(lwant, p);
        EXPECT_EQ(cache.calc_d1_safe(got, p), 0);
        EXPECT_EQ(cache.calc_d2_safe(lgot, p), 0);
        // Inside the rectangle the safe calls above have already asked for this pixel, so the fast
        // ones can be served from its cell.
        cache.calc_d1(fast, p);
        cache.calc_d2(lfast, p);
        EXPECT_TRUE(got.x == want.x && got.y == want.y && fast.x == want.x && fast.y == want.y);
        EXPECT_TRUE(lgot == lwant && lfast == lwant);
    }

    // A second create over another image and rectangle replaces the cells.
    const auto other = noise_direct(20, 20, 9);
    // The rectangle is clipped to the image, here 20 x 20. The cells change from 3 x 3 grey to 20
    // x 20 colour, and (19, 19) is the last of them.
    ASSERT_EQ(cache.create(other.get(), dRectangle(-5, -5, 100, 100), 1, 0, dDerivRGB), 0);
    EXPECT_EQ(cache.rect().w, 20);
    dPoint r, g, b;
    EXPECT_EQ(cache.calc_d1_safe(r, g, b, dPoint(19, 19)), 0);
}

// Stored answers outlive the pixels they came from: changing the image afterwards shows
// which answers were kept, and that a first-order store keeps a second-order one.
TEST(DerivCache, KeepsBothAnswersOfAPixel) {
    for (int channel : {0, 1}) {
        const auto image = noise_direct(5, 5, 11);
        dDerivCache cache;
        ASSERT_EQ(cache.create(image.get(), dRectangle(0, 0, 5, 5), 1, 2, channel), 0);
        // query asks for the first order before the second, so storing the second answer must
        // leave the first intact.
        Answers before = query(cache, dPoint(2, 2), false);
        // On an all-black image a recomputed answer would be 0, so nonzero matches must come from
        // the cell.
        for (int y = 0; y < 5; ++y)
            std::fill_n(image->pixels(y), 5, 0xFF000000u);
        Answers again = query(cache, dPoint(2, 2), true);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(again.d1[ch].x, before.d1[ch].x);
            EXPECT_EQ(again.d1[ch].y, before.d1[ch].y);
            EXPECT_EQ(again.d2[ch], before.d2[ch]);
        }
        // A pixel never asked is measured on the new pixels.
        Answers fresh = query(cache, dPoint(3, 3), true);
        // (3, 3) was among the neighbours read for (2, 2), but just the pixel asked for gets a
        // cell, so this answer is computed from black pixels.
        EXPECT_EQ(fresh.d2[0], 0);
    }
}

// The extreme answers survive the cell packing with their signs.
TEST(DerivCache, ExtremeAnswersRoundTripThroughTheCells) {
    const auto image = make_direct(3, 3, [](int x, int y) {
        return x == 1 && y == 1 ? 0xFFFFFFFFu : (x == 0 ? 0xFF000000u : 0xFFFFFFFFu);
    });
    const auto dark = make_direct(
        3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0xFF000000u : 0xFFFFFFFFu; });
    dDerivCache cache;
    ASSERT_EQ(cache.create(image.get(), dRectangle(0, 0, 3, 3), 1, 2, dDerivRGB), 0);
    // The two declarators are evaluated in order: first computes and stores, second reads the
    // cell.
    Answers first = query(cache, dPoint(1, 1), true), second = query(cache, dPoint(1, 1), true);
    EXPECT_EQ(first.d1[0].x, 255);
    EXPECT_EQ(second.d1[0].x, 255);
    EXPECT_EQ(second.d2[0], first.d2[0]);
    ASSERT_EQ(cache.create(dark.get(), dRectangle(0, 0, 3, 3), 1, 2, dDerivGrey), 0);
    long l1 = 0, l2 = 0;
    cache.calc_d2(l1, dPoint(1, 1));
    cache.calc_d2(l2, dPoint(1, 1));
    // Eight white neighbours around black give 8 * 255 = 2040, the largest second-order answer.
    // The bright dot below gives its negative, so a cell has to keep eleven bits and a sign.
    EXPECT_EQ(l1, 2040);
    EXPECT_EQ(l2, 2040);
    const auto bright = make_direct(
        3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0xFFFFFFFFu : 0xFF000000u; });
    ASSERT_EQ(cache.create(bright.get(), dRectangle(0, 0, 3, 3), 1, 2, dDerivGrey), 0);
    cache.calc_d2(l1, dPoint(1, 1));
    cache.calc_d2(l2, dPoint(1, 1));
    EXPECT_EQ(l1, -2040);
    EXPECT_EQ(l2, -2040);
}
