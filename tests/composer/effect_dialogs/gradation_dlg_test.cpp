/*
 * Drives the gradient dialog through its controls and checks the choice it holds, the preview it
 * draws and the texture it hands out. Edits to numbers pass through a pause timer before they
 * reach the choice, and the tests call OnTimer themselves instead of waiting. Closing the dialog
 * stores the choice in the settings and the next dialog starts from it, which is why some tests
 * open two in a row. The constructor's argument selects the form: 0 is the tool without OK, 1 the
 * chooser with OK and Cancel.
 */
#include "composer/effect_dialogs/com_gradation_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_tex_grad.h"
#include "composer/effect_dialogs/com_angle_dial.h"
#include "composer/effect_dialogs/com_color_swap_toggle.h"
#include "composer/effect_dialogs/com_tip_color_button.h"
#include "composer/res/com_messages.h"
#include "core/model/image.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

// Joins the rows into one list so that two images can be compared with one check. A null image
// gives an empty list.
std::vector<uint32_t> pixels_of(const dDirectImage* image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; image && y < image->height(); ++y)
        out.insert(out.end(), image->pixels(y), image->pixels(y) + image->width());
    return out;
}

class GradationDialog : public testing::Test {
  protected:
    // Collects the dialog's messages in `told`. The sink keeps a pointer to the fixture, so the
    // dialog must not outlive the test.
    void quiet(CComGradationDlg& dialog) {
        dialog.SetMessageSink([this](const QString& text) { told.push_back(text); });
    }
    // Lasts for the whole test, so what one dialog stores on closing is there for the next one to
    // read.
    SettingsSandbox settings;
    std::vector<QString> told;
};

TEST_F(GradationDialog, OpensWithTheDefaultsAndFallsBackFromStoredValuesOutOfRange) {
    {
        CComGradationDlg dialog(1);
        const GradationChoice& choice = dialog.GetChoice();
        EXPECT_EQ(choice.type, 1);
        EXPECT_EQ(choice.colour1, 0x0000FFu);
        EXPECT_EQ(choice.colour2, 0x00FFFFu);
        EXPECT_EQ(choice.angle, 0);
        EXPECT_EQ(choice.number, 3);
        EXPECT_FALSE(choice.reversed);
        EXPECT_TRUE(dialog.IsInitialised());
        EXPECT_TRUE(dialog.GetShapeButton(1)->isChecked());
        EXPECT_EQ(dialog.GetColorButton(1)->GetColor(), 0x0000FFu);
        // Component 0 is the lowest byte of the colour, 1 the middle and 2 the highest. 0x0000FF
        // therefore shows 255 in component 0, and 0x00FFFF shows 255 in component 1 and 0 in
        // component 2.
        EXPECT_EQ(dialog.GetComponentField(1, 0)->value(), 255);
        EXPECT_EQ(dialog.GetComponentSlider(2, 1)->value(), 255);
        EXPECT_EQ(dialog.GetComponentField(2, 2)->value(), 0);
        // Circles use no value: the angle and number controls are hidden.
        EXPECT_TRUE(dialog.GetValueField()->isHidden());
        EXPECT_TRUE(dialog.GetAngleDial()->isHidden());
        EXPECT_TRUE(dialog.GetNumberSlider()->isHidden());
        // The preview shows the circle's texture over the preview's size, opaque.
        const dDirectImage* preview = dialog.GetPreviewImage();
        ASSERT_TRUE(preview);
        CComTexGradCircle circle;
        circle.SetColor1(0x0000FF);
        circle.SetColor2(0x00FFFF);
        circle.SetSize(preview->width(), preview->height());
        // A corner, a point ten rows down the middle column and the centre lie at different
        // distances from the middle of the circle.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{preview->width() / 2, 10},
                                   std::pair{preview->width() / 2, preview->height() / 2}}) {
            uint32_t expected = 0;
            circle.GetPixel(expected, x, y);
            // The OR sets the top byte, because the preview must be opaque while the texture is
            // asked only for the colour.
            EXPECT_EQ(preview->pixels(y)[x], expected | 0xFF000000u) << x << "," << y;
        }
        dialog.reject();
    }
    // Missing values are not written on reading, only when the dialog closes.
    EXPECT_EQ(ReadAppRegistryDword(kGradationSection, "Num", 77, false), 3u);

    struct Case {
        const char* name;
        uint32_t stored;
    };
    for (const Case c : {Case{"Type", 9}, Case{"Num", 0}, Case{"Angle", 400}, Case{"Type", 0},
                         Case{"Num", 11}, Case{"Angle", uint32_t(-1)}})
        WriteAppRegistryDword(kGradationSection, c.name, c.stored);
    WriteAppRegistryDword(kGradationSection, "Reverse", 5);
    const GradationChoice choice = ReadGradationSettings();
    // A value out of range is replaced by the default, not moved to the nearest limit: a stored
    // number of 11 gives 3, not 10.
    EXPECT_EQ(choice.type, 1);
    EXPECT_EQ(choice.number, 3);
    EXPECT_EQ(choice.angle, 0);
    // Reverse needs no exact 1; the stored 5 counts as on.
    EXPECT_TRUE(choice.reversed);
}

TEST_F(GradationDialog, CancelStoresTheChoicesForTheNextOpening) {
    {
        CComGradationDlg dialog(0);
        dialog.GetShapeButton(5)->click();
        dialog.GetValueField()->setValue(7);
        // A typed number waits for its timer. Ending the pause by hand puts the 7 into the choice
        // before the dialog closes.
        dialog.OnTimer(CComGradationDlg::kNumberTimer);
        dialog.GetSwapToggle()->Toggle();
        dialog.reject();
    }
    // Opened in the other form on purpose: both share the same settings, and the stored shape 5
    // replaces the circle a first opening shows.
    CComGradationDlg again(1);
    EXPECT_EQ(again.GetChoice().type, 5);
    EXPECT_EQ(again.GetChoice().number, 7);
    EXPECT_TRUE(again.GetChoice().reversed);
    EXPECT_EQ(again.GetNumberSlider()->value(), 7);
    EXPECT_EQ(again.GetSwapToggle()->GetState(), 1);
    EXPECT_EQ(again.GetColorButton(1)->toolTip(), QString("Color 2"));
}

TEST_F(GradationDialog, SlidersAndFieldsApplyAfterThePauseOrOnRelease) {
    CComGradationDlg dialog(1);
    quiet(dialog);
    // Component 1 of colour 1, the middle byte of 0x0000FF, which starts at 0.
    QSlider* green = dialog.GetComponentSlider(1, 1);
    const std::vector<uint32_t> before = pixels_of(dialog.GetPreviewImage());

    // A drag only shows the number and waits.
    green->setSliderDown(true);
    green->setValue(128);
    EXPECT_EQ(dialog.GetComponentField(1, 1)->value(), 128);
    EXPECT_TRUE(dialog.IsTimerRunning(CComGradationDlg::kComponentTimer));
    EXPECT_EQ(dialog.GetChoice().colour1, 0x0000FFu);
    EXPECT_EQ(pixels_of(dialog.GetPreviewImage()), before);
    // Letting go applies at once.
    green->setSliderDown(false);
    // The release has to stop the timer as well, or the same change would be applied a second time
    // when the pause ended.
    EXPECT_FALSE(dialog.IsTimerRunning(CComGradationDlg::kComponentTimer));
    // 128 is 0x80 and goes into the middle byte, so 0x0000FF becomes 0x0080FF.
    EXPECT_EQ(dialog.GetChoice().colour1, 0x0080FFu);
    EXPECT_EQ(dialog.GetColorButton(1)->GetColor(), 0x0080FFu);
    EXPECT_NE(pixels_of(dialog.GetPreviewImage()), before);

    // A key step applies at once.
    dialog.GetComponentSlider(2, 2)->triggerAction(QSlider::SliderSingleStepAdd);
    // One step on the highest byte turns 0x00FFFF into 0x01FFFF. No drag is in progress, so there
    // is no pause to wait for.
    EXPECT_EQ(dialog.GetChoice().colour2, 0x01FFFFu);

    // A typed component waits for the pause; a value above 255 is told when it ends.
    dialog.GetComponentField(1, 2)->setValue(300);
    EXPECT_TRUE(dialog.IsTimerRunning(CComGradationDlg::kComponentTimer));
    EXPECT_TRUE(told.empty());
    dialog.OnTimer(CComGradationDlg::kComponentTimer);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QString("Please enter an integer between 0 and 255."));
    // The refused 300 leaves the colour as the last good entry made it.
    EXPECT_EQ(dialog.GetChoice().colour1, 0x0080FFu);
    dialog.GetComponentField(1, 2)->setValue(64);
    dialog.OnTimer(CComGradationDlg::kComponentTimer);
    // 64 is 0x40 in the highest byte; the 0x80 from the earlier drag is kept.
    EXPECT_EQ(dialog.GetChoice().colour1, 0x4080FFu);
    EXPECT_EQ(dialog.GetComponentSlider(1, 2)->value(), 64);
}

TEST_F(GradationDialog, TheAngleFieldWrapsAndFollowsTheDial) {
    CComGradationDlg dialog(1);
    dialog.GetShapeButton(4)->click();
    ASSERT_EQ(dialog.GetChoice().type, 4);
    EXPECT_EQ(dialog.GetValueLabel()->text(), QString("&Angle:"));
    EXPECT_FALSE(dialog.GetAngleDial()->isHidden());
    EXPECT_TRUE(dialog.GetNumberSlider()->isHidden());
    CComGradationValueBox* value = dialog.GetValueField();
    // One step below 0 gives 359 and one step above 359 gives 0, so the arrows can go round the
    // circle without stopping.
    value->stepBy(-1);
    EXPECT_EQ(value->value(), 359);
    value->stepBy(1);
    EXPECT_EQ(value->value(), 0);
    value->setValue(359);
    value->stepBy(1);
    EXPECT_EQ(value->value(), 0);

    // Stands for a turn of the dial. The field shows 90 at once, while the choice follows only
    // when the angle timer ends.
    dialog.OnDialAngle(90);
    EXPECT_EQ(value->value(), 90);
    EXPECT_TRUE(dialog.IsTimerRunning(CComGradationDlg::kAngleTimer));
    dialog.OnTimer(CComGradationDlg::kAngleTimer);
    EXPECT_EQ(dialog.GetChoice().angle, 90);
    EXPECT_EQ(dialog.GetAngleDial()->GetAngle(), 90);
    // The same angle again changes nothing.
    dialog.OnDialAngle(90);
    EXPECT_FALSE(dialog.IsTimerRunning(CComGradationDlg::kAngleTimer));
    // A press on the dialog beside the dial turns it toward the press.
    CComAngleDial* dial = dialog.GetAngleDial();
    // A point 200 pixels left of the dial's centre, in the dialog's coordinates. Left of the
    // centre is 180 degrees.
    const QPoint west = dial->mapTo(&dialog, dial->GetCentre() - QPoint(200, 0));
    QMouseEvent press(QEvent::MouseButtonPress, west, dialog.mapToGlobal(west), Qt::LeftButton,
                      Qt::LeftButton, {});
    // Sent straight to the dialog, so Qt does not look for a child widget under the point first.
    QApplication::sendEvent(&dialog, &press);
    EXPECT_EQ(dial->GetAngle(), 180);
    EXPECT_EQ(value->value(), 180);
    EXPECT_TRUE(dialog.IsTimerRunning(CComGradationDlg::kAngleTimer));

    // Waves count 1..10 without wrapping.
    dialog.GetShapeButton(5)->click();
    EXPECT_EQ(dialog.GetValueLabel()->text(), QString("Nu&mber:"));
    // Angle and number share this one field. Changing the shape loads the number, 3, in place of
    // the 180 that was just shown.
    EXPECT_EQ(value->value(), 3);
    value->setValue(10);
    value->stepBy(1);
    EXPECT_EQ(value->value(), 10);
    EXPECT_EQ(dialog.GetNumberSlider()->value(), 10);
}

TEST_F(GradationDialog, TheSpectrumHidesTheToggleAndTheColourItDoesNotUse) {
    CComGradationDlg dialog(1);
    dialog.GetShapeButton(6)->click();
    EXPECT_TRUE(dialog.GetSwapToggle()->isHidden());
    EXPECT_TRUE(dialog.IsColorGroupVisible(1));
    EXPECT_FALSE(dialog.IsColorGroupVisible(2));
    dialog.GetShapeButton(4)->click();
    EXPECT_FALSE(dialog.GetSwapToggle()->isHidden());
    EXPECT_TRUE(dialog.IsColorGroupVisible(2));

    std::unique_ptr<CComTexture> spectrum;
    dialog.GetShapeButton(6)->click();
    // The caller owns the texture; it is a separate object made from the current choice.
    spectrum = dialog.CreateTexture();
    ASSERT_TRUE(spectrum);
    EXPECT_TRUE(spectrum->IsKindOf(&CComTexSpectrumLinear::runtimeClass));
    // The choice still holds its second colour, but the spectrum does not use it and is handed
    // none.
    EXPECT_EQ(spectrum->GetColor2(), 0u);
}

TEST_F(GradationDialog, SwappingChangesThePreviewAndTooltipsNotTheButtons) {
    CComGradationDlg dialog(1);
    const std::vector<uint32_t> before = pixels_of(dialog.GetPreviewImage());
    EXPECT_EQ(dialog.GetColorButton(1)->toolTip(), QString("Color 1"));
    dialog.GetSwapToggle()->Toggle();
    EXPECT_TRUE(dialog.GetChoice().reversed);
    EXPECT_NE(pixels_of(dialog.GetPreviewImage()), before);
    // The swatches stay where they are; the swap changes only which end of the gradient each one
    // stands for, and the tooltips name that end.
    EXPECT_EQ(dialog.GetColorButton(1)->GetColor(), 0x0000FFu);
    EXPECT_EQ(dialog.GetColorButton(1)->toolTip(), QString("Color 2"));
    EXPECT_EQ(dialog.GetColorButton(2)->toolTip(), QString("Color 1"));
    // The texture handed out is the gradient as shown.
    std::unique_ptr<CComTexture> texture = dialog.CreateTexture();
    // With the swap on, the second swatch's 0x00FFFF comes first in the texture and the first
    // swatch's 0x0000FF second.
    EXPECT_EQ(texture->GetColor1(), 0x00FFFFu);
    EXPECT_EQ(texture->GetColor2(), 0x0000FFu);

    // A colour picked on a swatch shows in its fields at once.
    dialog.GetColorButton(2)->SetColor(0x102030);
    // The message is what tells the dialog about a new swatch colour, so it is sent by hand after
    // SetColor.
    platform::SendMessage(&dialog, WM_COM_COLORCHANGED);
    EXPECT_EQ(dialog.GetChoice().colour2, 0x102030u);
    // 0x30 is the lowest byte of 0x102030 and so belongs in component 0.
    EXPECT_EQ(dialog.GetComponentField(2, 0)->value(), 0x30);
}

TEST_F(GradationDialog, TheToolShowsSaveLoadCloseHelpWithoutOk) {
    CComGradationDlg tool(0);
    // The dialog must be shown first: Qt reports the children of a hidden window as not visible,
    // and the positions compared below come from its layout.
    tool.show();
    EXPECT_FALSE(tool.GetOkButton()->isVisible());
    EXPECT_EQ(tool.GetCancelButton()->text(), QString("Cl&ose"));
    // Listed in the expected order from left to right; the loop compares each button with the one
    // before it.
    const QPushButton* order[] = {tool.GetSaveButton(), tool.GetLoadButton(),
                                  tool.GetCancelButton(), tool.GetHelpButton()};
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(order[i - 1]->x(), order[i]->x()) << i;

    CComGradationDlg chooser(1);
    chooser.show();
    EXPECT_TRUE(chooser.GetOkButton()->isVisible());
    EXPECT_LT(chooser.GetOkButton()->x(), chooser.GetCancelButton()->x());
    EXPECT_EQ(chooser.GetCancelButton()->text(), QString("Cancel"));
}

} // namespace
