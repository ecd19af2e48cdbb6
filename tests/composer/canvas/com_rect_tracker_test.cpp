/*
 * Drives a rectangle tracker through whole drags without real mouse events, and checks the
 * resulting quad, the result code and the feedback sent to the view. A drag starts with
 * BeginTrack, goes on through TrackMove and is finished by TrackRelease, TrackCancel or
 * TrackCaptureLost. TrackMove returns an empty optional while the drag goes on and a code when the
 * move itself ended it. Drags change the fixture's quad in place, so a test that runs several from
 * the same start has to reset it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <optional>
#include <utility>
#include <vector>

#include "composer/canvas/com_rect_tracker.h"
#include "composer/canvas/com_view.h"
#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"

namespace {

/// A shown view with a 400 x 300 client area that records the tracker's feedback.
class FeedbackView : public CComView, public platform::MessageTarget {
  public:
    // Without scroll bars and a frame the viewport gets the full 400 x 300. The view has to be
    // visible because Qt does not let a hidden widget grab the mouse.
    FeedbackView() {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        resize(400, 300);
        show();
        on_message(WM_COM_TRACKFEEDBACK, [this](platform::WPARAM kind, platform::LPARAM angle) {
            // The angle comes in tenths of a degree, 900 for a quarter turn. Pairs are appended,
            // so their count tells how many changes were reported.
            feedback.emplace_back(int(kind), int(angle));
            return platform::LRESULT(0);
        });
    }
    std::vector<std::pair<int, int>> feedback;
};

/// A 60 x 40 selection at (100, 100) with handles outside, as the composer shows one image.
struct TrackerFixture : ::testing::Test {
    TrackerFixture() {
        tracker.quad = CComQuad(100, 100, 60, 40);
        tracker.style = kTrackerSolidLine | kTrackerResizeOutside | kTrackerWhiteHandles;
        // Handles of 7 lie against the outside of the quad: the left ones cover x 93 to 99, so
        // their middle is at 96.
        tracker.handle_size = 7;
        tracker.min_width = tracker.min_height = 1;
    }
    bool begin(QPoint start, int32_t snap = kSnapNone) {
        return tracker.BeginTrack(&view, start, true, nullptr, snap, nullptr, true);
    }
    /// Presses at `from`, moves to every point of `path` and releases at the last one.
    int drag(QPoint from, std::vector<QPoint> path, Qt::KeyboardModifiers mods = {}) {
        // 99 marks a drag that did not start. The path needs at least one point, because the
        // release uses its last.
        if (!begin(from)) return 99;
        // A code from a move means that the drag is over, so the remaining points and the release
        // are skipped.
        for (QPoint p : path)
            if (std::optional<int> ended = tracker.TrackMove(p, mods)) return *ended;
        return tracker.TrackRelease(path.back(), mods);
    }
    RECT rect() const { return tracker.GetRect(); }

    // Declared before the tracker, and so destroyed after it, because a drag is given the view's
    // address.
    FeedbackView view;
    CComRectTracker tracker;
};

/// The middle of each handle of the fixture's selection.
constexpr QPoint kHandleCentre[8] = {{96, 96},  {163, 96},  {163, 143}, {96, 143},
                                     {129, 96}, {163, 119}, {129, 143}, {96, 119}};

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RectTracker, HandleMaskShowsSidesOnlyWithRoom) {
    CComRectTracker tracker;
    tracker.handle_size = 7;
    // Bit i stands for handle i. The corners are bits 0 to 3 (15); a width of 26 adds top and
    // bottom, bits 4 and 6 (80, giving 95); a height of 26 adds right and left, bits 5 and 7
    // (160).
    for (auto [w, h, mask] : {std::tuple{20, 20, 15}, std::tuple{26, 20, 95},
                              std::tuple{20, 26, 15 | 160}, std::tuple{26, 26, 255}}) {
        tracker.quad = CComQuad(0, 0, w, h);
        EXPECT_EQ(tracker.GetHandleMask(), mask) << w << " x " << h;
    }
}

TEST_F(TrackerFixture, HitTestFindsEachHandleTheInsideAndTheOutside) {
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tracker.HitTest(kHandleCentre[i].x(), kHandleCentre[i].y()), i);
    EXPECT_TRUE(same(tracker.GetHandleRect(kHandleTop), RECT{126, 93, 133, 100}));
    EXPECT_EQ(tracker.HitTest(130, 120), kHandleMiddle);
    // One pixel beyond the handles on either side: the left one starts at x 93 and the right one
    // ends at 166.
    EXPECT_EQ(tracker.HitTest(92, 120), -1);
    EXPECT_EQ(tracker.HitTest(167, 120), -1);
    tracker.style = kTrackerSolidLine; // no handles: the outline and its inside move
    // The outline lies one pixel outside the quad, at 99, and still counts as a hit; 98 does not.
    EXPECT_EQ(tracker.HitTest(99, 99), kHandleMiddle);
    EXPECT_EQ(tracker.HitTest(98, 99), -1);
}

TEST_F(TrackerFixture, MoveKeepsTheSizeAndReportsEachChange) {
    EXPECT_EQ(drag({130, 120}, {{140, 125}, {160, 130}}), kTrackMove);
    EXPECT_TRUE(same(rect(), RECT{130, 110, 190, 150}));
    // One message for each of the two moves. The release repeats the last point, changes nothing
    // and so reports nothing.
    ASSERT_EQ(view.feedback.size(), 2u);
    EXPECT_EQ(view.feedback[0].first, int(kTrackMove));
    EXPECT_FALSE(tracker.IsTracking());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(TrackerFixture, ShiftKeepsAMoveOnTheLongerAxisAndATieIsVertical) {
    // The pointer moves by (20, 5), (5, 20) and (10, 10). The shorter axis is dropped, and the tie
    // keeps the vertical 10.
    for (auto [to, expected] : {std::pair{QPoint(150, 125), RECT{120, 100, 180, 140}},
                                std::pair{QPoint(135, 140), RECT{100, 120, 160, 160}},
                                std::pair{QPoint(140, 130), RECT{100, 110, 160, 150}}}) {
        tracker.quad = CComQuad(100, 100, 60, 40);
        EXPECT_EQ(drag({130, 120}, {to}, Qt::ShiftModifier), kTrackMove);
        EXPECT_TRUE(same(rect(), expected)) << to.x() << "," << to.y();
    }
}

TEST_F(TrackerFixture, ResizeFromEachHandleMovesOnlyItsEdges) {
    tracker.rotate_handle = -1; // let the top-right corner resize as well
    // Each drag is (10, 5). A corner takes both parts, a side handle just the one across its edge:
    // the top handle moves the top from 100 to 105 and ignores the 10.
    const RECT expected[8] = {{110, 105, 160, 140}, {100, 105, 170, 140}, {100, 100, 170, 145},
                              {110, 100, 160, 145}, {100, 105, 160, 140}, {100, 100, 170, 140},
                              {100, 100, 160, 145}, {110, 100, 160, 140}};
    for (int i = 0; i < 8; ++i) {
        tracker.quad = CComQuad(100, 100, 60, 40);
        EXPECT_EQ(drag(kHandleCentre[i], {kHandleCentre[i] + QPoint(10, 5)}), kTrackResize);
        EXPECT_TRUE(same(rect(), expected[i])) << "handle " << i;
    }
}

TEST_F(TrackerFixture, ResizePastTheOppositeEdgeInvertsAndKeepsTheMinimum) {
    tracker.min_width = tracker.min_height = 14;
    EXPECT_EQ(drag(kHandleCentre[kHandleRight], {{95, 119}}), kTrackResize);
    EXPECT_TRUE(same(rect(), RECT{86, 100, 100, 140})); // 5 left of the left edge: -14 wide

    RECT narrow{100, 100, 105, 140};
    // Without inversion the left edge stays fixed and the right one is pushed to 114, whether the
    // width came in as 5 or as -10.
    tracker.allow_inversion = false;
    tracker.EnforceMinimumSize(narrow, kHandleRight);
    EXPECT_TRUE(same(narrow, RECT{100, 100, 114, 140}));
    RECT flipped{100, 100, 90, 140};
    tracker.EnforceMinimumSize(flipped, kHandleRight);
    EXPECT_TRUE(same(flipped, RECT{100, 100, 114, 140}));
}

TEST_F(TrackerFixture, ShiftOnACornerKeepsTheStartProportions) {
    // The drag of (30, 5) asks for 90 x 45, scales of 1.5 and 1.125. The smaller one wins for both
    // sides: 67.5 x 45, with the half pixel dropped.
    EXPECT_EQ(drag(kHandleCentre[kHandleBottomRight], {{193, 148}}, Qt::ShiftModifier),
              kTrackResize);
    EXPECT_TRUE(same(rect(), RECT{100, 100, 167, 145})); // 1.125 of 60 x 40
}

TEST_F(TrackerFixture, RotateHandleTurnsTheQuadAndReportsTheAngle) {
    // A quarter turn clockwise about the middle (130, 120).
    EXPECT_EQ(drag(kHandleCentre[kHandleTopRight], {{154, 153}}), kTrackRotate);
    ASSERT_FALSE(view.feedback.empty());
    // The handle starts at (33, -24) from the middle; a quarter turn makes that (24, 33), which is
    // the point (154, 153).
    EXPECT_EQ(view.feedback.back(), std::pair(int(kTrackRotate), 900));
    const RECT turned = rect();
    // The sides swap from 60 x 40 to 40 x 60. The tolerance allows for rounding of the turned
    // corners.
    EXPECT_NEAR(turned.right - turned.left, 40, 2);
    EXPECT_NEAR(turned.bottom - turned.top, 60, 2);
}

TEST_F(TrackerFixture, RotationOnTheCentreKeepsThePreviousQuad) {
    ASSERT_TRUE(begin(kHandleCentre[kHandleTopRight]));
    EXPECT_FALSE(tracker.TrackMove({154, 153}, {}));
    const CComQuad turned = tracker.quad;
    // A pointer exactly on the middle gives no direction to take an angle from, so the last quad
    // stays and the drag goes on.
    EXPECT_FALSE(tracker.TrackMove({130, 120}, {}));
    EXPECT_EQ(tracker.quad, turned);
    EXPECT_EQ(tracker.TrackRelease({130, 120}, {}), kTrackRotate);
}

TEST_F(TrackerFixture, CancelRestoresTheStartAndAStillClickIsNothing) {
    ASSERT_TRUE(begin(kHandleCentre[kHandleBottomRight]));
    EXPECT_FALSE(tracker.TrackMove({190, 160}, {}));
    // A cancelled drag returns the negated kind, which tells it from a finished one.
    EXPECT_EQ(tracker.TrackCancel(), -int(kTrackResize));
    EXPECT_EQ(tracker.quad, CComQuad(100, 100, 60, 40));

    ASSERT_TRUE(begin({130, 120}));
    EXPECT_EQ(tracker.TrackRelease({130, 120}, {}), kTrackNothing);
    // The one message is from the resize move above; neither the cancel nor the still click added
    // another.
    EXPECT_TRUE(view.feedback.size() == 1u);

    EXPECT_FALSE(begin({20, 20})); // outside: nothing to track
    EXPECT_FALSE(tracker.IsTracking());
}

TEST_F(TrackerFixture, LosingTheGrabFinishesOnlyAfterMotion) {
    ASSERT_TRUE(begin({130, 120}));
    EXPECT_EQ(tracker.TrackCaptureLost(), kTrackNothing);
    ASSERT_TRUE(begin({130, 120}));
    EXPECT_FALSE(tracker.TrackMove({140, 120}, {}));
    // After motion, a lost grab counts as a release at the last point, so the 10 pixels are kept.
    EXPECT_EQ(tracker.TrackCaptureLost(), kTrackMove);
    EXPECT_TRUE(same(rect(), RECT{110, 100, 170, 140}));
}

TEST_F(TrackerFixture, MovingOutOfTheBoundsDragsOutOnlyAfterMotion) {
    ASSERT_TRUE(begin({130, 120}));
    // The point lies left of the client area. The move itself ends the drag, which is why the next
    // begin needs no release or cancel before it.
    EXPECT_EQ(tracker.TrackMove({-50, 120}, {}), std::optional<int>(kTrackNothing));
    ASSERT_TRUE(begin({130, 120}));
    EXPECT_FALSE(tracker.TrackMove({140, 120}, {}));
    EXPECT_EQ(tracker.TrackMove({-50, 120}, {}), std::optional<int>(kTrackDraggedOut));
    EXPECT_EQ(tracker.quad, CComQuad(100, 100, 60, 40));
}

TEST_F(TrackerFixture, AnotherGrabPreventsTracking) {
    QWidget other;
    other.show();
    other.grabMouse();
    EXPECT_FALSE(begin({130, 120}));
    other.releaseMouse();
    EXPECT_TRUE(begin({130, 120}));
    tracker.TrackCancel();
}

TEST_F(TrackerFixture, DocumentPixelSnapAtZoom48MovesInStepsOfFour) {
    ASSERT_TRUE(view.CreateBuffer(200, 200, false));
    view.SetZoom(48);
    view.OnInitialUpdate();
    ASSERT_TRUE(begin({130, 120}, kSnapDocPixels));
    for (int dx = 1; dx <= 9; ++dx) {
        EXPECT_FALSE(tracker.TrackMove({130 + dx, 120}, {}));
        // Four view pixels make one document pixel, and the integer division drops the rest: dx 1
        // to 3 gives 0, 4 to 7 gives 4, 8 and 9 give 8.
        EXPECT_EQ(rect().left, 100 + dx / 4 * 4) << dx;
    }
    tracker.TrackCancel();
}

TEST_F(TrackerFixture, OutlineDrawnTwiceErasesItself) {
    tracker.style = kTrackerSolidLine;
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        tracker.Draw(painter);
    }
    // The quad covers x 100 to 159, so its outline falls on 99 and 160. Drawing turns white into
    // black there and a second pass turns it back.
    EXPECT_EQ(image.pixel(99, 120), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(160, 120), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(130, 120), qRgb(255, 255, 255));
    {
        QPainter painter(&image);
        tracker.Draw(painter);
    }
    EXPECT_EQ(image.pixel(99, 120), qRgb(255, 255, 255));
}

} // namespace
