/*
 * Checks the distortion effect dialogs, first through a table and then through their pickers. A
 * table row opens one dialog, names the numbers to read from its effect record, and passes both to
 * the shared number check. The picker tests send mouse events straight to a picker or its dialog
 * and compare the picker, the current record, the readouts and the preview, which must agree after
 * a drag. One further test runs an effect on the picture, and the last looks the dialogs up in the
 * registry.
 */
#include "composer/effect_dialogs/com_distortion_dlgs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/number_dialog_cases.h"
#include "composer/effects/effect_table.h"

namespace {

// The opener and the number check are given this same list, so the check can see what the opened
// dialog told.
class DistortionDialogs : public EffectDialogTest {
  protected:
    std::vector<std::string> told;
};

class DistortionDialogTable : public DistortionDialogs,
                              public testing::WithParamInterface<NumberDialogCase> {};

TEST_P(DistortionDialogTable, NumbersStartAtTheDefaultsAndReachTheParameters) {
    OpenDialog open = GetParam().open(told);
    CheckNumberDialog(GetParam(), open, told);
}

// A row holds the case name, the opener with the record fields to read, the effect id, the window
// title and one entry for each number the lambda returns, in the same order. An entry's first
// value is the factor from slider to parameter, so with 0.01 a slider at 80 gives 0.8. The second
// is added to the slider first: Pinch at 70 gives (70 + 50) * 0.01 = 1.2.
INSTANTIATE_TEST_SUITE_P(
    EveryDialog, DistortionDialogTable,
    testing::Values(
        NumberDialogCase{"Vortex",
                         NumbersDialogOpener<CComEfVortexDlg>([](const kroEffectVortex& e) {
                             return V(e.angle);
                         }),
                         7,
                         "Effect: Vortex",
                         {{}}},
        NumberDialogCase{"Wave",
                         NumbersDialogOpener<CComEfWaveDlg>([](const kroEffectWave& e) {
                             return V(e.strength, e.frequency, e.phase);
                         }),
                         8,
                         "Effect: Wave",
                         {{0.01}, {}, {}}},
        NumberDialogCase{"Bubble",
                         NumbersDialogOpener<CComEfBubbleDlg>([](const kroEffectBubble& e) {
                             return V(e.strength);
                         }),
                         9,
                         "Effect: Bubble",
                         {{0.01}}},
        NumberDialogCase{"Raindrop",
                         NumbersDialogOpener<CComEfDropletDlg>([](const kroEffectDroplet& e) {
                             return V(e.strength, e.frequency, e.phase);
                         }),
                         10,
                         "Effect: Raindrop",
                         {{0.01}, {}, {}}},
        NumberDialogCase{"Kaleidoscope",
                         NumbersDialogOpener<CComEfKscopeDlg>([](const kroEffectKscope& e) {
                             return V(e.reflections);
                         }),
                         15,
                         "Effect: Kaleidoscope",
                         {{}}},
        // Slider 0..100 stands for strengths 0.5..1.5 and opens at 70 (1.2).
        NumberDialogCase{"Pinch",
                         NumbersDialogOpener<CComEfPinchDlg>([](const kroEffectPinch& e) {
                             return V(e.strength);
                         }),
                         18,
                         "Effect: Pinch",
                         {{0.01, 50}}},
        NumberDialogCase{"MultiImage",
                         NumbersDialogOpener<CComEfMirageDlg>([](const kroEffectMirage& e) {
                             return V(e.overlaps, e.strength);
                         }),
                         22,
                         "Effect: Multi-Image",
                         {{}, {}}},
        NumberDialogCase{"CenterFocus",
                         NumbersDialogOpener<CComEfCenterFocusDlg>(
                             [](const kroEffectCenterFocus& e) { return V(e.strength); }),
                         24,
                         "Effect: Center Focus",
                         {{}}},
        NumberDialogCase{"Zoom",
                         NumbersDialogOpener<CComEfZoomDlg>([](const kroEffectZoom& e) {
                             return V(e.strength);
                         }),
                         28,
                         "Effect: Zoom",
                         {{}}}),
    CaseName);

// Sends one left-button event at a point in the target's own coordinates. Delivery is synchronous,
// so the caller can check the outcome on the next line. A release reports no held button, because
// Qt's held state describes the moment after the event.
void mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Integer division drops a half pixel when the sides add up to an odd number.
QPoint middle(const RECT& rect) {
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

std::string text(const QLineEdit* readout) {
    return readout->text().toStdString();
}

TEST_F(DistortionDialogs, TheCentrePickerStartsAtTheParametersAndItsDragsReachTheDialog) {
    CComEfVortexDlg dialog;
    CComCenterPicker* picker = dialog.GetPicker();
    ASSERT_GT(picker->GetImageRect().right, picker->GetImageRect().left); // has the picture
    // Starting from 1 makes the zeros below prove that GetCenter wrote both values.
    float x = 1, y = 1;
    picker->GetCenter(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_NEAR(picker->GetRadius(), 1.0f, 0.05f);
    EXPECT_EQ(text(dialog.GetXReadout()), "0");
    EXPECT_EQ(text(dialog.GetRadiusReadout()), "1");
    for (QLineEdit* readout :
         {dialog.GetXReadout(), dialog.GetYReadout(), dialog.GetRadiusReadout()})
        EXPECT_TRUE(readout->isReadOnly());

    // A press beside the centre puts the handle there: a smaller radius.
    const std::vector<uint32_t> before = PixelsOf(dialog.GetPreview()->GetImage());
    const RECT image = picker->GetImageRect();
    const QPoint centre = middle(image);
    // The offset is a quarter of the image width, which is half of the way from the centre to the
    // edge, so the radius becomes about 0.5. The tolerance allows for the handle being placed by
    // whole pixels.
    mouse(picker, QEvent::MouseButtonPress, centre + QPoint((image.right - image.left) / 4, 0));
    // The release is at the centre, yet the radius stays near 0.5: the press set the handle and
    // the release does not move it.
    mouse(picker, QEvent::MouseButtonRelease, centre);
    EXPECT_NEAR(dialog.GetCurrent().radius, 0.5f, 0.05f);
    EXPECT_EQ(dialog.GetCurrent().radius, picker->GetRadius());
    // The readout must show the record's float with six significant digits, so the test formats
    // the same value instead of writing out a rounded number.
    EXPECT_EQ(dialog.GetRadiusReadout()->text(),
              QString::number(double(dialog.GetCurrent().radius), 'g', 6));
    EXPECT_NE(PixelsOf(dialog.GetPreview()->GetImage()), before);

    // A drag that starts on the dialog beside the picker steers the picker: the centre
    // moves up, and y counts upward.
    const QPoint on_dialog = picker->mapTo(&dialog, centre);
    // The event goes to the dialog itself, not to the picker under that point, so the dialog has
    // to pass it on. The point is therefore given in dialog coordinates.
    mouse(&dialog, QEvent::MouseButtonPress, on_dialog);
    mouse(&dialog, QEvent::MouseMove, on_dialog - QPoint(0, 10));
    mouse(&dialog, QEvent::MouseButtonRelease, on_dialog - QPoint(0, 10));
    // Widget coordinates grow downward, so moving 10 pixels up must give a positive centre_y.
    EXPECT_GT(dialog.GetCurrent().centre_y, 0.0f);
    EXPECT_EQ(dialog.GetYReadout()->text(),
              QString::number(double(dialog.GetCurrent().centre_y), 'g', 6));
    EXPECT_EQ(dialog.GetCurrent().angle, 270.0f); // the picker changes only the point
}

TEST_F(DistortionDialogs, PickedPointsRunOnThePictureAsOneStepAndCancelPutsItBack) {
    // The copy is taken before a dialog touches the picture, so the expected result further down
    // is computed from the unchanged pixels.
    dDirectImagePtr source(dCreateDirectImage(shown()));
    {
        // This dialog lives in its own scope and is gone before the second one opens. Its preview
        // changes the picture, and rejecting must restore the pixels without leaving an undo step.
        CComEfBubbleDlg dialog;
        dialog.SetCenter(0.25f, -0.5f, 0.75f);
        dialog.GetNumbers().Slider(0)->setValue(80);
        dialog.GetPreviewButton()->click();
        dialog.reject();
        EXPECT_EQ(PixelsOf(shown()), original);
        EXPECT_EQ(steps(), 0);
    }
    // The count is taken here because the preview of the rejected dialog may already have raised
    // it.
    const int actions = view.actions;
    CComEfBubbleDlg dialog;
    dialog.SetCenter(0.25f, -0.5f, 0.75f);
    dialog.GetNumbers().Slider(0)->setValue(80);
    dialog.GetPreviewButton()->click();
    // Nothing changed since the preview, so accepting adds no second run and the count rises by
    // one in total.
    dialog.accept();
    kroEffectBubble expected;
    expected.centre_x = 0.25f;
    expected.centre_y = -0.5f;
    expected.radius = 0.75f;
    // The slider at 80 with the factor 0.01 gives 0.8; the other fields repeat the values given to
    // SetCenter.
    expected.strength = 0.8f;
    // The effect is applied directly to the saved copy, so the dialog's whole path is compared
    // with a plain run of the same record.
    dDirectImagePtr wanted(expected.apply(source.get()));
    EXPECT_EQ(PixelsOf(shown()), PixelsOf(wanted.get()));
    EXPECT_EQ(view.actions, actions + 1);
    EXPECT_EQ(steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(shown()), original);
}

TEST_F(DistortionDialogs, MultiImagePicksTwoPointsAndOneOfTwoShapes) {
    CComEfMirageDlg dialog;
    CComCenterPicker* picker = dialog.GetPicker();
    float x2 = 0, y2 = 0;
    picker->GetHandle(x2, y2);
    EXPECT_NEAR(x2, 0.5f, 0.05f); // above right of the centre
    EXPECT_NEAR(y2, 0.5f, 0.05f);
    // The first two readouts start at the centre, the last two at the second point.
    const char* start[] = {"0", "0", "0.5", "0.5"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text(dialog.GetReadout(i)), start[i]);

    const RECT image = picker->GetImageRect();
    // The bottom left corner is far from the centre handle, so the press moves the second point
    // and centre_x stays 0. It also lies below the centre, which makes position_y negative.
    const QPoint corner(image.left, image.bottom);
    mouse(picker, QEvent::MouseButtonPress, corner);
    mouse(picker, QEvent::MouseButtonRelease, corner);
    picker->GetHandle(x2, y2);
    // Exact equality is right here, because the dialog must hold the very floats the picker
    // reports.
    EXPECT_EQ(dialog.GetCurrent().position_x, x2);
    EXPECT_EQ(dialog.GetCurrent().position_y, y2);
    EXPECT_LT(dialog.GetCurrent().position_y, 0.0f);
    EXPECT_EQ(dialog.GetCurrent().centre_x, 0.0f);
    EXPECT_EQ(dialog.GetReadout(3)->text(), QString::number(double(y2), 'g', 6));

    EXPECT_TRUE(dialog.GetShapeButton(0)->isChecked());
    EXPECT_FALSE(dialog.GetShapeButton(1)->isChecked());
    // The preview is saved with the first shape chosen, so the comparison after the click shows
    // that a shape button redraws it.
    const std::vector<uint32_t> line = PixelsOf(dialog.GetPreview()->GetImage());
    dialog.GetShapeButton(1)->click();
    EXPECT_EQ(dialog.GetCurrent().shape, 1);
    EXPECT_FALSE(dialog.GetShapeButton(0)->isChecked());
    EXPECT_NE(PixelsOf(dialog.GetPreview()->GetImage()), line);
    // Going back to the first button shows that the choice is exclusive in both directions.
    dialog.GetShapeButton(0)->click();
    EXPECT_EQ(dialog.GetCurrent().shape, 0);
    EXPECT_FALSE(dialog.GetShapeButton(1)->isChecked());
}

TEST_F(DistortionDialogs, ThePointPadShowsThePictureAndReportsItsCorners) {
    CComEfPinchDlg dialog;
    CComXYPad* pad = dialog.GetPicker();
    const RECT image = pad->GetImageRect();
    // An empty rectangle would make the corner presses below meaningless, so the test stops here.
    ASSERT_GT(image.right, image.left);
    EXPECT_EQ(pad->GetPoint(), middle(image));
    // The top right corner stands for about (1, 1), as x grows to the right and y upward from the
    // middle.
    mouse(pad, QEvent::MouseButtonPress, QPoint(image.right, image.top));
    mouse(pad, QEvent::MouseButtonRelease, QPoint(image.right, image.top));
    float x = 0, y = 0;
    pad->GetPosition(x, y);
    EXPECT_NEAR(x, 1.0f, 0.05f);
    EXPECT_NEAR(y, 1.0f, 0.05f);
    EXPECT_EQ(dialog.GetCurrent().centre_x, x);
    EXPECT_EQ(dialog.GetCurrent().centre_y, y);
    EXPECT_EQ(dialog.GetXReadout()->text(), QString::number(double(x), 'g', 6));
    EXPECT_EQ(dialog.GetYReadout()->text(), QString::number(double(y), 'g', 6));
    // Moving the point must leave the strength at its start, slider 70, which is (70 + 50) * 0.01
    // = 1.2.
    EXPECT_FLOAT_EQ(dialog.GetCurrent().strength, 1.2f);
}

TEST_F(DistortionDialogs, WithoutAPictureThePickersStayEmptyAndDragsReportZero) {
    // The selection is cleared before a dialog is built, so they all open with no picture to show.
    doc.SelectObject(nullptr);
    CComEfZoomDlg zoom;
    mouse(zoom.GetPicker(), QEvent::MouseButtonPress, QPoint(30, 30));
    EXPECT_EQ(zoom.GetCurrent().radius, 0.0f);
    EXPECT_FALSE(zoom.GetPreview()->GetImage());
    CComEfMirageDlg mirage;
    mouse(mirage.GetPicker(), QEvent::MouseButtonPress, QPoint(30, 30));
    // With a picture this value starts at 0.5, so the zero comes from the press on the empty
    // picker.
    EXPECT_EQ(mirage.GetCurrent().position_x, 0.0f);
    CComEfWaveDlg wave;
    mouse(wave.GetPicker(), QEvent::MouseButtonPress, QPoint(30, 30));
    EXPECT_EQ(text(wave.GetXReadout()), "0");
}

TEST_F(DistortionDialogs, EachDistortionsTemplateHasItsDialog) {
    // The registry is keyed by template and not by effect id, so the effect table translates
    // between the two. An id listed here must exist in that table, because the returned pointer is
    // used directly.
    RegisterDistortionDialogs();
    for (int32_t id : {7, 8, 9, 10, 15, 18, 22, 24, 28})
        EXPECT_TRUE(HasRegisteredEffectDialog(FindEffectInfo(id)->dialog)) << id;
}

} // namespace
