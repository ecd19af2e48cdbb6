#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "composer/document/com_rect.h"
#include "composer/effect_dialogs/com_border_picker.h"
#include "composer/effect_dialogs/com_center_picker.h"
#include "composer/effect_dialogs/com_half_nd_picker.h"
#include "composer/effect_dialogs/com_shadow_offset_picker.h"
#include "composer/effect_dialogs/com_xy_pad.h"
#include "composer/effect_dialogs/picker_hosts.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

namespace {

/// A dialog standing in for every host: it records each notification as numbers.
class Host : public QWidget,
             public CenterPickerHost,
             public PointPadHost,
             public HalfNdPickerHost,
             public BorderPickerHost,
             public ShadowOffsetHost {
  public:
    void SetCenter(float x, float y, float radius) override { reports.push_back({x, y, radius}); }
    void SetPoint(float x, float y) override { reports.push_back({x, y}); }
    void SetBands(float left, float right) override { reports.push_back({left, right}); }
    void SetBorder(int32_t width, int32_t height) override {
        reports.push_back({float(width), float(height)});
    }
    void SetShadowOffset(int32_t x, int32_t y) override { reports.push_back({float(x), float(y)}); }
    std::vector<std::vector<float>> reports;
};

class TwoPointHost : public QWidget, public TwoPointPickerHost {
  public:
    void SetCenterAndPosition(float x, float y, float x2, float y2) override {
        reports.push_back({x, y, x2, y2});
    }
    std::vector<std::vector<float>> reports;
};

dDirectImagePtr picture(int32_t w, int32_t h) {
    dDirectImagePtr image(dCreateDirectImage());
    EXPECT_EQ(image->set_dimension(w, h, nullptr), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image->pixels(y)[x] = 0x80336699u;
    return image;
}

enum class Mouse { kPress, kMove, kRelease };

void picker_mouse(QWidget* target, Mouse kind, QPoint at) {
    const QEvent::Type type = kind == Mouse::kPress  ? QEvent::MouseButtonPress
                              : kind == Mouse::kMove ? QEvent::MouseMove
                                                     : QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, target->mapToGlobal(at),
                      kind == Mouse::kMove ? Qt::NoButton : Qt::LeftButton,
                      kind == Mouse::kRelease ? Qt::NoButton : Qt::LeftButton, {});
    QApplication::sendEvent(target, &event);
}

struct Step {
    Mouse kind;
    QPoint at;
    /// The report the step makes; empty for none.
    std::vector<float> report;
};

/// A picker in a 156 x 156 client area of a host, showing a 96 x 48 picture.
template <class Picker, class HostType = Host> struct Fixture {
    HostType host;
    Picker* picker = new Picker(&host);
    dDirectImagePtr image = picture(96, 48);
    Fixture() { picker->resize(156, 156); }
    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            const size_t before = host.reports.size();
            picker_mouse(picker, step.kind, step.at);
            SCOPED_TRACE(testing::Message() << "step at " << step.at.x() << "," << step.at.y());
            if (step.report.empty()) {
                EXPECT_EQ(host.reports.size(), before);
                continue;
            }
            ASSERT_EQ(host.reports.size(), before + 1);
            const std::vector<float>& got = host.reports.back();
            ASSERT_EQ(got.size(), step.report.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], step.report[i], 1e-5) << "value " << i;
        }
    }
};

TEST(CenterPicker, LaysThePictureOutInHalfTheAreaWithTwiceItsSizeAsRange) {
    Fixture<CComCenterPicker> f;
    f.picker->SetImage(f.image.get());
    // Inner area 144 x 144 from (6, 6): the picture fits 72 x 72, so 72 x 36 about (78, 78),
    // and its range fills the inner area's width.
    EXPECT_EQ(f.picker->GetImageRect(), (RECT{42, 60, 114, 96}));
    EXPECT_EQ(f.picker->GetRangeRect(), (RECT{6, 42, 150, 114}));
    f.picker->SetCircle(0, 0, 1);
    EXPECT_EQ(f.picker->GetCenterPoint(), QPoint(78, 78));
    EXPECT_EQ(f.picker->GetHandlePoint(), QPoint(114, 78));
    // The vertical axis also counts in half picture widths: the top edge is 0.5.
    f.picker->SetCircle(0.5f, 0.5f, 0.25f);
    EXPECT_EQ(f.picker->GetCenterPoint(), QPoint(96, 60));
    float x = 0, y = 0;
    f.picker->GetCenter(x, y);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_FLOAT_EQ(f.picker->GetRadius(), 0.25f);
    f.picker->SetImage(nullptr); // keeps what it has
    EXPECT_EQ(f.picker->GetImageRect(), (RECT{42, 60, 114, 96}));
}

TEST(CenterPicker, MapsPressesAndDragsToCentreAndRadius) {
    Fixture<CComCenterPicker> f;
    f.picker->SetImage(f.image.get());
    f.picker->SetCircle(0, 0, 1);
    f.run({
        // Within 6 pixels of the centre (a square, bounds included): grabs it silently.
        {Mouse::kPress, {84, 72}, {}},
        // The centre stops at the range's edge; the handle keeps its offset beyond it.
        {Mouse::kMove, {300, 300}, {2.0f, -1.0f, 1.0f}},
        {Mouse::kRelease, {300, 300}, {}},
        {Mouse::kMove, {10, 10}, {}}, // no drag: nothing
    });
    EXPECT_EQ(f.picker->GetCenterPoint(), QPoint(150, 114));
    EXPECT_EQ(f.picker->GetHandlePoint(), QPoint(186, 114));

    f.picker->SetCircle(0, 0, 1);
    f.run({
        // 7 pixels away: the handle jumps there and drags.
        {Mouse::kPress, {85, 78}, {0, 0, 7.0f / 36}},
        // Far away: one picture width from the centre in that direction, radius 2.
        {Mouse::kMove, {78, -200}, {0, 0, 2.0f}},
        {Mouse::kMove, {78 + 27, 78 + 36}, {0, 0, 1.25f}},
        {Mouse::kRelease, {0, 0}, {}},
    });
    EXPECT_EQ(f.picker->GetHandlePoint(), QPoint(105, 114));
}

TEST(CenterPicker, TwoPointHostsHearTheCentreAndTheSecondPoint) {
    Fixture<CComCenterPicker, TwoPointHost> f;
    f.picker->SetImage(f.image.get());
    f.picker->SetTwoPoints(0, 0, 0.5f, 0.5f);
    EXPECT_EQ(f.picker->GetHandlePoint(), QPoint(96, 60)); // above right of the centre
    f.run({{Mouse::kPress, {114, 96}, {0, 0, 1.0f, -0.5f}}});
}

TEST(XYPad, MapsPointsInHalfWidthsAndHalfHeightsHeldToTheRange) {
    Fixture<CComXYPad> f;
    f.picker->SetImage(f.image.get());
    // Fitted into 72 x 72: 72 x 36 about (78, 78).
    EXPECT_EQ(f.picker->GetImageRect(), (RECT{42, 60, 114, 96}));
    EXPECT_EQ(f.picker->GetRangeRect(), (RECT{6, 42, 150, 114}));
    f.run({
        {Mouse::kPress, {42, 60}, {-1, 1}},  // the picture's top-left corner
        {Mouse::kMove, {150, 114}, {2, -2}}, // the range's bottom-right corner
        {Mouse::kMove, {400, -50}, {2, 2}},  // held to the range
        {Mouse::kMove, {78, 69}, {0, 0.5f}}, // above the centre is positive
        {Mouse::kRelease, {78, 69}, {}},
        {Mouse::kMove, {42, 60}, {}},
    });
    f.picker->SetPosition(-1, 1);
    EXPECT_EQ(f.picker->GetPoint(), QPoint(42, 60));
}

TEST(HalfNdPicker, MovesTheHandleOfTheHalfThePointIsIn) {
    Fixture<CComHalfNdPicker> f;
    f.picker->SetImage(f.image.get());
    // Fitted into the whole inner area: 144 x 72, centred.
    EXPECT_EQ(f.picker->GetImageRect(), (RECT{6, 42, 150, 114}));
    f.picker->SetBandPositions(0.25f, 0.75f);
    f.run({
        {Mouse::kPress, {20, 0}, {0, 0.75f}}, // above the picture: the top
        {Mouse::kMove, {140, 300}, {0, 1}},   // below it, right half: the bottom
        {Mouse::kMove, {78, 78}, {0, 0.5f}},  // the centre line belongs to the right
        {Mouse::kMove, {77, 60}, {0.25f, 0.5f}},
        {Mouse::kRelease, {77, 60}, {}},
    });
}

TEST(BorderPicker, ReportsBordersInFullSizePixelsAndNeverZero) {
    Fixture<CComBorderPicker> f;
    dDirectImagePtr reduced = picture(40, 20);
    f.picker->SetImage(reduced.get(), 400);
    EXPECT_EQ(f.picker->GetImageRect(), (RECT{58, 68, 98, 88}));
    f.run({
        {Mouse::kPress, {62, 70}, {40, 20}},  // 4 and 2 reduced pixels from the top-left
        {Mouse::kMove, {90, 85}, {80, 30}},   // past the middle: from the far edges
        {Mouse::kMove, {78, 78}, {200, 100}}, // the middle counts from the low edge
        {Mouse::kMove, {10, 80}, {1, 80}},    // outside on x: 0, reported as 1
        {Mouse::kRelease, {200, 200}, {1, 1}},
        {Mouse::kMove, {62, 70}, {}},
    });
    f.picker->SetBorderWidths(40, 20);
    EXPECT_EQ(f.picker->GetInnerRect(), (RECT{62, 70, 94, 86}));
    // The host keeps its own picture: the picker drew a copy on white.
    EXPECT_EQ(reduced->pixels(0)[0], 0x80336699u);
}

TEST(ShadowOffsetPicker, DragsTheOffsetFromThePickersCentreHeldToThirtyTwo) {
    Fixture<CComShadowOffsetPicker> f;
    f.picker->resize(140, 140);
    EXPECT_EQ(f.picker->GetOffsetX(), 5);
    EXPECT_EQ(f.picker->GetOffsetY(), 5);
    EXPECT_EQ(f.picker->GetShadowColor(), 0u);
    EXPECT_EQ(f.picker->GetObjectSquare(), (RECT{38, 38, 102, 102}));
    f.run({
        {Mouse::kPress, {0, 0}, {}}, // a press only takes the mouse
        {Mouse::kMove, {80, 75}, {10, 5}},
        {Mouse::kMove, {300, -300}, {32, -32}},
        {Mouse::kMove, {400, -400}, {}}, // the same offset: nothing
        {Mouse::kRelease, {60, 60}, {-10, -10}},
        {Mouse::kMove, {80, 80}, {}},
    });
    EXPECT_EQ(f.picker->GetShadowRect(), (RECT{28, 28, 92, 92}));
    f.picker->SetShadowColor(0x0000FF);
    EXPECT_EQ(f.host.reports.size(), 3u); // a colour is not a change of offset
}

TEST(Pickers, ReportNothingToAParentThatIsNoHost) {
    QWidget parent;
    auto* pad = new CComXYPad(&parent);
    pad->resize(156, 156);
    dDirectImagePtr image = picture(96, 48);
    pad->SetImage(image.get());
    picker_mouse(pad, Mouse::kPress, {50, 50}); // nothing to call: must not crash
    EXPECT_NE(pad->GetPoint(), QPoint());
}

} // namespace
