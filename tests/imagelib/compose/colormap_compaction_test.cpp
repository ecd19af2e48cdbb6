/*
 * Tests finding unused and transparent colormap indices, and compacting a colormap to the entries
 * that pixels use. Small images with known indices are built, and the index lists, the renumbered
 * pixels and the surviving colours are compared. Compaction keeps the old order of entries and
 * leaves each pixel's alpha alone.
 */
#include <gtest/gtest.h>

#include <array>

#include "compose/colormap_compaction.h"
#include "support/image_fixtures.h"

namespace {

// Each entry has its own colour, so a moved entry can be traced to its old index: red 30 means
// index 3. Blue is 30 * i, which fits a byte only up to index 8.
dColormap ramp(int n) {
    dColormap map(n);
    for (int i = 0; i < n; ++i)
        map.set_color(i, 10 * i, 20 * i, 30 * i, 255);
    return map;
}

} // namespace

TEST(ColormapCompaction, UnusedAndTransparentIndices) {
    // Index x + 2 y with alpha 0 in column 0: indices 0, 2, 4 clear, 1, 3, 5 opaque; and
    // index 2 also opaque once.
    PseudoPtr image =
        make_pseudo(2, 3, [](int x, int y) { return (x ? 0xFF00 : 0) | (x + 2 * y); });
    // This overwrites the only pixel with index 5, leaving 0 to 4 in use. The free indices
    // therefore start at 5.
    image->pixels(2)[1] = 0xFF02;
    std::array<int, 256> out;
    out.fill(-1);
    EXPECT_EQ(dGetUnusedColorIndices(out.data(), image.get()), 256 - 5); // no colormap: 256
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[250], 255);
    // The list was filled with -1, so a 0 here shows that the slots after the last result are
    // cleared.
    EXPECT_EQ(out[251], 0);
    image->set_colormap(ramp(8));
    // With 8 entries only 5, 6 and 7 are free.
    EXPECT_EQ(dGetUnusedColorIndices(out.data(), image.get()), 3);
    EXPECT_EQ((std::array<int, 4>{out[0], out[1], out[2], out[3]}),
              (std::array<int, 4>{5, 6, 7, 0}));

    EXPECT_EQ(dGetTransparentColorIndices(out.data(), image.get(), 0), 3);
    EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), (std::array<int, 3>{0, 2, 4}));
    EXPECT_EQ(dGetTransparentColorIndices(out.data(), image.get(), 1), 2); // 2 is also opaque
    EXPECT_EQ(out[1], 4);

    PseudoPtr opaque = make_pseudo(3, 1, [](int x, int) { return 0xFF00 | x; });
    out.fill(-1);
    EXPECT_EQ(dGetTransparentColorIndices(out.data(), opaque.get(), 0), 0);
    // The whole array is zeroed even when nothing is found.
    for (int v : out)
        ASSERT_EQ(v, 0);
    EXPECT_EQ(dGetUnusedColorIndices(out.data(), nullptr), -1200);
    EXPECT_EQ(dGetTransparentColorIndices(out.data(), nullptr, 0), -1200);
}

TEST(ColormapCompaction, KeepsUsedEntriesInOrder) {
    // Only the top left pixel uses 3 and the other three use 7, so these become entries 0 and 1.
    PseudoPtr image = make_pseudo(2, 2, [](int x, int y) { return 0x8000 | (x + y ? 7 : 3); });
    image->set_colormap(ramp(8));
    ASSERT_EQ(dCompactColormapImage(image.get()), 0);
    ASSERT_EQ(image->colormap()->size(), 2);
    EXPECT_EQ((*image->colormap())[0].r, 30);
    EXPECT_EQ((*image->colormap())[1].b, 210);
    // Entry ids are renumbered along with the positions.
    EXPECT_EQ((*image->colormap())[1].id, 1);
    EXPECT_EQ(pixels_of(*image), (std::vector<uint16_t>{0x8000, 0x8001, 0x8001, 0x8001}));

    // Nothing to drop: unchanged.
    ASSERT_EQ(dCompactColormapImage(image.get()), 0);
    EXPECT_EQ(image->colormap()->size(), 2);

    // Without a colormap the kept entries are the greys of their old indices.
    PseudoPtr grey = make_pseudo(2, 1, [](int x, int) { return 0xFF00 | (x ? 200 : 9); });
    ASSERT_EQ(dCompactColormapImage(grey.get()), 0);
    EXPECT_EQ((*grey->colormap())[1].g, 200);
    EXPECT_EQ(pixels_of(*grey), (std::vector<uint16_t>{0xFF00, 0xFF01}));

    // A colormap with wsc set is refused, and the error is stored on the image.
    dColormap system = ramp(8);
    system.set_wsc(1);
    image->set_colormap(system);
    EXPECT_EQ(dCompactColormapImage(image.get()), -1200);
    EXPECT_EQ(image->error(), -1200);
    EXPECT_EQ(dCompactColormapImage(nullptr), -1200);
}

TEST(ColormapCompaction, IndicesPastTheColormapStayInsideTheNewOne) {
    // Indices 1 and 3 exist in the 4-entry map but 200 doesn't. It still needs a valid slot, so it
    // becomes index 2.
    PseudoPtr image = make_pseudo(3, 1, [](int x, int) {
        return 0xFF00 | (x == 0 ? 1 : x == 1 ? 3 : 200);
    });
    image->set_colormap(ramp(4));
    ASSERT_EQ(dCompactColormapImage(image.get()), 0);
    const dColormap& map = *image->colormap();
    ASSERT_EQ(map.size(), 3);
    EXPECT_EQ(pixels_of(*image), (std::vector<uint16_t>{0xFF00, 0xFF01, 0xFF02}));
    EXPECT_EQ(map[2].r, 0); // the pixel with no colour gets a black entry of its own
    EXPECT_EQ(map[2].id, 2);
}
