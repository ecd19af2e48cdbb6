/*
 * Checks the geometry and mouse tracking of a resizable selection rectangle. Hits 0 to 3 are the
 * corners clockwise from the top left, 4 to 7 the sides starting at the top, 8 the body and -1 a
 * miss. A drag runs from BeginTrack through TrackTo to EndTrack or CancelTrack, and its offset is
 * measured from the press point.
 */
#include <gtest/gtest.h>

#include "animator/res/anm_messages.h"
#include "animator/views/anm_snap_tracker.h"
#include "platform/messages/message_bus.h"

namespace {

CAnmSnapTracker CanvasTracker(RECT rect) {
    CAnmSnapTracker t;
    t.m_nStyle = 0x99;
    t.m_minWidth = t.m_minHeight = 1;
    t.m_nHandleSize = 7;
    t.m_rect = rect;
    return t;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RectTracker, SideHandlesOnlyWhenTheSideIsLongEnough) {
    EXPECT_EQ(CanvasTracker({0, 0, 20, 20}).GetHandleMask(), 0x0F);
    EXPECT_EQ(CanvasTracker({0, 0, 40, 40}).GetHandleMask(), 0xFF);
    // Bits 0 to 3 are the corners and 4 to 7 the sides; at 40 by 20 only the top and bottom, bits
    // 4 and 6, are long enough.
    EXPECT_EQ(CanvasTracker({0, 0, 40, 20}).GetHandleMask(), 0x5F);
}

TEST(RectTracker, HandlesSitCentredOnTheBorder) {
    const CAnmSnapTracker t = CanvasTracker({20, 20, 60, 60});
    // Line grown by 1, then by half the handle size: the top-left square starts 4 out.
    const RECT topLeft = t.GetHandleRect(0);
    EXPECT_TRUE(Same(topLeft, {16, 16, 23, 23}));
    EXPECT_EQ(t.HitTest({17, 17}), 0);
    EXPECT_EQ(t.HitTest({62, 62}), 2);
    EXPECT_EQ(t.HitTest({40, 18}), 4);
    EXPECT_EQ(t.HitTest({40, 40}), 8);
    EXPECT_EQ(t.HitTest({100, 100}), -1);
}

TEST(RectTracker, InvertedRectanglesSwapHandles) {
    CAnmSnapTracker t = CanvasTracker({60, 20, 20, 60});
    EXPECT_EQ(t.NormalizeHit(0), 1);
    t.m_rect = {20, 60, 60, 20};
    EXPECT_EQ(t.NormalizeHit(0), 3);
    EXPECT_EQ(t.NormalizeHit(8), 8);
}

TEST(RectTracker, MovesTheBodyWithTheMouse) {
    CAnmSnapTracker t = CanvasTracker({10, 10, 50, 40});
    ASSERT_TRUE(t.BeginTrack({30, 25}, false));
    t.TrackTo({35, 20});
    // The offset from the press is +10,+5; the intermediate point does not add to it.
    EXPECT_TRUE(t.EndTrack({40, 30}));
    EXPECT_TRUE(Same(t.m_rect, {20, 15, 60, 45}));
    EXPECT_EQ(t.m_lastKind, CAnmSnapTracker::kindMove);
}

TEST(RectTracker, SnapsTowardZero) {
    CAnmSnapTracker t = CanvasTracker({12, 12, 42, 42});
    t.m_snap = true;
    t.m_step = 3;
    ASSERT_TRUE(t.BeginTrack({20, 20}, false));
    t.TrackTo({18, 20}); // left 10 snaps to 9, the width stays
    EXPECT_TRUE(Same(t.m_rect, {9, 12, 39, 42}));
    t.TrackTo({-4 + 8, 20}); // left -4 snaps to -3
    // Rounding down would give -6 here, so this case tells the two roundings apart.
    EXPECT_EQ(t.m_rect.left, -3);
    EXPECT_EQ(t.m_rect.right - t.m_rect.left, 30);
    // A resize snaps only the dragged edge.
    t.CancelTrack();
    ASSERT_TRUE(t.BeginTrack({43, 27}, false)); // the right side handle
    t.TrackTo({51, 27});
    // The right edge 42 moves by 8 to 50 and snaps to 48.
    EXPECT_EQ(t.m_rect.right, 48);
    EXPECT_EQ(t.m_lastKind, CAnmSnapTracker::kindResize);
}

TEST(RectTracker, EscapeAndStillClicksLeaveTheRectangle) {
    CAnmSnapTracker t = CanvasTracker({10, 10, 50, 40});
    ASSERT_TRUE(t.BeginTrack({30, 25}, false));
    t.TrackTo({80, 80});
    t.CancelTrack();
    EXPECT_TRUE(Same(t.m_rect, {10, 10, 50, 40}));
    EXPECT_FALSE(t.IsTracking());
    ASSERT_TRUE(t.BeginTrack({30, 25}, false));
    // Released where it was pressed, so nothing changed and EndTrack returns false.
    EXPECT_FALSE(t.EndTrack({30, 25}));
    EXPECT_TRUE(Same(t.m_rect, {10, 10, 50, 40}));
    EXPECT_FALSE(t.BeginTrack({200, 200}, false));
}

TEST(RectTracker, DraggingACornerAcrossIsHeldAtTheMinimum) {
    CAnmSnapTracker t = CanvasTracker({10, 10, 50, 40});
    ASSERT_TRUE(t.BeginTrack({51, 41}, false)); // bottom-right corner
    t.EndTrack({0, 0});
    // The offset of -51,-41 would put the corner at -1,-1; the minimum size of 1 holds it at 10 +
    // 1.
    EXPECT_EQ(t.m_rect.right, 11);
    EXPECT_EQ(t.m_rect.bottom, 11);
}

TEST(RectTracker, TellsTheNotifyWindowAboutEachChange) {
    platform::MessageTarget view;
    int told = 0;
    view.on_message(WM_ANM_TRACKERCHANGED, [&](platform::WPARAM, platform::LPARAM) {
        ++told;
        return 0;
    });
    CAnmSnapTracker t = CanvasTracker({10, 10, 50, 40});
    t.m_notify = &view;
    ASSERT_TRUE(t.BeginTrack({30, 25}, false));
    t.TrackTo({31, 25});
    t.TrackTo({31, 25}); // no change, no message
    t.EndTrack({32, 25});
    // One message for x 31 and one for x 32, which EndTrack applies; the repeated point sends
    // none.
    EXPECT_EQ(told, 2);
}

} // namespace
