/*
 * Opens the filter effect dialogs on the fixture's picture and checks what their numbers, filter
 * kinds, previews and closing do. A table runs one shared number check over eight dialogs, and the
 * single tests then follow a change from a control to the dialog's current parameters, to the
 * small preview image, and through Preview or OK to the picture itself. The undo manager and the
 * count of view actions show whether a run really happened and how many steps it left. The last
 * test takes the other way in, through the registry that finds a dialog by its template.
 */
#include "composer/effect_dialogs/com_filter_dlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/number_dialog_cases.h"
#include "composer/effects/effect_table.h"

namespace {

class FilterDialogs : public EffectDialogTest {
  protected:
    // Messages a dialog gives to its sink, in order. Each test gets a new fixture, so the list
    // starts empty.
    std::vector<std::string> told;
};

class FilterDialogTable : public FilterDialogs,
                          public testing::WithParamInterface<NumberDialogCase> {};

TEST_P(FilterDialogTable, NumbersStartAtTheDefaultsAndReachTheParameters) {
    // The dialog is opened with the same list that goes to the check, so the check sees the
    // messages this dialog causes.
    OpenDialog open = GetParam().open(told);
    CheckNumberDialog(GetParam(), open, told);
}

// A row gives the case name, an opener with a function that reads the parameters, the effect id,
// its text and one pair of inner braces per number. Unsharp Mask returns three values and so has
// three pairs, while Blur has one of each.
INSTANTIATE_TEST_SUITE_P(
    EveryDialog, FilterDialogTable,
    testing::Values(
        NumberDialogCase{
            "Flat",
            NumbersDialogOpener<CComEfEquDlg>([](const kroEffectEqu& e) { return V(e.strength); }),
            1,
            "Effect: Flat",
            {{}}},
        NumberDialogCase{"Blur",
                         NumbersDialogOpener<CComEfBlurDlg>([](const kroEffectBlur& e) {
                             return V(e.strength);
                         }),
                         2,
                         "Effect: Blur",
                         {{}}},
        NumberDialogCase{"Sharp",
                         NumbersDialogOpener<CComEfSharpDlg>([](const kroEffectSharp& e) {
                             return V(e.strength);
                         }),
                         3,
                         "Effect: Sharp",
                         {{}}},
        NumberDialogCase{
            "UnsharpMask",
            NumbersDialogOpener<CComEfUnsharpMaskDlg>([](const kroEffectUnsharpMask& e) {
                return V(e.strength, e.radius, e.threshold);
            }),
            4,
            "Effect: Unsharp Mask",
            {{}, {}, {}}},
        NumberDialogCase{"OilPainting",
                         NumbersDialogOpener<CComEfOilPaintDlg>([](const kroEffectOilPaint& e) {
                             return V(e.strength);
                         }),
                         14,
                         "Effect: Oil Painting",
                         {{}}},
        NumberDialogCase{"Scatter",
                         NumbersDialogOpener<CComEfDiffuseDlg>([](const kroEffectDiffuse& e) {
                             return V(e.strength);
                         }),
                         16,
                         "Effect: Scatter",
                         {{}}},
        NumberDialogCase{"Turbulence",
                         NumbersDialogOpener<CComEfTurbulenceDlg>([](const kroEffectTurbulence& e) {
                             return V(e.strength, e.density);
                         }),
                         19,
                         "Effect: Turbulence",
                         {{}, {}}},
        NumberDialogCase{"Mirage",
                         NumbersDialogOpener<CComEfPmirageDlg>([](const kroEffectPmirage& e) {
                             // The order is that of the dialog's fields: the undo test below sets
                             // slider 0 and field 2 and expects strength and phase to change.
                             return V(e.strength, e.frequency, e.phase);
                         }),
                         20,
                         "Effect: Mirage",
                         {{}, {}, {}}}),
    CaseName);

TEST_F(FilterDialogs, BlurOffersSixFilterKindsAndPreviewsTheChosenOne) {
    CComEfBlurDlg dialog;
    QComboBox* kinds = dialog.GetTypeCombo();
    ASSERT_EQ(kinds->count(), 6);
    const char* names[] = {"Box", "Triangle", "Gaussian", "B-spline", "Lancos3", "Mitchell"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kinds->itemText(i).toStdString(), names[i]);
    // Gaussian is the kind a new dialog starts with, so the pixels taken next are the reference
    // for the change to Box.
    EXPECT_EQ(kinds->currentIndex(), 2);
    const std::vector<uint32_t> gaussian = PixelsOf(dialog.GetPreview()->GetImage());
    kinds->setCurrentIndex(0);
    // The row in the list is itself the stored type, so reordering the names would change which
    // filter runs.
    EXPECT_EQ(dialog.GetCurrent().type, 0);
    EXPECT_NE(PixelsOf(dialog.GetPreview()->GetImage()), gaussian);
}

TEST_F(FilterDialogs, ATypedZeroIsRefusedAndLeavesStrengthSliderAndPreview) {
    CComEfBlurDlg dialog;
    dialog.SetMessageSink([this](const QString& text) { told.push_back(text.toStdString()); });
    RangeSpinBox* field = dialog.GetNumbers().Field(0);
    const std::vector<uint32_t> shown_before = PixelsOf(dialog.GetPreview()->GetImage());
    // The field itself takes 0 although the range starts at 1. The refusal comes as a message, and
    // the strength of 10 stays in the parameters and on the slider.
    field->setValue(0);
    EXPECT_EQ(told, std::vector<std::string>{"Please enter an integer between 1 and 100."});
    EXPECT_EQ(dialog.GetCurrent().strength, 10);
    EXPECT_EQ(dialog.GetNumbers().Slider(0)->value(), 10);
    EXPECT_EQ(PixelsOf(dialog.GetPreview()->GetImage()), shown_before);
    // Preview and OK read the field back and refuse it again, running nothing.
    dialog.GetPreviewButton()->click();
    dialog.accept();
    // One message comes from typing the 0, one from Preview and one from OK.
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(view.actions, 0);
    EXPECT_EQ(PixelsOf(shown()), original);
}

TEST_F(FilterDialogs, SliderMovesShowTheNumberAtOnceAndThePreviewWhenLetGo) {
    CComEfBlurDlg dialog;
    QSlider* slider = dialog.GetNumbers().Slider(0);
    const std::vector<uint32_t> before = PixelsOf(dialog.GetPreview()->GetImage());
    // While the slider is held down, Qt treats a value change as part of a drag. The parameter and
    // the field follow it at once, but the preview image has to stay as it was.
    slider->setSliderDown(true);
    slider->setValue(90);
    EXPECT_EQ(dialog.GetCurrent().strength, 90);
    EXPECT_EQ(dialog.GetNumbers().Field(0)->value(), 90);
    EXPECT_EQ(PixelsOf(dialog.GetPreview()->GetImage()), before);
    slider->setSliderDown(false); // the release
    EXPECT_NE(PixelsOf(dialog.GetPreview()->GetImage()), before);
}

TEST_F(FilterDialogs, PreviewsAndOkRunTheDialogsParametersAsOneUndoStep) {
    // A copy from before the first run, since Preview changes the shown picture and the expected
    // result must start from the untouched one.
    dDirectImagePtr source(dCreateDirectImage(shown()));
    CComEfPmirageDlg dialog;
    dialog.GetNumbers().Slider(0)->setValue(60);
    dialog.GetPreviewButton()->click();
    dialog.GetNumbers().Field(2)->setValue(90);
    dialog.GetPreviewButton()->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only strength and phase are set here; the frequency keeps its default in the dialog and in
    // the expected effect alike.
    kroEffectPmirage expected;
    expected.strength = 60;
    expected.phase = 90;
    dDirectImagePtr wanted(expected.apply(source.get()));
    // This matches a single run at 60 and 90. Had the second preview worked on the result of the
    // first, the pixels would come from two runs.
    EXPECT_EQ(PixelsOf(shown()), PixelsOf(wanted.get()));
    // The two clicks on Preview are the two runs; OK finds the last preview up to date and adds
    // none.
    EXPECT_EQ(view.actions, 2);
    EXPECT_EQ(steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(shown()), original);
}

TEST_F(FilterDialogs, CancelAfterAPreviewPutsThePictureBack) {
    CComEfEquDlg dialog;
    dialog.GetNumbers().Slider(0)->setValue(80);
    dialog.GetPreviewButton()->click();
    EXPECT_NE(PixelsOf(shown()), original);
    dialog.reject();
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(steps(), 0);
    // A preview that is cancelled must not leave an open undo step behind for the next edit to
    // fall into.
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
}

TEST_F(FilterDialogs, SizeDependentFiltersPreviewAtTheSmallScaleAndRunAtFullScale) {
    auto check = [this](auto& dialog) {
        const float small = float(dialog.GetPreviewImage()->width()) / float(shown()->width());
        // With equal widths the scale would be 1 in both states, and the checks below could not
        // tell the preview from the full run.
        ASSERT_NE(small, 1.0f);
        EXPECT_FLOAT_EQ(dialog.GetCurrent().scale, small);
        dialog.GetNumbers().Field(0)->setValue(7); // a refresh right before the run
        EXPECT_FLOAT_EQ(dialog.GetCurrent().scale, small);
        dialog.GetPreviewButton()->click();
        // The run on the picture has switched the scale from the preview's ratio to full size.
        EXPECT_FLOAT_EQ(dialog.GetCurrent().scale, 1.0f);
        dialog.reject();
    };
    {
        // Each dialog has its own block, so it is destroyed before the next one opens on the same
        // document.
        CComEfUnsharpMaskDlg dialog;
        check(dialog);
    }
    {
        CComEfOilPaintDlg dialog;
        check(dialog);
    }
    {
        CComEfDiffuseDlg dialog;
        check(dialog);
    }
}

TEST_F(FilterDialogs, EachFiltersTemplateRunsItsDialogModally) {
    RegisterFilterDialogs();
    for (int32_t id : {1, 2, 3, 4, 14, 16, 19, 20})
        EXPECT_TRUE(HasRegisteredEffectDialog(FindEffectInfo(id)->dialog)) << id;
    // Cancel answers 2.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            static_cast<QDialog*>(modal)->reject();
    });
    // This call stays in the modal loop until the dialog closes, so the timer that rejects it has
    // to be queued beforehand. QDialog's own code for a rejection is 0; the 2 is the answer of the
    // registered runner.
    EXPECT_EQ(RunRegisteredEffectDialog(2, FindEffectInfo(2)->dialog, nullptr), 2);
}

} // namespace
