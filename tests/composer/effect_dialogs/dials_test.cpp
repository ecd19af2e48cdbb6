/*
 * Tests the dial controls and the colour swap toggle on their own, without an effect dialog around
 * them. Synthetic mouse and key events are sent straight to a control, and small host widgets
 * record what it reports back. The angle dial counts clockwise from east, whereas the direction
 * dial counts from west round by the south. Positions are whole pixels, so expected values are
 * either truncated or compared with a tolerance.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>
#include <vector>

#include "composer/effect_dialogs/com_angle_dial.h"
#include "composer/effect_dialogs/com_color_swap_toggle.h"
#include "composer/effect_dialogs/com_direction_dial.h"
#include "composer/effect_dialogs/dial_hosts.h"
#include "composer/res/com_messages.h"
#include <gtest/gtest.h>

namespace {

// Follows Qt's rules for the two button arguments: a move names no button of its own but has the
// left one held, and a release names the left button while none is held any more. sendEvent
// delivers at once, so the result can be checked on return.
void send_mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, {});
    QApplication::sendEvent(target, &event);
}

// The release repeats the last position, so a control that reports each event reports the end
// point twice.
void drag(QWidget* target, QPoint from, QPoint to) {
    send_mouse(target, QEvent::MouseButtonPress, from);
    send_mouse(target, QEvent::MouseMove, to);
    send_mouse(target, QEvent::MouseButtonRelease, to);
}

struct AngleHost : QWidget, AngleDialHost {
    std::vector<int32_t> angles;
    void OnDialAngle(int32_t angle) override { angles.push_back(angle); }
};

/// A dial whose client square is 71 pixels wide: radius 35.5.
class AngleDialTest : public testing::Test {
  protected:
    void SetUp() override {
        dial = new CComAngleDial(&host);
        // The frame is added on both sides so that the area inside it stays 71 wide whatever the
        // style's frame width.
        const int frame = dial->frameWidth();
        dial->resize(71 + 2 * frame, 71 + 2 * frame);
    }
    AngleHost host;
    CComAngleDial* dial = nullptr;
};

TEST_F(AngleDialTest, AnglesReadBackThroughTheTruncatedTip) {
    struct Case {
        int32_t set, read;
    };
    // Tips and angles both truncate: 30 lands on a pixel that reads 29.
    for (const Case c : {Case{30, 29}, Case{0, 0}, Case{360, 0}, Case{90, 90}, Case{180, 180},
                         Case{270, 270}, Case{225, 225}}) {
        // For 30 the exact offset is about (30.7, 17.75). Cut to (30, 17) it has an angle of 29.5
        // degrees, which reads as 29. Setting 360 reads back as 0, so readings stay below a full
        // turn.
        dial->SetAngle(c.set);
        EXPECT_EQ(dial->GetAngle(), c.read) << c.set;
    }
    EXPECT_FLOAT_EQ(dial->GetRadius(), 35.5f);
    dial->SetAngle(90); // clockwise on screen: 90 points down
    EXPECT_GT(dial->GetTip().y(), dial->GetCentre().y());
    EXPECT_EQ(dial->GetTip().x(), dial->GetCentre().x());
}

TEST_F(AngleDialTest, DraggingOutsideKeepsTheTipOnTheCircleAndReportsEachStep) {
    // Setting the angle from code is not reported: the list checked below begins with the press.
    dial->SetAngle(0);
    const QPoint centre = dial->GetCentre();
    drag(dial, centre + QPoint(0, 300), centre + QPoint(-500, -500));
    const QPoint tip = dial->GetTip() - centre;
    // Truncation can shift the tip by up to one pixel on each axis, about 1.41 in all, hence the
    // tolerance of 1.5.
    EXPECT_NEAR(std::hypot(tip.x(), tip.y()), 35.5, 1.5);
    EXPECT_EQ(dial->GetAngle(), 225);
    // The press straight below the centre gives 90, the move up and to the left gives 225, and the
    // release reports 225 again.
    EXPECT_EQ(host.angles, (std::vector<int32_t>{90, 225, 225}));
    // A press on the centre has no direction: the tip stays.
    send_mouse(dial, QEvent::MouseButtonPress, centre);
    EXPECT_EQ(dial->GetAngle(), 225);
}

// The direction dial reports in the form its parent implements: strength with index, strength with
// angle, or index alone. The starting value of -1 lies outside what a dial reports, so a call that
// never came shows up.
struct EmbossHost : QWidget, DirectionStrengthHost {
    float strength = -1;
    int32_t index = -1;
    void SetDirection(float s, int32_t i) override { strength = s, index = i; }
};
struct AngleFormHost : QWidget, DirectionAngleHost {
    float strength = -1, angle = -1;
    void SetDirection(float s, float a) override { strength = s, angle = a; }
};
struct IndexHost : QWidget, DirectionIndexHost {
    int32_t index = -1;
    void SetDirection(int32_t i) override { index = i; }
};

/// A dial of 212 x 212: a circle of radius 100 about (106, 106).
template <class Host> CComDirectionDial* make_dial(Host& host) {
    auto* dial = new CComDirectionDial(&host);
    dial->resize(212, 212);
    // A widget that has not been shown gets no resize event yet, so the layout is asked for
    // directly.
    dial->Layout();
    return dial;
}

TEST(DirectionDial, SectorsAnglesAndLengthsOfTheKnob) {
    AngleFormHost host;
    CComDirectionDial* dial = make_dial(host);
    // The offsets and knob positions below count on this centre, so the test stops here if it is
    // wrong.
    ASSERT_EQ(dial->GetCentre(), QPoint(106, 106));
    // The threshold is the ratio of the short to the long offset, the tangent of about 20.5
    // degrees. 34/94 is 0.362 and stays west; 36/93 is 0.387 and becomes south-west. The diagonal
    // sectors get the remaining 49 degrees each.
    EXPECT_NEAR(CComDirectionDial::kSectorThreshold, 0.3741967f, 1e-6f);
    // On the centre: direction 2, length 0, angle 0.
    dial->SetAngle(0, 0);
    EXPECT_EQ(dial->GetDirectionIndex(), 2);
    EXPECT_FLOAT_EQ(dial->GetLength(), 0);
    EXPECT_FLOAT_EQ(dial->GetAngle(), 0);

    struct Case {
        QPoint offset;
        int32_t index;
    };
    // 20 degrees below due west is still west, 21 degrees is south-west; the axis sectors
    // are about 41 degrees wide.
    for (const Case c : {Case{{-94, 34}, 0}, Case{{-93, 36}, 1}, Case{{0, 90}, 2},
                         Case{{60, 60}, 3}, Case{{90, -30}, 4}, Case{{50, -60}, 5},
                         Case{{-10, -90}, 6}, Case{{-60, -50}, 7}, Case{{-90, -30}, 0}}) {
        send_mouse(dial, QEvent::MouseButtonPress, dial->GetCentre() + c.offset);
        send_mouse(dial, QEvent::MouseButtonRelease, dial->GetCentre() + c.offset);
        EXPECT_EQ(dial->GetDirectionIndex(), c.index) << c.offset.x() << "," << c.offset.y();
    }

    // Angles count from west over south (counter-clockwise on screen).
    dial->SetAngle(0.5f, 90);
    // Half the radius of 100, straight down: 106 + 50 = 156.
    EXPECT_EQ(dial->GetKnob(), QPoint(106, 156));
    EXPECT_NEAR(dial->GetAngle(), 90, 1e-4);
    EXPECT_FLOAT_EQ(dial->GetLength(), 0.5f);
    dial->SetAngle(1, 180);
    EXPECT_EQ(dial->GetKnob().x(), 206);
    // The sine of 180 degrees is not exactly 0 in floating point, so the row may be one pixel off.
    EXPECT_NEAR(dial->GetKnob().y(), 106, 1);
}

TEST(DirectionDial, EightDirectionsPlaceTheKnobAndOthersLeaveIt) {
    IndexHost host;
    CComDirectionDial* dial = make_dial(host);
    // On the diagonals the offset is 70.7, so 106 - 70.7 is cut to 35 and 106 + 70.7 to 176.
    const QPoint expected[] = {{6, 106},   {35, 176}, {106, 206}, {176, 176},
                               {206, 106}, {176, 35}, {106, 6},   {35, 35}};
    for (int32_t index = 0; index < 8; ++index) {
        dial->SetDirectionIndex(1, index);
        EXPECT_EQ(dial->GetKnob(), expected[index]) << index;
        EXPECT_EQ(dial->GetDirectionIndex(), index);
    }
    // Index 8 is outside 0 to 7 and is ignored, which leaves the knob where index 7 put it.
    dial->SetDirectionIndex(1, 8);
    EXPECT_EQ(dial->GetKnob(), expected[7]);
    drag(dial, QPoint(106, 150), QPoint(200, 110));
    EXPECT_EQ(host.index, 4);
}

TEST(DirectionDial, DragsStopAtTheRimAndEachHostHearsItsForm) {
    AngleFormHost angle_host;
    CComDirectionDial* dial = make_dial(angle_host);
    drag(dial, QPoint(106, 106), QPoint(106 - 400, 106));
    // The length read back from the knob may exceed 1 by a rounding error, but the strength given
    // to the host may not.
    EXPECT_LE(dial->GetLength(), 1.0001f);
    EXPECT_LE(angle_host.strength, 1.0f);
    EXPECT_NEAR(angle_host.strength, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(angle_host.angle, 0);

    // Emboss hears 1 - length: the rim is no strength, the centre full strength.
    EmbossHost emboss;
    CComDirectionDial* emboss_dial = make_dial(emboss);
    drag(emboss_dial, QPoint(106, 106), QPoint(106, 106 + 400));
    EXPECT_FLOAT_EQ(emboss.strength, 0);
    EXPECT_EQ(emboss.index, 2);
    // A drag that stays on the centre has length 0, so Emboss hears 1 - 0 = 1.
    drag(emboss_dial, QPoint(106, 106), QPoint(106, 106));
    EXPECT_FLOAT_EQ(emboss.strength, 1);

    // A parent that is no host hears nothing, and nothing breaks.
    QWidget stranger;
    CComDirectionDial* lone = make_dial(stranger);
    drag(lone, QPoint(106, 106), QPoint(10, 10));
    // The knob still follows the mouse: the offset (-96, -96) is north-west, direction 7.
    EXPECT_EQ(lone->GetDirectionIndex(), 7);
}

// Registers its handler on construction and keeps the state carried by each message, so order and
// number of the reports can both be checked.
struct SwapListener : QWidget, platform::MessageTarget {
    std::vector<platform::WPARAM> states;
    SwapListener() {
        on_message(WM_COM_SWAPTOGGLED, [this](platform::WPARAM state, platform::LPARAM) {
            states.push_back(state);
            return platform::LRESULT(0);
        });
    }
};

TEST(ColorSwapToggle, ClicksAndTheSpaceBarFlipTheStateAndTellTheWindow) {
    SwapListener listener;
    auto* toggle = new CComColorSwapToggle(&listener);
    toggle->Init(0, &listener);
    EXPECT_EQ(toggle->toolTip(), QString("Change color 1 and color 2"));
    // The press alone flips the state; no release is sent in this test.
    send_mouse(toggle, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(toggle->GetState(), 1);
    EXPECT_TRUE(toggle->IsFramed());
    send_mouse(toggle, QEvent::MouseButtonPress, QPoint(5, 5));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(toggle, &space);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(toggle, &other);
    // Two clicks give 1 and 0, the space bar gives 1 again, and the letter A adds nothing.
    EXPECT_EQ(listener.states, (std::vector<platform::WPARAM>{1, 0, 1}));
    EXPECT_EQ(toggle->GetState(), 1);

    // Set up swapped, with nobody to tell.
    CComColorSwapToggle quiet;
    quiet.Init(1, nullptr);
    quiet.Toggle();
    EXPECT_EQ(quiet.GetState(), 0);
}

} // namespace
