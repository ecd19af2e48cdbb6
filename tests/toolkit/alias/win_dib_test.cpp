/*
 * Checks eWinDib, a bitmap buffer, from creation at several depths to copying pixels in from one
 * device context and out to another, and checks how an animation player is stopped and reset.
 * Device contexts over dDirectImage surfaces take the place of a screen, so results can be read
 * back pixel by pixel. The player registry is shared by the whole process, so entries for local
 * players have to be gone before those players are.
 */
#include <gtest/gtest.h>

#include "platform/drawing/device_context.h"
#include "platform/drawing/screen_depth.h"
#include "platform/messages/window_timers.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/alias/anim_player_registry.h"
#include "toolkit/alias/v_alias.h"
#include "toolkit/alias/win_dib.h"

TEST(WinDib, CreateByDepth) {
    struct Case {
        int bits, width, height, result, table, format;
    } cases[] = {{8, 3, 2, 0, 256, 0}, {1, 3, 2, 0, 2, 0},  {4, 3, 2, 0, 16, 0},
                 {24, 3, 2, 0, 0, 2},  {32, 3, 2, 0, 0, 1}, {2, 3, 2, -5, 0, 0},
                 {8, 3, 0, -5, 0, 0},  {8, 0, 3, -5, 0, 0}};
    for (const Case& c : cases) {
        eWinDib dib;
        EXPECT_EQ(dib.create(c.width, c.height, c.bits, nullptr, false), c.result) << c.bits;
        EXPECT_EQ(dib.is_valid(), c.result == 0);
        if (c.result != 0) continue;
        EXPECT_EQ(dib.dib().colour_count(), c.table) << c.bits;
        EXPECT_EQ(dib.pixel_format(), c.format) << c.bits;
    }

    eSafeColormap map;
    ASSERT_TRUE(map.store(0, 0x00112233));
    ASSERT_TRUE(map.store(1, 0xFF445566));
    // Entries run from 0 to 255, so 256 is refused and the map keeps its two.
    EXPECT_FALSE(map.store(256, 0));
    eWinDib dib;
    ASSERT_EQ(dib.create(2, 2, 8, &map, true), 0);
    // The table is as long as the map, not the 256 entries that depth 8 gets without one. The top
    // byte of an entry ends up in rgbReserved.
    EXPECT_EQ(dib.dib().colour_count(), 2);
    const RGBQUAD& second = dib.dib().colour_table()[1];
    EXPECT_EQ(second.rgbRed, 0x44);
    EXPECT_EQ(second.rgbBlue, 0x66);
    EXPECT_EQ(second.rgbReserved, 0xFF);
}

TEST(WinDib, RowsCountFromTheTop) {
    eWinDib dib;
    ASSERT_EQ(dib.create_view(5, 3), 0);
    int size[2];
    dib.size(size);
    EXPECT_EQ(size[0], 5);
    EXPECT_EQ(size[1], 3);
    const int stride = 16; // 5 × 24 bits padded to 4 bytes
    // The arguments are row, then column. Rows are stored bottom first, so the top one of three
    // starts 32 bytes in, and pixel 1 of the bottom row is 3 bytes from the start.
    EXPECT_EQ(dib.pixel_address(0, 0), dib.dib().bits() + 2 * stride);
    EXPECT_EQ(dib.pixel_address(2, 1), dib.dib().bits() + 3);
}

TEST(WinDib, CapturesAndPresentsOnEitherDisplay) {
    auto source = make_direct(4, 4, 0xFF204060);
    source->pixels(1)[2] = 0xFF0000FF;
    platform::DeviceContext from(platform::SurfaceOf(source.get()));
    eWinDib view;
    ASSERT_EQ(view.create_view(2, 2), 0);
    EXPECT_EQ(view.capture(0, 0, 2, 2, nullptr, 0, 0), -5);
    ASSERT_EQ(view.capture(0, 0, 2, 2, &from, 1, 1), 0);
    // Captured from (1, 1), the source's blue pixel at (2, 1) lands in row 0, column 1. Bytes run
    // blue, green, red.
    const uint8_t* blue = view.pixel_address(0, 1);
    EXPECT_EQ(blue[0], 0xFF);
    EXPECT_EQ(blue[2], 0x00);

    auto target = make_direct(4, 4, 0);
    platform::DeviceContext to(platform::SurfaceOf(target.get()));
    ASSERT_EQ(view.present(&to, RECT{2, 2, 4, 4}, 0, 0), 0);
    // The rectangle starts at (2, 2), so the view's pixel at column 1, row 0 appears at column 3,
    // row 2.
    EXPECT_EQ(target->pixels(2)[3], 0xFF0000FFu);
    EXPECT_EQ(target->pixels(3)[2], 0xFF204060u);
    EXPECT_EQ(target->pixels(0)[0], 0u);

    // On a palette display the buffer goes through the web-safe colours: white and black
    // stay exact.
    platform::ScopedScreenDepth palette_screen(8);
    auto white = make_direct(2, 1, 0xFFFFFFFF);
    white->pixels(0)[1] = 0xFF000000;
    platform::DeviceContext white_dc(platform::SurfaceOf(white.get()));
    eWinDib buffer;
    ASSERT_EQ(buffer.create_view(2, 1), 0);
    ASSERT_EQ(buffer.capture(0, 0, 2, 1, &white_dc, 0, 0), 0);
    // Starts mid-grey, so a present that drew nothing could pass neither check.
    auto shown = make_direct(2, 1, 0xFF808080);
    platform::DeviceContext shown_dc(platform::SurfaceOf(shown.get()));
    ASSERT_EQ(buffer.present(&shown_dc, RECT{0, 0, 2, 1}, 0, 0), 0);
    EXPECT_EQ(shown->pixels(0)[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown->pixels(0)[1] & 0xFFFFFF, 0u);
}

TEST(AnimPlayerRegistry, StopNeedsAWindowAndReleasesWhatThePlayerHolds) {
    eWinAnimPlayer orphan;
    orphan.timer_id = 7;
    AnimPlayerRegistry()[7] = &orphan;
    // Without a window the stop is refused before anything changes, so the timer id and the
    // registry entry both remain and the test removes the entry itself.
    EXPECT_EQ(StopAnimPlayer(&orphan), -5);
    EXPECT_EQ(orphan.timer_id, 7u);
    EXPECT_EQ(AnimPlayerRegistry().count(7), 1u);
    AnimPlayerRegistry().erase(7);

    int fired = 0;
    platform::WindowTimers window([&](uint32_t) { ++fired; });
    eWinAnimPlayer player;
    player.window = &window;
    player.timer_id = window.SetTimer(9, 1000);
    // The player takes this buffer over: the test does not delete it, and the reset leaves the
    // pointer null.
    player.frame_buffer = new eWinDib;
    player.scale_x = 2.0f;
    player.frame = 3;
    AnimPlayerRegistry()[9] = &player;
    ResetAnimPlayer(&player);
    EXPECT_EQ(AnimPlayerRegistry().count(9), 0u);
    EXPECT_EQ(window.interval(9), -1);
    EXPECT_EQ(player.frame_buffer, nullptr);
    EXPECT_EQ(player.window, nullptr);
    EXPECT_EQ(player.frame, 0);
    EXPECT_EQ(player.scale_x, 1.0f);
}
