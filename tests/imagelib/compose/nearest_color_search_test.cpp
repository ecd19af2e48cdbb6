#include <gtest/gtest.h>

#include <random>

#include "compose/nearest_color_search.h"

// The sorted search against the colormap's own search over every entry: random colormaps of
// 0 to 300 entries, with repeated colours and equal distances (ties to the lowest index),
// unusable entries (flag 0 or no id) and colours met exactly.
TEST(NearestColorSearch, AnswersLikeTheColormap) {
    std::mt19937 gen(5);
    for (int round = 0; round < 200; ++round) {
        const int n = round == 0 ? 0 : int(gen() % 301);
        dColormap map(n);
        ASSERT_EQ(map.size(), n);
        // Narrow ranges make repeated colours and ties common.
        const int range = round % 3 == 0 ? 8 : 256;
        for (int i = 0; i < n; ++i) {
            dColorPacket& e = map[i];
            e.r = uint8_t(gen() % range), e.g = uint8_t(gen() % range),
            e.b = uint8_t(gen() % range);
            e.id = gen() % 8 == 0 ? -1 : int16_t(i);
            e.flag = gen() % 8 == 0 ? 0 : 255;
        }
        dNearestColorSearch search;
        ASSERT_TRUE(search.build(map));
        for (int q = 0; q < 300; ++q) {
            int r = int(gen() % 256), g = int(gen() % 256), b = int(gen() % 256);
            if (n > 0 && q % 4 == 0) {
                const dColorPacket& e = map[int(gen() % unsigned(n))];
                r = e.r, g = e.g, b = e.b;
            }
            ASSERT_EQ(search.closest(r, g, b), map.closest_color(r, g, b))
                << "round " << round << " colour " << r << "," << g << "," << b;
        }
    }
}
