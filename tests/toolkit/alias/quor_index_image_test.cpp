#include <gtest/gtest.h>

#include <cstring>

#include "support/toolkit_fixtures.h"
#include "toolkit/alias/quor_index_image.h"
#include "toolkit/alias/ulm_interface.h"

namespace {

/// Cells of a 3 × 2 image: index i, mask 255, except the cells of mask 0 at (1, 0) and
/// (2, 1), which hold index 1.
void mask_two_cells(dPseudoImage& image) {
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.pixels(y)[x] = uint16_t(0xFF00 | (x + y) % 2);
    image.pixels(0)[1] = 1;
    image.pixels(1)[2] = 1;
}

} // namespace

// The alias library's ordinal 140 answers the transparent entry of a colormap: its first
// entry whose flag byte is 0.
TEST(UlmColormap, TheTransparentEntryIsTheFirstOfFlagZero) {
    eSafeColormap map;
    EXPECT_EQ(Ulm().colormap_transparent_entry(&map), -1);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(map.store(i, 0xFF000000u | uint32_t(i)));
    EXPECT_EQ(Ulm().colormap_transparent_entry(&map), -1);
    ASSERT_TRUE(map.store(3, 0x00123456u));
    ASSERT_TRUE(map.store(1, 0x00FFFFFFu));
    EXPECT_EQ(Ulm().colormap_transparent_entry(&map), 1);
    EXPECT_EQ(map.transparent_entry(), 1);
}

TEST(QuorIndexImage, PresentsTheCellsAndAColormapCopy) {
    auto image = make_pseudo(3, 2, 4);
    (*image->colormap())[2].flag = 0;
    eQuorIndexImage adapter(image.get());
    ASSERT_TRUE(adapter.is_valid());
    int size[2];
    EXPECT_EQ(adapter.size(size)[0], 3);
    EXPECT_EQ(size[1], 2);
    EXPECT_EQ(adapter.pixel_format(), eUlmFormatIndex16);
    EXPECT_EQ(adapter.pixel_address(1, 2), reinterpret_cast<uint8_t*>(image->pixels(1) + 2));
    EXPECT_EQ(adapter.pixel_address(2, 0), nullptr);
    ASSERT_EQ(adapter.colormap()->count(), 4);
    EXPECT_EQ(adapter.colormap()->entries()[3], 0xFF030609u);
    EXPECT_EQ(adapter.colormap()->entries()[2], 0x00020406u);
    EXPECT_EQ(adapter.transparent_index(), 2);

    eQuorIndexImage empty(nullptr);
    EXPECT_FALSE(empty.is_valid());
    EXPECT_FALSE(empty.prepare_transparency(2));
}

TEST(QuorIndexImage, PreparesTheTransparentEntryForEachMode) {
    struct Case {
        int colours;
        int transparent; // entry of flag 0 beforehand, -1 none
        int mode;
        int index; // transparent index afterwards
        int count;
    };
    const Case cases[] = {
        {4, -1, 1, -1, 4},    // opaque: nothing changes
        {4, 2, 1, 2, 4},      // opaque keeps the flags it was given, cells untouched
        {4, -1, 2, 4, 5},     // an entry is added after the last
        {4, 1, 3, 1, 4},      // the existing one is used
        {256, -1, 2, -1, 256} // no room: no transparent entry, cells untouched
    };
    for (const Case& c : cases) {
        auto image = make_pseudo(3, 2, c.colours);
        mask_two_cells(*image);
        if (c.transparent >= 0) (*image->colormap())[c.transparent].flag = 0;
        eQuorIndexImage adapter(image.get());
        ASSERT_TRUE(adapter.prepare_transparency(c.mode)) << c.colours << " " << c.mode;
        EXPECT_EQ(adapter.transparent_index(), c.index) << c.colours << " " << c.mode;
        EXPECT_EQ(adapter.colormap()->count(), c.count) << c.colours << " " << c.mode;
        const bool rewritten = c.mode != 1 && c.index >= 0;
        if (rewritten) {
            EXPECT_EQ(adapter.colormap()->entries()[c.index], 0x00FFFFFFu);
        }
        const uint16_t masked = rewritten ? uint16_t(c.index) : uint16_t(1);
        EXPECT_EQ(image->pixels(0)[1], masked) << c.colours << " " << c.mode;
        EXPECT_EQ(image->pixels(1)[2], masked);
        EXPECT_EQ(image->pixels(0)[0], 0xFF00); // opaque cells keep their index
    }
}
