/*
 * Checks tone changes at two levels: the makers that fill a 256-entry table from a few parameters,
 * and the operations that run an image's colour channels through such changes. The image tests
 * build a few pixels from a formula of their position, run an operation and compare with values
 * worked out by hand. Results come back as 0 or a negative code, which the image also keeps in
 * error(); a ProgressRecorder attached through the monitor argument shows which reports were sent.
 * Within a test, later steps often start from the pixels an earlier step left, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>

#include "compose/tone_adjust.h"
#include "compose/tone_maps.h"
#include "core/pixels/color_space.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

using Map = std::array<unsigned char, 256>;

// Leaves each level as it is. Tests change single entries of it, so a level mapped by the wrong
// table or entry shows.
Map identity() {
    Map m;
    std::iota(m.begin(), m.end(), 0);
    return m;
}

// Used as a marker: after a refusal the 7s must still be there, and after a success none may be
// left where the maker had to write.
Map filled(unsigned char v) {
    Map m;
    m.fill(v);
    return m;
}

// Packs alpha, red, green and blue from the top byte down. Nothing is masked, so the arguments
// must be 0..255: a green of 256 would set the lowest bit of red.
uint32_t tone_rgb(int r, int g, int b, int a = 255) {
    return uint32_t(a << 24 | r << 16 | g << 8 | b);
}

} // namespace

TEST(ToneMaps, IdentitiesAndRefusals) {
    Map m = filled(7);
    EXPECT_EQ(dCreateLinearmap(m.data(), 0, 255, 0, 255), 0);
    EXPECT_EQ(m, identity());
    m = filled(7);
    EXPECT_EQ(dCreateLinearmap(m.data(), -40, 300, -1, 999), 0); // clamped to 0..255
    EXPECT_EQ(m, identity());
    m = filled(7);
    EXPECT_EQ(dCreateGammamap(m.data(), 1.0), 0);
    EXPECT_EQ(m, identity());

    m = filled(7);
    // The slope divides by the width of the input range, which is 0 for 100..100. An output range
    // of one level is refused as well.
    EXPECT_EQ(dCreateLinearmap(m.data(), 100, 100, 0, 255), -1100);
    EXPECT_EQ(dCreateLinearmap(m.data(), 0, 255, 255, 255), -1100);
    EXPECT_EQ(dCreateGammamap(m.data(), 0.0), -1100);
    EXPECT_EQ(dCreateGammamap(m.data(), -1.0, 0, 255, 0, 255), -1100);
    EXPECT_EQ(dCreateGammamap(m.data(), 2.0, 10, 10, 0, 255), -1100);
    // A strength of 1 is accepted in the curve tests below; 1.5 lies above the range and -0.1
    // under it.
    EXPECT_EQ(dCreateSharpenmap(m.data(), 1.5), -1100);
    EXPECT_EQ(dCreateDullmap(m.data(), -0.1), -1100);
    EXPECT_EQ(dCreateNonlinearmap(m.data(), 5, 4, 0, 255), -1100);
    EXPECT_EQ(m, filled(7)); // refused makers write nothing
}

TEST(ToneMaps, LinearAndGammaRanges) {
    Map m;
    ASSERT_EQ(dCreateLinearmap(m.data(), 50, 100, 10, 20), 0);
    // Inputs below 50 hold the low output and those above 100 the high one. Level 75 is half way:
    // 10 + 10 * 25 / 50 = 15.
    EXPECT_EQ(m[0], 10);
    EXPECT_EQ(m[75], 15);
    EXPECT_EQ(m[99], 19); // 10 + 10 * 49 / 50, truncated
    EXPECT_EQ(m[200], 20);
    ASSERT_EQ(dCreateGammamap(m.data(), 2.0), 0);
    // Gamma maps round to the nearest level, where the linear map above cuts the fraction off.
    EXPECT_EQ(m[64], 128); // 255 sqrt(64 / 255) = 127.75
    ASSERT_EQ(dCreateGammamap(m.data(), 2.0, 0, 100, 100, 200), 0);
    // The curve runs inside the given ranges: 100 + 100 * sqrt(25 / 100) = 150. Inputs past 100
    // hold the top output, 200.
    EXPECT_EQ(m[25], 150);
    EXPECT_EQ(m[255], 200);
}

TEST(ToneMaps, SolarizeAndEqualize) {
    Map m;
    // The argument is a percentage of the level range. Levels up to the threshold stay and those
    // above it turn into 255 minus themselves, so at 50 level 129 becomes 126.
    ASSERT_EQ(dCreateSolarizemap(m.data(), 50), 0);
    EXPECT_EQ(m[128], 128);
    EXPECT_EQ(m[129], 126);
    EXPECT_EQ(m[255], 0);
    ASSERT_EQ(dCreateSolarizemap(m.data(), 100), 0);
    EXPECT_EQ(m, identity());
    // A negative percentage is not refused: even level 0 lies above the threshold and is inverted.
    ASSERT_EQ(dCreateSolarizemap(m.data(), -5), 0);
    EXPECT_EQ(m[0], 255);

    int hist[256] = {};
    hist[100] = 5000;
    ASSERT_EQ(dCreateEqualizemap(m.data(), hist), 0);
    // The map follows the running count of pixels: none up to level 99, the full 5000 from level
    // 100 on.
    EXPECT_EQ(m[99], 0);
    EXPECT_EQ(m[100], 255);
    EXPECT_EQ(m[255], 255);
    hist[100] = 0, hist[0] = 5000;
    // With the whole image at level 0 a plain running count would give 255 everywhere; the map is
    // 0 throughout instead, so black stays black.
    ASSERT_EQ(dCreateEqualizemap(m.data(), hist), 0);
    EXPECT_EQ(m, filled(0));
    // Counts whose products with 255 pass 32 bits.
    hist[0] = 0, hist[10] = 20000000, hist[20] = 20000000;
    ASSERT_EQ(dCreateEqualizemap(m.data(), hist), 0);
    // Half the pixels lie at level 10: 255 * 20000000 = 5100000000, divided by 40000000, is 127.5,
    // cut to 127.
    EXPECT_EQ(m[10], 127);
    EXPECT_EQ(m[20], 255);
}

TEST(ToneMaps, SCurvesAndBezier) {
    Map sharp, dull;
    ASSERT_EQ(dCreateSharpenmap(sharp.data(), 1), 0);
    ASSERT_EQ(dCreateDullmap(dull.data(), 1), 0);
    EXPECT_EQ(sharp[0], 0);
    EXPECT_EQ(sharp[255], 255);
    // Sharpening pushes levels away from the middle and dulling pulls them toward it. 64 and 191
    // mirror each other, as they add up to 255.
    EXPECT_LT(sharp[64], 64);
    EXPECT_GT(sharp[191], 191);
    EXPECT_GT(dull[64], 64);
    EXPECT_LT(dull[191], 191);

    Map m;
    ASSERT_EQ(dCreateNonlinearmap(m.data(), 0, 255, 0, 255), 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(m[i], i, 1) << i;

    // Bent ranges: rising from 0 to 255 all the same.
    for (auto r : {std::array{40, 200, 0, 255}, {0, 255, 30, 220}, {40, 200, 30, 220}}) {
        ASSERT_EQ(dCreateNonlinearmap(m.data(), r[0], r[1], r[2], r[3]), 0);
        // Unlike the linear map, the ends do not hold the output limits: with outputs 30..220
        // entry 0 is still 0 and entry 255 still 255.
        EXPECT_EQ(m[0], 0);
        EXPECT_EQ(m[255], 255);
        for (int i = 1; i < 256; ++i)
            EXPECT_GE(m[i], m[i - 1]) << i;
    }
}

TEST(ToneMaps, SplineThroughPoints) {
    Map m = filled(7);
    // Points on one straight line give a spline without bends, so the entries between them equal
    // their index.
    const dPoint line[] = {{10, 10}, {100, 100}, {200, 200}};
    ASSERT_EQ(dCreateNSplinemap(m.data(), line, 3), 0);
    for (int i = 10; i <= 200; ++i)
        EXPECT_EQ(m[i], i) << i;
    // Entries before the first point and after the last are not written; a caller must fill them
    // beforehand.
    EXPECT_EQ(m[9], 7);
    EXPECT_EQ(m[201], 7);

    // A curve passes through its points and is clamped to a byte.
    const dPoint curve[] = {{0, 0}, {64, 200}, {128, 40}, {255, 255}};
    ASSERT_EQ(dCreateNSplinemap(m.data(), curve, 4), 0);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[64], 200);
    EXPECT_EQ(m[128], 40);
    EXPECT_EQ(m[255], 255);

    // The x values must rise strictly: step0 repeats 50, and back falls from 60 to 50. A curve
    // also needs at least three points.
    const dPoint step0[] = {{0, 0}, {50, 10}, {50, 90}, {255, 255}};
    const dPoint back[] = {{0, 0}, {60, 10}, {50, 90}};
    EXPECT_EQ(dCreateNSplinemap(m.data(), step0, 4), -1100);
    EXPECT_EQ(dCreateNSplinemap(m.data(), back, 3), -1100);
    EXPECT_EQ(dCreateNSplinemap(m.data(), line, 2), -1100);
    EXPECT_EQ(dCreateNSplinemap(m.data(), nullptr, 3), -1100);
}

TEST(ToneImages, ContrastMapsColourAndKeepsAlpha) {
    auto image = make_direct(3, 2, [](int x, int y) { return tone_rgb(x, 10 + y, 20, 0x40 + x); });
    Map red = identity(), green = identity(), blue = identity();
    // Each table differs from the identity in one entry, at a level the image holds in that
    // channel, so swapped tables would show.
    red[1] = 101, green[11] = 111, blue[20] = 0;
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    image->set_monitor_arg(&arg);
    ASSERT_EQ(dContrastImage(image.get(), red.data(), green.data(), blue.data()), 0);
    EXPECT_EQ(image->pixels(0)[1], tone_rgb(101, 10, 0, 0x41));
    EXPECT_EQ(image->pixels(1)[2], tone_rgb(2, 111, 0, 0x42));
    EXPECT_EQ(rec.calls[0].id, dContrastProgressId);
    // Two rows give four reports: the start, one after each row, and a finish.
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3}));

    EXPECT_EQ(dContrastImage(image.get(), red.data(), nullptr, blue.data()), -1100);
    EXPECT_EQ(image->error(), -1100);
    EXPECT_EQ(dContrastImage(nullptr, red.data(), green.data(), blue.data()), -1110);
    // An image without pixels is refused with the code of a null image, but here there is an
    // object to record it in.
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dContrastImage(empty.get(), red.data(), green.data(), blue.data()), -1110);
    EXPECT_EQ(empty->error(), -1110);
}

// The creating form maps the source into a new image and leaves the source as it was,
// with the same progress on the source's monitor and the same refusals.
TEST(ToneImages, ContrastIntoANewImage) {
    auto image = make_direct(3, 2, [](int x, int y) { return tone_rgb(x, 10 + y, 20, 0x40 + x); });
    const uint32_t first = image->pixels(0)[1];
    Map red = identity(), green = identity(), blue = identity();
    red[1] = 101, green[11] = 111, blue[20] = 0;
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    image->set_monitor_arg(&arg);
    const dDirectImage* source = image.get();
    DirectPtr result(dCreateContrastImage(source, red.data(), green.data(), blue.data()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixels(0)[1], tone_rgb(101, 10, 0, 0x41));
    EXPECT_EQ(result->pixels(1)[2], tone_rgb(2, 111, 0, 0x42));
    EXPECT_EQ(image->pixels(0)[1], first);
    EXPECT_EQ(rec.calls[0].id, dContrastProgressId);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3}));

    // A refusal can return nothing but null, so the code is read from the source, which records it
    // even though it is passed as const.
    EXPECT_EQ(dCreateContrastImage(source, red.data(), nullptr, blue.data()), nullptr);
    EXPECT_EQ(image->error(), -1100);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dCreateContrastImage(empty.get(), red.data(), green.data(), blue.data()), nullptr);
    EXPECT_EQ(empty->error(), -1110);
}

TEST(ToneImages, GammaAndStretch) {
    auto image = make_direct(2, 1, [](int x, int) { return tone_rgb(64, 64 * x, 255, 9); });
    EXPECT_EQ(dGammaImage(image.get(), 2, 1, 0), -1100);
    EXPECT_EQ(image->error(), -1100);
    // The bad blue gamma is found before any pixel changes: red is still 64 although its own gamma
    // of 2 was valid.
    EXPECT_EQ(image->pixels(0)[0], tone_rgb(64, 0, 255, 9));
    ASSERT_EQ(dGammaImage(image.get(), 2, 1, 1), 0);
    EXPECT_EQ(image->pixels(0)[1], tone_rgb(128, 64, 255, 9));

    ASSERT_EQ(dStretchImage(image.get(), 0, 127, 0, 255, 0), 0);
    // Starts from the gamma result: red 128 lies past 127 and holds 255, green is 64 * 255 / 127 =
    // 128.5, cut to 128.
    EXPECT_EQ(image->pixels(0)[1], tone_rgb(255, 128, 255, 9));
    EXPECT_EQ(dStretchImage(image.get(), 9, 9, 0, 255, 1), -1100);
    EXPECT_EQ(image->error(), -1100);
}

TEST(ToneImages, NormalizeAndHistogramRange) {
    // Grey levels 0..255 along a row: the full span stays as it is.
    auto full = make_direct(256, 1, [](int x, int) { return tone_rgb(x, x, x); });
    const auto before = pixels_of(*full);
    ASSERT_EQ(dNormalizeImage(full.get(), 100, 0), 0);
    EXPECT_EQ(pixels_of(*full), before);

    // Levels 50..150 stretch onto 0..255.
    auto narrow = make_direct(101, 1, [](int x, int) { return tone_rgb(50 + x, 50 + x, 50 + x); });
    int low = -1, high = -1;
    ASSERT_EQ(dFindHistogramRange(&low, &high, narrow.get(), 100), 0);
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 150);
    // 80 is the percentage of pixels kept: of 101 pixels 20 percent go, about 10 from each end,
    // which leaves 60..140.
    ASSERT_EQ(dFindHistogramRange(&low, &high, narrow.get(), 80), 0); // 10 px cut each end
    EXPECT_EQ(low, 60);
    EXPECT_EQ(high, 140);
    ASSERT_EQ(dNormalizeImage(narrow.get(), 100, 0), 0);
    EXPECT_EQ(narrow->pixels(0)[0], tone_rgb(0, 0, 0));
    EXPECT_EQ(narrow->pixels(0)[100], tone_rgb(255, 255, 255));

    // One level only: nothing to stretch.
    auto flat = make_direct(4, 4, [](int, int) { return tone_rgb(90, 90, 90); });
    // The range found is 90..90, which a linear map refuses; normalizing reports success and keeps
    // the pixels.
    ASSERT_EQ(dNormalizeImage(flat.get(), 100, 1), 0);
    EXPECT_EQ(flat->pixels(3)[3], tone_rgb(90, 90, 90));
    EXPECT_EQ(dNormalizeImage(nullptr, 100, 0), -1110);
    EXPECT_EQ(dFindHistogramRange(&low, &high, nullptr, 100), -1200);
}

TEST(ToneImages, HistogramSkipsTransparentPixels) {
    auto image =
        make_direct(2, 2, [](int x, int y) { return tone_rgb(255, 0, 0, x + y ? 255 : 0); });
    int hist[256];
    // hist is not initialised here, so the sum of 3 also shows that the function clears the
    // counts. Pure red has the grey level 0.299 * 255 = 76.
    ASSERT_EQ(dCreateHistogram(hist, image.get()), 0);
    EXPECT_EQ(hist[76], 3);
    EXPECT_EQ(std::accumulate(hist, hist + 256, 0), 3);
}

TEST(ToneImages, ModifyContrastBendsTowardTheSCurve) {
    auto image = make_direct(
        2, 1, [](int x, int) { return x ? tone_rgb(191, 191, 191) : tone_rgb(64, 64, 64); });
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    image->set_monitor_arg(&arg);
    // At 0 percent the call returns before any progress report and leaves the pixels for the next
    // step, where 100 percent gives exactly the sharpen curve.
    ASSERT_EQ(dModifyContrastImage(image.get(), 1, 0), 0);
    EXPECT_TRUE(rec.calls.empty());
    ASSERT_EQ(dModifyContrastImage(image.get(), 1, 100), 0);
    Map sharp;
    dCreateSharpenmap(sharp.data(), 1);
    EXPECT_EQ(image->pixels(0)[0], tone_rgb(sharp[64], sharp[64], sharp[64]));
    EXPECT_EQ(rec.calls[0].id, dModifyContrastProgressId);
    EXPECT_EQ(rec.calls[0].total, 2);
}

TEST(ToneImages, BrightnessAndHueShift) {
    auto image = make_direct(2, 1, [](int x, int) { return tone_rgb(100, 100, 100, 3 + x); });
    const auto before = pixels_of(*image);
    ASSERT_EQ(dAdjustBrightChrom(image.get(), 123, 0, 0), 0);
    EXPECT_EQ(pixels_of(*image), before);
    // The hue must be 0..359; 360 is refused, not wrapped to 0.
    EXPECT_EQ(dAdjustBrightChrom(image.get(), 360, 0, 0), -1100);
    EXPECT_EQ(image->error(), -1100);
    EXPECT_EQ(dAdjustBrightChrom(image.get(), -1, 0, 0), -1100);

    ASSERT_EQ(dAdjustBrightChrom(image.get(), 0, 0, 100), 0); // +25
    EXPECT_EQ(image->pixels(0)[0], tone_rgb(125, 125, 125, 3));

    // Toward red: red rises by trunc(25.5), green and blue fall by trunc(25.5 p).
    ASSERT_EQ(dAdjustBrightChrom(image.get(), 0, 100, 0), 0);
    // Continues from the 125 of the step before: 125 + 25 = 150 for red, 125 - 10 = 115 for the
    // others.
    EXPECT_EQ(image->pixels(0)[0], tone_rgb(150, 115, 115, 3));
    // Toward cyan from half way between blue (240) and magenta (300): 270 blends them.
    auto other = make_direct(1, 1, [](int, int) { return tone_rgb(100, 100, 100); });
    ASSERT_EQ(dAdjustBrightChrom(other.get(), 270, 100, 0), 0);
    // Blue rises and green falls toward both neighbouring hues, so their direction is certain; red
    // is pulled both ways and is not checked.
    const uint32_t p = other->pixels(0)[0];
    EXPECT_GT(p & 0xFF, 100u);      // blue up
    EXPECT_LT(p >> 8 & 0xFF, 100u); // green down
}

TEST(ToneImages, ChromIntensity) {
    auto image = make_direct(2, 2, [](int x, int y) {
        return x + y ? tone_rgb(200, 100, 50, 7) : tone_rgb(255, 0, 0, 7);
    });
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    image->set_monitor_arg(&arg);
    ASSERT_EQ(dAdjustChromIntensity(image.get(), -1000), 0);
    // At -1000 the channels meet at the pixel's grey level, 76 for pure red, and alpha stays.
    EXPECT_EQ(image->pixels(0)[0], tone_rgb(76, 76, 76, 7));
    EXPECT_EQ(rec.calls[0].id, dChromIntensityProgressId);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2})); // no finish report

    auto vivid = make_direct(1, 1, [](int, int) { return tone_rgb(200, 100, 50); });
    // At 1000 a channel's distance from the grey level Y is doubled, then clamped to a byte.
    ASSERT_EQ(dAdjustChromIntensity(vivid.get(), 1000), 0);
    // Y = 124: 200 + 76 clamps, 100 - 24, 50 - 74 clamps.
    EXPECT_EQ(vivid->pixels(0)[0], tone_rgb(255, 76, 0));
    EXPECT_EQ(dAdjustChromIntensity(nullptr, 5), -1110);

    ProgressRecorder cancel;
    // A monitor that cancels during the run ends it with -3000, which the image records like a
    // refusal.
    cancel.cancel_at = 1;
    arg = cancel.arg();
    image->set_monitor_arg(&arg);
    EXPECT_EQ(dAdjustChromIntensity(image.get(), 500), -3000);
    EXPECT_EQ(image->error(), -3000);
}
