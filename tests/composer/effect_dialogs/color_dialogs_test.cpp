/*
 * Drives the colour effect dialogs through their fields, sliders and buttons, then checks the
 * parameters they hold, the pixels of the picture and the undo record. The fixture collects the
 * field messages in a list and lets a test choose the palette colours. Dialogs read the palette
 * while they are built, so a test sets it before constructing one. Dialog colours carry red in the
 * low byte, while picture pixels carry it in bits 16 to 23. Results are compared with the pixels
 * the base fixture saved before the dialog opened.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <set>

#include "composer/effect_dialogs/color_dialogs.h"
#include "composer/effect_dialogs/com_ef_half_nd_dlg.h"
#include "composer/effect_dialogs/com_ef_remove_stain_dlg.h"
#include "composer/effect_dialogs/com_ef_tone_dlgs.h"
#include "composer/effect_dialogs/com_half_nd_picker.h"
#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/value_field_cases.h"
#include "composer/effects/effect_factory.h"
#include "composer/widgets/com_color_button.h"

namespace {

// The message sink and the palette source are set through static calls and outlive a test. The
// sink writes into this object, so TearDown empties both before the fixture is destroyed.
class ColorDialogs : public EffectDialogTest {
  protected:
    void SetUp() override {
        EffectDialogTest::SetUp();
        EffectValueField::SetMessageSink(
            [this](QWidget*, const QString& text) { told.push_back(text.toStdString()); });
    }
    void TearDown() override {
        EffectValueField::SetMessageSink({});
        SetPaletteColorSource({});
        EffectDialogTest::TearDown();
    }
    void use_palette(uint32_t foreground, uint32_t background) {
        // Both values are captured by copy, because the source is called after this function has
        // returned.
        SetPaletteColorSource([=](uint32_t& fg, uint32_t& bg) {
            fg = foreground;
            bg = background;
        });
    }
    std::vector<std::string> told;
};

TEST_F(ColorDialogs, EveryTemplateHasItsDialog) {
    RegisterColorDialogs();
    for (int32_t dialog_template : {325, 327, 331, 333, 334, 335, 336, 337, 338})
        EXPECT_TRUE(HasRegisteredEffectDialog(dialog_template)) << dialog_template;
}

TEST_F(ColorDialogs, EachValueStartsAtItsDefaultAndKeepsToItsRange) {
    // Each case ties a value field to the effect member it must fill. Half ND appears three times
    // because its dialog has three such fields, and only there does the last argument leave 0.
    const ValueFieldCase cases[] = {
        FieldCase<CComEfBiLevelDlg>("Bilevel", &CComEfBiLevelDlg::GetField,
                                    &kroEffectBiLevel::threshold, 0),
        FieldCase<CComEfColorQuantizeDlg>("Posterize", &CComEfColorQuantizeDlg::GetField,
                                          &kroEffectColorQuantize::colours, 0),
        FieldCase<CComEfMorningDlg>("Dusk/Dawn", &CComEfMorningDlg::GetField,
                                    &kroEffectMorning::level, 0),
        FieldCase<CComEfFineDlg>("Sun", &CComEfFineDlg::GetField, &kroEffectFine::level, 0),
        FieldCase<CComEfCloudDlg>("Shade", &CComEfCloudDlg::GetField, &kroEffectCloud::level, 0),
        FieldCase<CComEfFluorDlg>("Fluorescent", &CComEfFluorDlg::GetField, &kroEffectFluor::level,
                                  0),
        FieldCase<CComEfIncandDlg>("Incandescent", &CComEfIncandDlg::GetField,
                                   &kroEffectIncand::level, 0),
        FieldCase<CComEfHalfNdDlg>("Half ND left", &CComEfHalfNdDlg::GetLeftField,
                                   &kroEffectHalfNd::left, 0),
        FieldCase<CComEfHalfNdDlg>("Half ND right", &CComEfHalfNdDlg::GetRightField,
                                   &kroEffectHalfNd::right, 1),
        FieldCase<CComEfHalfNdDlg>("Half ND transparency", &CComEfHalfNdDlg::GetTransparencyField,
                                   &kroEffectHalfNd::transparency, 2),
        FieldCase<CComEfRemoveStainDlg>("Remove Stain", &CComEfRemoveStainDlg::GetRangeField,
                                        &kroEffectRemoveStain::range, 0),
    };
    for (const ValueFieldCase& c : cases)
        CheckValueField(c, told, view.actions);
}

TEST_F(ColorDialogs, BilevelRunsAndPreviewsInThePaletteColoursAtOpeningAndResetKeepsThem) {
    use_palette(0x0000FF, 0x00FF00); // red on green
    CComEfBiLevelDlg dialog;
    use_palette(0, 0xFFFFFF); // a later change does not reach the open dialog
    EXPECT_EQ(dialog.GetCurrent().colour1, 0x0000FFu);
    EXPECT_EQ(dialog.GetCurrent().colour2, 0x00FF00u);
    // The dark picture takes the first colour (red) in the preview, never the black of
    // the class's own default.
    ASSERT_TRUE(dialog.GetPreview()->GetImage());
    // Alpha is masked off, so a fully transparent pixel of value 0 would also count as black and
    // fail the last check below.
    std::set<uint32_t> colours;
    for (uint32_t pixel : PixelsOf(dialog.GetPreview()->GetImage()))
        colours.insert(pixel & 0xFFFFFF);
    // Red is 0x0000FF in the palette's byte order but 0xFF0000 in a pixel.
    EXPECT_TRUE(colours.count(0xFF0000));
    EXPECT_FALSE(colours.count(0x000000));

    dialog.GetPreviewButton()->click();
    EXPECT_EQ(view.actions, 1);
    // A separate copy is needed, because Reset and the second run change what shown() returns.
    dDirectImagePtr first(dCreateDirectImage(shown()));
    dialog.GetResetButton()->click();
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(dialog.GetCurrent().colour1, 0x0000FFu);
    // Reset forgets the run, so the same parameters run again, with the same colours.
    dialog.GetPreviewButton()->click();
    // The count goes from 1 to 2 across Reset and the second Preview, so Reset itself adds no
    // action.
    EXPECT_EQ(view.actions, 2);
    EXPECT_EQ(PixelsOf(shown()), PixelsOf(first.get()));
    dialog.reject();
}

TEST_F(ColorDialogs, TwoPreviewsAndOkAreOneUndoStepThatUndoesToTheOriginal) {
    CComEfColorQuantizeDlg dialog;
    dialog.GetPreviewButton()->click();
    dialog.GetField()->GetSlider()->setValue(8);
    dialog.GetPreviewButton()->click();
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The two previews account for both actions: OK keeps the result already on the picture and
    // does not run the effect a third time.
    EXPECT_EQ(view.actions, 2);
    EXPECT_EQ(steps(), 1);
    EXPECT_NE(PixelsOf(shown()), original);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(shown()), original);
}

TEST_F(ColorDialogs, CancelAfterAPreviewPutsThePictureBackWithNoUndoStep) {
    CComEfMorningDlg dialog;
    dialog.GetField()->GetSlider()->setValue(-100);
    EXPECT_EQ(dialog.GetField()->GetField()->value(), -100);
    dialog.GetPreviewButton()->click();
    EXPECT_NE(PixelsOf(shown()), original);
    dialog.reject();
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(steps(), 0);
    // Besides finished steps, no half-recorded change may stay behind after the cancel.
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
}

TEST_F(ColorDialogs, HalfNdTakesTheForegroundAndKeepsTheBandPickerAndTheFieldsTogether) {
    use_palette(0x123456, 0xFFFFFF);
    CComEfHalfNdDlg dialog;
    EXPECT_EQ(dialog.GetCurrent().colour, 0x123456u);
    float left = 0, right = 0;
    dialog.GetPicker()->GetBandPositions(left, right);
    EXPECT_NEAR(left, 0.5f, 0.05f);
    EXPECT_NEAR(right, 0.5f, 0.05f);

    // The picker's report is truncated to whole percent.
    dialog.SetBands(0.257f, 0.999f);
    // Rounding would give 26 and 100 here; truncation gives 25 and 99.
    EXPECT_EQ(dialog.GetCurrent().left, 25);
    EXPECT_EQ(dialog.GetCurrent().right, 99);
    EXPECT_EQ(dialog.GetLeftField()->GetField()->value(), 25);
    EXPECT_EQ(dialog.GetRightField()->GetField()->value(), 99);

    // Now the other direction: typed values move the picker. Left at 100 and right at 0 also show
    // that the two bands may cross without either being pushed back.
    dialog.GetLeftField()->GetField()->setValue(100);
    dialog.GetRightField()->GetField()->setValue(0);
    dialog.GetPicker()->GetBandPositions(left, right);
    EXPECT_FLOAT_EQ(left, 1.0f);
    EXPECT_FLOAT_EQ(right, 0.0f);

    dialog.GetTransparencyField()->GetField()->setValue(200);
    EXPECT_EQ(dialog.GetCurrent().transparency, 200);
    EXPECT_EQ(dialog.GetTransparencyField()->GetSlider()->value(), 200);
    dialog.reject();
}

TEST_F(ColorDialogs, RemoveStainShowsTheReferenceAndOnlyAFinalPickChangesIt) {
    CComEfRemoveStainDlg dialog;
    // The reference 0xC3B9DC is split from the low byte up: 0xDC is 220, 0xB9 is 185 and 0xC3 is
    // 195.
    EXPECT_EQ(dialog.GetColorText(0), QString("220"));
    EXPECT_EQ(dialog.GetColorText(1), QString("185"));
    EXPECT_EQ(dialog.GetColorText(2), QString("195"));
    EXPECT_EQ(dialog.GetSwatch()->GetColor(), 0xC3B9DCu);
    EXPECT_FALSE(dialog.GetPreviewImage()); // no preview: nothing to make small

    // Hovering shows the colour under the pointer; Esc brings the reference back.
    dialog.show();
    QString hovered[3];
    // OnPickColor returns when the pick has ended, so the hover message and the Esc key must be
    // queued before the call; the timer fires during its wait. The texts are saved inside the
    // callback because Esc overwrites them.
    QTimer::singleShot(0, &dialog, [&] {
        platform::SendMessage(&dialog, WM_COM_EYEDROPPER, 0x030201, 0);
        for (int i = 0; i < 3; ++i)
            hovered[i] = dialog.GetColorText(i);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog.GetSwatch(), &escape);
    });
    dialog.OnPickColor();
    // The low byte of 0x030201 comes first, and each number is padded on the left to three
    // characters.
    EXPECT_EQ(hovered[0], QString("  1"));
    EXPECT_EQ(hovered[1], QString("  2"));
    EXPECT_EQ(hovered[2], QString("  3"));
    EXPECT_EQ(dialog.GetSwatch()->GetColor(), 0xC3B9DCu);
    EXPECT_EQ(dialog.GetColorText(0), QString("220"));
    EXPECT_EQ(dialog.GetCurrent().reference, 0xC3B9DCu);

    // A held button follows the pointer without choosing; the release chooses.
    dialog.OnColorPicked(0x405060, kEyedropperForeground);
    EXPECT_EQ(dialog.GetCurrent().reference, 0xC3B9DCu);
    // The same colour is sent again with the final flag added, so the flag alone makes the
    // difference.
    dialog.OnColorPicked(0x405060, kEyedropperForeground | kEyedropperFinal);
    EXPECT_EQ(dialog.GetCurrent().reference, 0x405060u);
    EXPECT_EQ(dialog.GetSwatch()->GetColor(), 0x405060u);
    dialog.reject();
}

TEST_F(ColorDialogs, WithoutAPictureThePreviewIsEmptyAndARunIsRefused) {
    // The selection is dropped before the dialog is built, since the backup and the preview image
    // are checked straight after construction.
    doc.SelectObject(nullptr);
    CComEfBiLevelDlg dialog;
    EXPECT_FALSE(dialog.GetBackup());
    EXPECT_FALSE(dialog.GetPreview()->GetImage());
    dialog.GetOkButton()->click();
    // The refusal arrives through the host's message box, not through the field messages in told.
    // The dialog is not accepted and OK stays enabled, so it can be pressed again.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.reject();
}

} // namespace
