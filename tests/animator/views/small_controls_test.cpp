/*
 * Checks the animator's small controls through their painted pixels, their held state and the
 * messages their parent receives, and checks the view geometry functions against worked numbers.
 * The control tests use real widgets driven by the mouse helpers, while the geometry tests need no
 * widget.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "animator/res/anm_messages.h"
#include "animator/views/anm_color_button.h"
#include "animator/views/anm_edit.h"
#include "animator/views/anm_separator_line.h"
#include "animator/views/anm_slider_ctrl.h"
#include "animator/views/anm_spin_button_ctrl.h"
#include "animator/views/anm_view_geometry.h"
#include "mouse_events.h"
#include "platform/messages/message_bus.h"

using namespace anm_view_test;

namespace {

/// A dialog-like parent that records the messages its controls post.
class RecordingParent : public QWidget, public platform::MessageTarget {
  public:
    RecordingParent() {
        // `message` is captured by value because the handlers outlive the loop. One shared list
        // keeps the order of arrival across both messages.
        for (uint32_t message : {uint32_t(WM_ANM_SPINRELEASED), uint32_t(WM_ANM_FOCUSLOST)})
            on_message(message, [this, message](platform::WPARAM id, platform::LPARAM) {
                received.emplace_back(message, int(id));
                return 0;
            });
    }
    std::vector<std::pair<uint32_t, int>> received;
};

TEST(SmallControls, ColourButtonShowsItsColourAndGreyWhenDisabled) {
    CAnmColorButton button;
    button.resize(40, 24);
    button.SetColor(0x0000FF); // red as 0x00BBGGRR
    const QPoint inside = ColorButtonSwatch(40, 24).center();
    // pixel() gives 0xAARRGGBB, so the mask drops alpha, and red moves from the low byte of the
    // colour that was set to the high byte here.
    EXPECT_EQ(button.grab().toImage().pixel(inside) & 0xFFFFFF, 0xFF0000u);
    button.setEnabled(false);
    EXPECT_EQ(button.grab().toImage().pixel(inside) & 0xFFFFFF, 0x7F7F7Fu);
}

TEST(SmallControls, SeparatorLinesRunAlongTheLongerSide) {
    auto [shadow, highlight] = SeparatorLines(100, 2);
    EXPECT_EQ(shadow, QLine(0, 0, 99, 0));
    EXPECT_EQ(highlight, QLine(0, 1, 99, 1));
    std::tie(shadow, highlight) = SeparatorLines(2, 50);
    EXPECT_EQ(shadow.x1(), 0);
    EXPECT_EQ(highlight.x1(), 1);
    // The pair of lines sits in the middle of the short side: (10 - 2) / 2 = 4 for the first one.
    std::tie(shadow, highlight) = SeparatorLines(10, 10); // square: horizontal
    EXPECT_EQ(shadow, QLine(0, 4, 9, 4));
}

TEST(SmallControls, SliderKnowsWhileItIsHeld) {
    CAnmSliderCtrl slider;
    slider.resize(100, 20);
    Mouse(&slider, QEvent::MouseButtonPress, QPoint(50, 10));
    EXPECT_EQ(slider.m_tracking, 1);
    Mouse(&slider, QEvent::MouseButtonRelease, QPoint(50, 10));
    EXPECT_EQ(slider.m_tracking, 0);
}

TEST(SmallControls, SpinAndEditTellTheirParent) {
    RecordingParent parent;
    // Both controls belong to `parent`, which deletes them. The numbers 1234 and 1300 are the ids
    // that come back in the messages.
    auto* spin = new CAnmSpinButtonCtrl(1234, &parent);
    auto* edit = new CAnmEdit(1300, &parent);
    parent.show();
    // One message per release, also when the value did not change.
    Click(spin, QPoint(2, 2));
    QCoreApplication::processEvents();
    // The edit must hold the focus before it can lose it to the spin button.
    edit->setFocus();
    spin->setFocus();
    QCoreApplication::processEvents();
    // The exact count shows that nothing extra was sent, and it guards the indexing below.
    ASSERT_EQ(parent.received.size(), 2u);
    EXPECT_EQ(parent.received[0], std::make_pair(uint32_t(WM_ANM_SPINRELEASED), 1234));
    EXPECT_EQ(parent.received[1], std::make_pair(uint32_t(WM_ANM_FOCUSLOST), 1300));
}

TEST(ViewGeometry, ZoomAndCentring) {
    // Level -2 shrinks to a third (100 becomes 33), and level 3 enlarges four times.
    EXPECT_EQ(ZoomedScreenSize(100, 100, AnmZoomFactor(-2)), QSize(33, 33));
    EXPECT_EQ(ZoomedScreenSize(100, 50, AnmZoomFactor(3)), QSize(400, 200));
    EXPECT_FALSE(IsAnmZoomLevel(4));
    // (300 - 101) / 2 drops its half and gives 99; content wider than the window starts at 0, not
    // at a negative offset.
    EXPECT_EQ(CentredOffset(300, 101), 99);
    EXPECT_EQ(CentredOffset(50, 100), 0);
}

TEST(ViewGeometry, PickMapsFramePointsToPicturePixels) {
    // A frame 100 wide whose picture is 50 wide: frame x 99 reads picture x 49.
    const AnmFramePlace place{10, 0, 100, 20, 50, 20};
    QPoint pixel;
    // Take off the view's left edge 5 and the frame's left 10 to get frame x 99; 99 * 50 / 100
    // drops to 49.
    ASSERT_TRUE(PickPicturePixel(QPoint(5 + 109, 3), QRect(5, 0, 200, 50), 1.0, place, pixel));
    EXPECT_EQ(pixel, QPoint(49, 3));
    // Screen x 9 is one column left of the frame, so nothing is picked.
    EXPECT_FALSE(PickPicturePixel(QPoint(5 + 9, 3), QRect(5, 0, 200, 50), 1.0, place, pixel));
    // At zoom 2, window pixel 21 is screen pixel 10, the frame's first column.
    ASSERT_TRUE(PickPicturePixel(QPoint(21, 0), QRect(0, 0, 400, 100), 2.0, place, pixel));
    EXPECT_EQ(pixel.x(), 0);
}

} // namespace
