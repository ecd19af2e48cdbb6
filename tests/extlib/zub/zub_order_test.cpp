// Every command gives the same pixels on B, G, R, A planes as on A, R, G, B ones: the
// library hands libzub its own pixels in its own order, with nothing turned round.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "zub/zub_command.h"
#include "zub_test_image.h"

namespace {

/// The image with every pixel's four bytes reversed.
ZubTestImage turned(ZubTestImage image) {
    for (std::size_t k = 0; k < image.bytes.size(); k += 4)
        std::reverse(image.bytes.begin() + std::ptrdiff_t(k),
                     image.bytes.begin() + std::ptrdiff_t(k + 4));
    return image;
}

/// A pattern with varying alpha as well, so that the alpha's place shows.
ZubTestImage translucent_pattern(int w, int h, int seed) {
    ZubTestImage image = zub_pattern(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t((x * 13 + y * 7 + seed) % 256 | 0x0F);
            p[1] = uint8_t(p[1] + seed);
        }
    return image;
}

ZubTestImage run_in_order(const char* command, const ZubTestImage& a, const ZubTestImage& b,
                          int order, int* rc) {
    ZubTestImage out(a.width, a.height);
    const unsigned char* planes[2] = {a.bytes.data(), b.bytes.data()};
    *rc = ZUB_EffectBySizeInOrder(command, planes, a.width, a.height, out.bytes.data(), a.width,
                                  a.height, nullptr, order);
    return out;
}

} // namespace

TEST(ZubOrder, EveryCommandGivesTheSamePixelsInEitherOrder) {
    const char* commands[] = {
        "Add",
        "And",
        "Max",
        "Min",
        "MUL",
        "Or",
        "Sub",
        "Xor",
        "Wipe 1 0.5 0.2 [ 0.1 0 ] 30 1 1 [ 8 8 ] 3 [ (argb) 200 10 120 240 ]",
        "Add_Noise 0 0.3 0 1",
        "Mul_Noise 0 0.5",
        "BlurFilter 0.05 0.1 2 2",
        "BlurMotionFilter 0.2 0 0 1",
        "BlurMotionFilter 0.3 -135 0 1",
        "BlurMotionFilter 0.1 30 1 2",
        "Bubble 0 0 1 0.5 1 0.8 0 0",
        "ChromaKey [ (argb) 255 40 60 90 ] 0.3",
        "Convolve 3 3 7 1 2 1 0 0 0 -1 -2 -1 0 0 0 0 0 0 0",
        "Droplet 0 0 0.5 3 0 0.9 0.1 0.4 0.8 0 0",
        "Edge 0 1 0",
        "Edge 1 3 1",
        "Emboss 0.5 2 3 1",
        "Kscope 0 0 10 0 1 6 0 0.8 2 0",
        "LumaKey 0.2 0.5",
        "Median3x3",
        "MedianX5",
        "Mirage 0.5 2 0 0.8 0 0",
        "Monochrome",
        "Negate",
        "Outlier3x3 0.5 1",
        "OutlierX5 0.1 1",
        "Pinch 0.1 -0.2 0.5 45 0.8 0 0",
        "Ripple 0.1 0.1 0.3 0.2 0 0.8 0 0",
        "Sharpen 0.7 1.2 0.02 0.5",
        "Shear 0.3 -0.2 0 0 20 1 1 0 0",
        "Tilt 0 0 30 10 0 2 1 3 0",
        "Turbulence 0.2 1 1 10 0.8 0 0",
        "Vortex 0 0 0.5 90 0.8 0 0",
        "Waves 0.1 0.1 0.3 0.2 0 0.8 0 0",
    };
    const ZubTestImage a = translucent_pattern(37, 29, 0), b = translucent_pattern(37, 29, 91);
    const ZubTestImage a_turned = turned(a), b_turned = turned(b);
    std::set<std::string> words;
    for (const char* command : commands) {
        int rc = 0;
        const ZubTestImage argb = run_in_order(command, a, b, ZUB_ORDER_ARGB, &rc);
        ASSERT_EQ(rc, ZUB_OK) << command;
        const ZubTestImage bgra = run_in_order(command, a_turned, b_turned, ZUB_ORDER_BGRA, &rc);
        ASSERT_EQ(rc, ZUB_OK) << command;
        EXPECT_TRUE(bgra == turned(argb)) << command;
        words.insert(std::string(command).substr(0, std::string(command).find(' ')));
    }
    std::size_t count = 0;
    const zub::CommandSpec* table = zub::command_table(&count);
    for (std::size_t k = 0; k < count; ++k)
        EXPECT_TRUE(words.count(table[k].word)) << table[k].word << " is not tried";

    // The first entry is the second in A, R, G, B; any other order is refused.
    int rc = 0;
    const ZubTestImage plain = zub_run("Negate", a, &rc);
    EXPECT_TRUE(run_in_order("Negate", a, b, ZUB_ORDER_ARGB, &rc) == plain);
    run_in_order("Negate", a, b, 2, &rc);
    EXPECT_EQ(rc, ZUB_ERROR_ARGUMENT);
}
