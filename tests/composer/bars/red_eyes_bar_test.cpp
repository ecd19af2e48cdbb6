/*
 * Checks the red eye bar in two ways. The control tests work on its stored settings, sliders,
 * eyedropper, swatch and buttons, with a selected picture in the active document where the
 * controls must be enabled. The repair tests need no document: they paint a small picture, set
 * level, tolerance and eye colour on the bar, and only then call ApplyAtPoint, which receives just
 * the picture and the seed point. The result is read from the shown image, whereas the test
 * pattern is written into the source image.
 */
#include "composer/bars/com_red_eyes_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/widgets/com_color_button.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

// Pixels are 0xAARRGGBB, while the RGB() colours given to the bar keep red in the lowest byte, so
// the two forms cannot be compared directly. Grey has three equal channels and is therefore not
// red-dominant.
constexpr uint32_t kGrey = 0xFF646464;
constexpr uint32_t kRed = 0xFFC82828;      // red 200, green and blue 40
constexpr uint32_t kRedder = 0xFFD22828;   // red 210: ten above the seed
constexpr uint32_t kRedGreen = 0xFFC8C828; // red equal to green: never red-dominant
constexpr uint32_t kRedBlue = 0xFFC828C8;  // red equal to blue

/// A grey 6 x 3 picture with an "eye" at its top-left: the seed (0, 0) and its red
/// neighbours (1, 0) and (1, 1), a redder pixel at (2, 0), pixels whose red only equals
/// their green or blue at (0, 1) and (0, 2), and a red pixel at (5, 2) that no red path joins.
void paint_eye(CComImage& object) {
    // A failed assertion here leaves only this function; the calling test goes on.
    ASSERT_TRUE(object.CreateImage(6, 3));
    dDirectImage* image = object.GetImage(kSourceImage);
    // Rows come first in pixels(y)[x], so the writes below name y before x.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            image->pixels(y)[x] = kGrey;
    image->pixels(0)[0] = kRed;
    image->pixels(0)[1] = kRed;
    image->pixels(1)[1] = kRed;
    image->pixels(0)[2] = kRedder;
    // This pixel touches the seed and has the same red of 200, so only the test for dominant red
    // can keep it out of the repair.
    image->pixels(1)[0] = kRedGreen;
    image->pixels(2)[0] = kRedBlue;
    image->pixels(2)[5] = kRed;
}

uint32_t pixel(const CComImage& object, int x, int y) {
    return object.GetImage(kShownImage)->pixels(y)[x];
}

/// The main window's document with one selected picture, so that a shown bar's controls
/// are enabled.
class ActivePicture {
  public:
    ActivePicture() {
        EXPECT_TRUE(doc.OnNewDocument());
        doc.SelectObject(doc.NewImageObject(10, 10, 0, 0, false));
        SetActiveDocument(&doc);
    }
    // Clears the global pointer before the member document is destroyed.
    ~ActivePicture() { SetActiveDocument(nullptr); }
    ActivePicture(const ActivePicture&) = delete;
    ActivePicture& operator=(const ActivePicture&) = delete;

  private:
    CComposerDoc doc{16};
};

} // namespace

TEST(RedEyesBar, ReadsItsSettingsWithDefaultsForValuesOutOfRangeAndWritesThemBack) {
    SettingsSandbox sandbox;
    // 300 is above the range and gives the default level 128; the tolerance and the colour are
    // taken as stored.
    WriteAppRegistryDword(CComRedEyeBar::kSection, "Effect Level", 300);
    WriteAppRegistryDword(CComRedEyeBar::kSection, "Permissible", 40);
    WriteAppRegistryDword(CComRedEyeBar::kSection, "Color", RGB(10, 20, 30));
    {
        CComRedEyeBar bar;
        EXPECT_EQ(bar.GetLevel(), 128);
        EXPECT_EQ(bar.GetTolerance(), 40);
        EXPECT_EQ(bar.GetToleranceSlider()->value(), 40);
        EXPECT_EQ(bar.GetToleranceEdit()->value(), 40);
        EXPECT_EQ(bar.GetEyeColor(), RGB(10, 20, 30));
        // The readouts are padded with spaces to three characters; index 0 is red, 1 green and 2
        // blue.
        EXPECT_EQ(bar.GetValueText(0), " 10");
        EXPECT_EQ(bar.GetValueText(2), " 30");
        // The edit moves the slider and the value; the slider moves the edit.
        bar.GetLevelEdit()->setValue(7);
        EXPECT_EQ(bar.GetLevelSlider()->value(), 7);
        bar.GetToleranceSlider()->setValue(250);
        EXPECT_EQ(bar.GetToleranceEdit()->value(), 250);
        EXPECT_EQ(bar.GetTolerance(), 250);
    }
    EXPECT_EQ(ReadAppRegistryDword(CComRedEyeBar::kSection, "Effect Level", 0, false), 7u);
    EXPECT_EQ(ReadAppRegistryDword(CComRedEyeBar::kSection, "Permissible", 0, false), 250u);
    EXPECT_EQ(ReadAppRegistryDword(CComRedEyeBar::kSection, "Color", 0, false), RGB(10, 20, 30));
}

// The sampler below replaces reading the screen: global x under 100 is red and everything from 100
// on is blue, so the pointer's place alone decides the colour.
TEST(RedEyesBar, TheEyedropperFollowsThePointerAndItsCancelBringsBackTheColour) {
    SettingsSandbox sandbox;
    ActivePicture picture;
    CComRedEyeBar bar;
    bar.show();
    bar.SetEyeColor(RGB(1, 2, 3), true);
    bar.SetEyedropperSampler([](const QPoint& global) -> std::optional<COLORREF> {
        return global.x() < 100 ? RGB(255, 0, 0) : RGB(0, 0, 255);
    });
    QToolButton* grabber = bar.GetEyedropperButton();
    // QTest takes positions relative to the widget, so the global point is mapped back into the
    // button.
    const auto at = [grabber](int x) { return grabber->mapFromGlobal(QPoint(x, 10)); };
    const auto hover = [grabber](int x) {
        const QPoint global(x, 10);
        QMouseEvent move(QEvent::MouseMove, grabber->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::NoButton, {});
        QApplication::sendEvent(grabber, &move);
    };

    // Hovering shows the colour under the pointer; a pick keeps it.
    QTimer::singleShot(0, [&] {
        hover(50);
        EXPECT_EQ(bar.GetEyeColor(), RGB(255, 0, 0));
        // The pointer last hovered over red, but the click is at x 150: the pick takes the colour
        // at the click, blue.
        QTest::mousePress(grabber, Qt::LeftButton, Qt::NoModifier, at(150));
        QTest::mouseRelease(grabber, Qt::LeftButton, Qt::NoModifier, at(150));
    });
    // This call returns only after a pick or a cancel and handles events meanwhile, which is when
    // the lambda above runs. The timer has to be set before the call, or nothing would end it.
    bar.OnEyedropper();
    EXPECT_EQ(bar.GetEyeColor(), RGB(0, 0, 255));
    EXPECT_EQ(bar.GetValueText(2), "255");

    QTimer::singleShot(0, [&] {
        hover(50);
        EXPECT_EQ(bar.GetEyeColor(), RGB(255, 0, 0));
        // Escape drops the hovered red and restores the colour from before this eyedropper run,
        // the blue picked above, not the (1, 2, 3) set at the start.
        QTest::keyClick(grabber, Qt::Key_Escape);
    });
    bar.OnEyedropper();
    EXPECT_EQ(bar.GetEyeColor(), RGB(0, 0, 255));
    EXPECT_EQ(bar.GetValueText(0), "  0");
}

TEST(RedEyesBar, AColourChosenInTheSwatchShowsInTheReadouts) {
    SettingsSandbox sandbox;
    CComRedEyeBar bar;
    bar.show();
    // Without a selected picture the swatch is off and a click chooses nothing.
    EXPECT_FALSE(bar.GetSwatch()->isEnabled());
    QTest::mouseClick(bar.GetSwatch(), Qt::LeftButton);
    EXPECT_EQ(bar.GetEyeColor(), RGB(0, 0, 0));

    ActivePicture picture;
    // The picture became active after the bar was shown, so the controls are refreshed by hand
    // before the swatch is clicked.
    bar.OnUpdateControls();
    CComColorButton::SetChooser(
        [](COLORREF, QWidget*) -> std::optional<COLORREF> { return RGB(7, 8, 9); });
    QTest::mouseClick(bar.GetSwatch(), Qt::LeftButton);
    // The chooser is shared by all colour buttons, so it is reset for the tests that follow.
    CComColorButton::SetChooser(nullptr);
    EXPECT_EQ(bar.GetEyeColor(), RGB(7, 8, 9));
    EXPECT_EQ(bar.GetValueText(1), "  8");
}

TEST(RedEyesBar, CloseHidesTheBarAndHelpOpensItsContext) {
    SettingsSandbox sandbox;
    CComRedEyeBar bar;
    bar.show();
    // No picture is selected here: the help and close buttons work without one.
    QTest::mouseClick(bar.GetHelpButton(), Qt::LeftButton);
    EXPECT_EQ(platform::HelpService::instance().last_request().data, 0x20088u);
    QTest::mouseClick(bar.GetCloseButton(), Qt::LeftButton);
    EXPECT_TRUE(bar.isHidden());
}

// One setting of the bar and the outcome expected for the pattern of paint_eye. Level 0 paints the
// eye colour at full strength, and level 255 leaves the picture as it was.
struct RepairCase {
    const char* name;
    int level;
    int tolerance;
    /// Whether the seed's equal neighbours, the redder pixel and the pixels whose red equals
    /// green or blue take the eye colour.
    bool equal_repainted;
    bool redder_repainted;
};

class RedEyesRepair : public testing::TestWithParam<RepairCase> {};

TEST_P(RedEyesRepair, RepaintsOnlyConnectedRedDominantPixelsWithinTheTolerance) {
    SettingsSandbox sandbox;
    const RepairCase& c = GetParam();
    CComRedEyeBar bar;
    bar.SetLevel(c.level);
    bar.SetTolerance(c.tolerance);
    bar.SetEyeColor(RGB(0, 0, 255), true);
    CComImage object;
    paint_eye(object);
    bar.ApplyAtPoint(&object, 0, 0);

    constexpr uint32_t kEye = 0xFF0000FF;
    // The last argument is the colour painted before the repair, expected again wherever the pixel
    // must stay.
    const auto expect = [&](int x, int y, bool repainted, uint32_t before) {
        EXPECT_EQ(pixel(object, x, y), repainted ? kEye : before)
            << c.name << " at " << x << "," << y;
    };
    expect(0, 0, c.equal_repainted, kRed);
    expect(1, 0, c.equal_repainted, kRed);
    expect(1, 1, c.equal_repainted, kRed);
    // Reached through (1, 0). Its red is 210 - 200 = 10 above the seed's, so tolerance 0 leaves it
    // out and tolerance 10 still includes it.
    expect(2, 0, c.redder_repainted, kRedder);
    expect(0, 1, false, kRedGreen);
    expect(0, 2, false, kRedBlue);
    // Has exactly the seed's colour, so it would be repainted if the repair did not require a
    // connection.
    expect(5, 2, false, kRed);
    expect(3, 1, false, kGrey);
}

// The cases are named by index because gtest does not allow spaces in test names; the readable
// name appears in the failure message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedEyesRepair,
    testing::Values(RepairCase{"exact match only", 0, 0, true, false},
                    RepairCase{"within the tolerance", 0, 10, true, true},
                    RepairCase{"level 255 changes nothing", 255, 255, false, false}),
    [](const testing::TestParamInfo<RepairCase>& info) { return std::to_string(info.index); });

TEST(RedEyesBar, TheLevelBlendsTheEyeColourOverTheRed) {
    SettingsSandbox sandbox;
    CComRedEyeBar bar;
    bar.SetLevel(128);
    bar.SetTolerance(0);
    bar.SetEyeColor(RGB(0, 0, 0), true);
    CComImage object;
    paint_eye(object);
    // The point passed below counts from the picture's own corner, so moving the object does not
    // change which pixel is hit.
    object.MoveTo(30, 40);
    bar.ApplyAtPoint(&object, 1, 0);
    // Opacity 127 of black over red 200 leaves about half the red; the picture stays put.
    const uint32_t repaired = pixel(object, 1, 0);
    // 200 * 128 / 255 is 100 in whole numbers; a difference of 1 is allowed for rounding.
    EXPECT_NEAR(int(repaired >> 16 & 0xFF), 200 * 128 / 255, 1);
    EXPECT_EQ(repaired >> 24, 0xFFu);
    EXPECT_EQ(object.GetPosition().x, 30);
    EXPECT_EQ(object.GetPosition().y, 40);
}

TEST(RedEyesBar, APointOutsideThePictureOrNoPictureChangesNothing) {
    SettingsSandbox sandbox;
    CComRedEyeBar bar;
    // These settings would repaint the red pixels at full strength, so a point wrongly moved into
    // the picture would show. The picture is 6 wide, which makes x 6 the first column outside.
    bar.SetLevel(0);
    bar.SetTolerance(255);
    CComImage object;
    paint_eye(object);
    bar.ApplyAtPoint(&object, 6, 0);
    bar.ApplyAtPoint(&object, -1, 0);
    bar.ApplyAtPoint(nullptr, 0, 0);
    EXPECT_EQ(pixel(object, 0, 0), kRed);
    EXPECT_EQ(pixel(object, 1, 1), kRed);
}
