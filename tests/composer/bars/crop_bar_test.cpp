/*
 * Tests how the crop bar puts the canvas into region mode and takes it out again, and how it
 * stores its kind and fuzziness. The fixture registers a stub main window whose central widget is
 * a stub canvas; both record the messages the bar sends, and the tests compare these lists in
 * full, order included.
 */
#include "composer/bars/com_crop_bar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QSlider>
#include <QTest>

#include <utility>
#include <vector>

#include "composer/res/com_messages.h"
#include "platform/messages/main_window.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

using Sent = std::pair<uint32_t, std::pair<intptr_t, intptr_t>>;

/// Notes every message it is sent.
class Recorder : public platform::MessageTarget {
  public:
    // Overriding WindowProc records messages of every number, so an unexpected one also makes a
    // comparison fail.
    platform::LRESULT WindowProc(uint32_t message, platform::WPARAM w,
                                 platform::LPARAM l) override {
        sent.push_back({message, {intptr_t(w), intptr_t(l)}});
        return 0;
    }
    std::vector<Sent> sent;
};

class ViewStub : public QWidget, public Recorder {};
class FrameStub : public QMainWindow, public Recorder {};

Sent tool_mode(int kind) {
    // The second parameter carries the kind, with 0 for leaving region mode; the first is 2 in
    // both cases.
    return {WM_COM_SETTOOLMODE, {2, kind}};
}

/// A main window whose canvas notes the tool modes the bar asks for.
class CropBar : public testing::Test {
  protected:
    void SetUp() override {
        // The frame takes ownership of `view` here and deletes it.
        frame.setCentralWidget(view);
        platform::SetMainWindow(&frame);
    }
    // Unregisters the frame while it still exists, as the members are destroyed after TearDown.
    void TearDown() override { platform::SetMainWindow(nullptr); }
    /// The kinds whose buttons are checked.
    static std::vector<int> checked(const CComCropBar& bar) {
        std::vector<int> kinds;
        for (int kind = 1; kind <= 5; ++kind)
            if (bar.GetKindButton(kind)->isChecked()) kinds.push_back(kind);
        return kinds;
    }

    SettingsSandbox sandbox;
    FrameStub frame;
    ViewStub* view = new ViewStub;
};

TEST_F(CropBar, ShowingEntersRegionModeWithTheKindAndHidingLeavesIt) {
    {
        CComCropBar bar;
        // With nothing stored, the bar starts with kind 1.
        EXPECT_EQ(checked(bar), std::vector<int>{1});
        bar.show();
        bar.hide();
        EXPECT_EQ(view->sent, (std::vector<Sent>{tool_mode(1), tool_mode(0)}));
        EXPECT_EQ(frame.sent, (std::vector<Sent>{{WM_COM_TOOLPANECLOSED, {kPaneCropTool, 0}}}));
        bar.GetSlider()->setValue(7);
        EXPECT_EQ(bar.GetFuzziness(), 7);
        bar.OnChooseKind(4);
    }
    CComCropBar again; // the kind and the fuzziness come back
    EXPECT_EQ(again.GetRegionKind(), 4);
    EXPECT_EQ(checked(again), std::vector<int>{4});
    EXPECT_EQ(again.GetFuzziness(), 7);
    EXPECT_EQ(again.GetSlider()->value(), 7);
}

TEST_F(CropBar, TheCheckedKindLeavesTheModeAndAnotherKindSwitchesIt) {
    CComCropBar bar;
    bar.show();
    QTest::mouseClick(bar.GetKindButton(3), Qt::LeftButton);
    EXPECT_EQ(checked(bar), std::vector<int>{3});
    // A second click on the checked button unchecks it, so kind 0 is a state the user can reach.
    QTest::mouseClick(bar.GetKindButton(3), Qt::LeftButton);
    EXPECT_TRUE(checked(bar).empty());
    EXPECT_EQ(bar.GetRegionKind(), 0);
    EXPECT_EQ(view->sent, (std::vector<Sent>{tool_mode(1), tool_mode(3), tool_mode(0)}));
}

TEST_F(CropBar, StoredValuesOutOfRangeReadAsNone) {
    // No kind: nothing checked, and showing the bar leaves the canvas as it is.
    for (uint32_t stored : {0u, 6u}) {
        WriteAppRegistryDword(CComCropBar::kSection, "Crop Type", stored);
        WriteAppRegistryDword(CComCropBar::kSection, "Fuzzy Value", 11);
        // Both rounds share one canvas, so its list must hold only the messages of the current
        // bar.
        view->sent.clear();
        CComCropBar bar;
        bar.show();
        EXPECT_TRUE(checked(bar).empty()) << stored;
        EXPECT_EQ(bar.GetRegionKind(), 0);
        EXPECT_TRUE(view->sent.empty());
        EXPECT_EQ(bar.GetFuzziness(), 0);
    }
}

} // namespace
