/*
 * Tests the picture correction dialogs from the list of steps up to the undo history. The first
 * test drives AddCorrectStep alone and the last a single preview button; those between share a
 * fixture that selects a painted picture in the active document and open their dialogs on a View.
 * A click on a variation adds a step to the dialog's list, and a preview, or OK without one, has
 * the view apply that list to the document. The tests then compare the shown pixels with the same
 * list applied to a copy taken beforehand, and count undo steps from the end of SetUp.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <string>
#include <vector>

#include "composer/dialogs/com_bright_cont_dlg.h"
#include "composer/dialogs/com_color_tone_dlg.h"
#include "composer/dialogs/com_preview_button.h"
#include "composer/dialogs/correct_steps.h"
#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_recording_view.h"
#include "composer/res/com_messages.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

namespace {

using platform::LPARAM;
using platform::WPARAM;

using Steps = std::vector<std::pair<int32_t, int32_t>>;

// Copies id and level in list order, so a comparison also fails when the right steps stand in the
// wrong order.
Steps as_pairs(const CorrectStepList& list) {
    Steps out;
    for (const CComCorrectStep& step : list)
        out.emplace_back(step.id, step.level);
    return out;
}

TEST(CorrectSteps, OppositeStepsCancelByLevel) {
    // B and D are opposites of each other; L has no opposite in these cases and only stands in the
    // way.
    constexpr int32_t B = 1416, D = 1418, L = 1608;
    struct Case {
        const char* name;
        Steps clicks;
        Steps expected;
    };
    // Clicks are added one at a time, left to right. With B 100, B 100 and then D 140, one B is
    // used up whole and the remaining 40 cuts the other to 60. In the walk case D 100 uses up both
    // B 10 steps and is appended as D 80 behind the two L steps. In the last case 1410 pairs with
    // 1411 (100 - 40 = 60) and 1412 with 1415 (20 - 20, so both go).
    const Case cases[] = {
        {"equal levels cancel", {{B, 100}, {D, 100}}, {}},
        {"a smaller opposite leaves the rest", {{B, 100}, {D, 60}}, {{B, 40}}},
        {"a larger opposite is appended with the rest", {{B, 60}, {D, 100}}, {{D, 40}}},
        {"the rest of a removed step eats into the next",
         {{B, 100}, {B, 100}, {D, 140}},
         {{B, 60}}},
        {"same steps pile up", {{B, 40}, {B, 40}}, {{B, 40}, {B, 40}}},
        {"other steps are passed over",
         {{1420, 20}, {B, 60}, {1422, 40}, {D, 60}},
         {{1420, 20}, {1422, 40}}},
        // However many other steps lie before them, every opposite step is used up.
        {"the walk reaches past other steps after a removal",
         {{L, 20}, {L, 20}, {B, 10}, {B, 10}, {D, 100}},
         {{L, 20}, {L, 20}, {D, 80}}},
        {"colour shifts pair up", {{1410, 100}, {1411, 40}, {1412, 20}, {1415, 20}}, {{1410, 60}}},
    };
    for (const Case& c : cases) {
        CorrectStepList list;
        for (auto [id, level] : c.clicks)
            AddCorrectStep(list, CComCorrectStep{id, level});
        EXPECT_EQ(as_pairs(list), c.expected) << c.name;
    }
}

/// A picture of strong colours with some transparency.
void paint_pattern(dDirectImage* image) {
    for (int32_t y = 0; y < image->height(); ++y)
        for (int32_t x = 0; x < image->width(); ++x) {
            // The first four columns are half transparent, so a correction that mishandles alpha
            // shows up in the pixel comparison.
            const uint32_t a = x < 4 ? 0x80u : 0xFFu;
            // From x = 32 on, x * 8 exceeds 255 and its ninth bit falls into the alpha byte. That
            // does no harm because alpha is already 0xFF there; red just starts again at 0. Green
            // stays positive up to a height of 51 rows, and the fixture uses 30 (200 - 29 * 4 =
            // 84).
            image->pixels(y)[x] = a << 24 | uint32_t(x * 8) << 16 | uint32_t(200 - y * 4) << 8 |
                                  uint32_t((x * y) & 0xFF);
        }
}

// Copies the pixels row by row into one vector that outlives the image. A null image gives an
// empty vector, which differs from the pixels of a real picture, so a failed correction fails the
// comparison and does not crash.
std::vector<uint32_t> pixels(const dDirectImage* image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; image && y < image->height(); ++y)
        out.insert(out.end(), image->pixels(y), image->pixels(y) + image->width());
    return out;
}

bool grey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) return false;
        }
    // The loops do not run for a null image, so without this check a missing picture would pass as
    // grey.
    return !image.isNull();
}

/// The canvas view's side of the correction messages, applied to the document as the view
/// does, with the number of repaints asked for.
struct View : UndoRecordingView {
    int changes = 0;
    // The handler captures this, so the view has to stay at the address it was built at; the
    // fixture holds it as a member.
    explicit View(CComposerDoc& document) : UndoRecordingView(document) {
        on_message(WM_COM_OBJECTCHANGED, [this](WPARAM, LPARAM) {
            ++changes;
            return platform::LRESULT(0);
        });
    }
};

/// A 40 x 30 picture at (20, 10), selected in the active document.
class CorrectionDialog : public testing::Test {
  protected:
    // The document must be active and the picture selected before a test builds its dialog. Both
    // records of the original are taken after SetImage, so they hold what the dialog starts from,
    // and the undo count is read last so that steps added by the set-up are not counted as the
    // dialog's.
    void SetUp() override {
        ASSERT_TRUE(doc.OnNewDocument());
        SetActiveDocument(&doc);
        picture = doc.NewImageObject(40, 30, 20, 10, false);
        ASSERT_TRUE(picture);
        paint_pattern(picture->GetImage(kSourceImage));
        picture->SetImage(dCreateDirectImage(picture->GetImage(kSourceImage)));
        doc.SelectObject(picture);
        original = pixels(shown());
        original_image.reset(dCreateDirectImage(shown()));
        steps_before = doc.GetUndoManager().GetStepCount();
    }
    // Runs while doc still exists, so the active document pointer never outlasts the document.
    void TearDown() override { SetActiveDocument(nullptr); }

    // Asks the picture each time, because a correction or an undo may put another image in its
    // place.
    const dDirectImage* shown() const { return picture->GetImage(kShownImage); }
    // Works from original_image, not from the shown picture, so it gives the right answer even
    // after previews have changed the canvas. The smart pointer takes over the image that
    // ApplyCorrectionSteps returns.
    std::vector<uint32_t> expected(const CorrectStepList& list, bool monochrome = false) const {
        dDirectImagePtr image(ApplyCorrectionSteps(original_image.get(), list, monochrome));
        return pixels(image.get());
    }
    int new_steps() { return doc.GetUndoManager().GetStepCount() - steps_before; }
    void click(CComCorrectDlg& dialog, int control) {
        QTest::mouseClick(dialog.GetVariation(control), Qt::LeftButton);
    }

    // Declared before view, which refers to it: members are destroyed in reverse order, so the
    // view goes first.
    CComposerDoc doc{16};
    View view{doc};
    CComImage* picture = nullptr;
    std::vector<uint32_t> original;
    dDirectImagePtr original_image;
    int steps_before = 0;
    std::vector<std::string> messages;
};

TEST_F(CorrectionDialog, BrightnessVariationsFollowTheListAndOkAppliesItAsOneStep) {
    CComBrightContDlg dialog(&view);
    CComPreviewButton* current = dialog.GetVariation(4104);
    // A QImage copy keeps its pixels when the button later gets a new picture, so it can serve as
    // the reference further down.
    const QImage untouched = current->Picture();
    ASSERT_FALSE(untouched.isNull());
    EXPECT_FALSE(current->isEnabled());
    EXPECT_NE(dialog.GetVariation(4101)->Picture(), untouched); // one Bright step shown

    click(dialog, 4101); // Bright at level 5 x 20
    // The slider counts in units of 20, so 7 means 140. It sets the level of later clicks only:
    // the step already in the list stays at 100, as the pairs below show.
    dialog.GetLevelSlider()->setValue(7);
    EXPECT_EQ(dialog.GetVariation(4105)->GetCorrection().level, 140); // shown at the new level
    click(dialog, 4105);                                              // High Contrast at 140
    const CorrectStepList list = dialog.GetSteps();
    EXPECT_EQ(as_pairs(list), (Steps{{1416, 100}, {1433, 140}}));
    EXPECT_NE(current->Picture(), untouched);
    // Without Preview the canvas has not changed yet.
    EXPECT_EQ(pixels(shown()), original);
    EXPECT_EQ(view.actions, 0);

    // Worked out before OK, from the list copied out of the dialog, so it does not depend on what
    // accept does to either.
    const std::vector<uint32_t> result = expected(list);
    dialog.accept();
    EXPECT_EQ(pixels(shown()), result);
    EXPECT_NE(result, original);
    EXPECT_EQ(new_steps(), 1);
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
    doc.GetUndoManager().Undo();
    EXPECT_EQ(pixels(picture->GetImage(kShownImage)), original);
}

TEST_F(CorrectionDialog, CancelAfterPreviewsRestoresThePictureExactlyAndLeavesNoStep) {
    CComBrightContDlg dialog(&view);
    dialog.GetPreviewCheck()->setChecked(true);
    click(dialog, 4100);
    click(dialog, 4105);
    // Ticking Preview with an empty list runs nothing, so the two clicks account for both actions.
    EXPECT_EQ(view.actions, 2);
    // Each preview starts from the original picture with the whole list. If the second were laid
    // over the first, the first step would count twice and this would differ.
    EXPECT_EQ(pixels(shown()), expected(dialog.GetSteps()));
    dialog.reject();
    EXPECT_EQ(pixels(shown()), original);
    EXPECT_EQ(new_steps(), 0);
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
}

// The preview already stands in the document as a pending change, so OK only has to turn it into
// one undo step.
TEST_F(CorrectionDialog, OkWithPreviewOnOnlyCommitsWhatThePreviewShows) {
    CComBrightContDlg dialog(&view);
    dialog.GetPreviewCheck()->setChecked(true);
    click(dialog, 4107);
    click(dialog, 4103);
    const std::vector<uint32_t> previewed = pixels(shown());
    dialog.accept();
    EXPECT_EQ(view.actions, 2); // no further run at OK
    EXPECT_EQ(pixels(shown()), previewed);
    EXPECT_EQ(new_steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(pixels(picture->GetImage(kShownImage)), original);
}

TEST_F(CorrectionDialog, PreviewOffAndResetPutThePictureBack) {
    CComBrightContDlg dialog(&view);
    dialog.GetPreviewCheck()->setChecked(true);
    click(dialog, 4101);
    EXPECT_NE(pixels(shown()), original);
    // Unticking takes the preview back and drops the pending change, but keeps the list, so
    // ticking again can show it once more.
    dialog.GetPreviewCheck()->setChecked(false);
    EXPECT_EQ(pixels(shown()), original);
    EXPECT_FALSE(doc.GetUndoManager().HasPending());

    dialog.GetPreviewCheck()->setChecked(true); // the list is still there
    EXPECT_NE(pixels(shown()), original);
    dialog.GetLevelSlider()->setValue(9);
    dialog.GetResetButton()->click();
    EXPECT_TRUE(dialog.GetSteps().empty());
    // The slider was moved to 9, so this proves that Reset also puts back the starting level; 5 x
    // 20 gives the 100 checked below.
    EXPECT_EQ(dialog.GetLevelSlider()->value(), 5);
    EXPECT_EQ(pixels(shown()), original);
    // The variations show what a click adds now: one step at level 100.
    EXPECT_EQ(dialog.GetVariation(4101)->GetCorrection().level, 100);
    dialog.accept();
    EXPECT_EQ(new_steps(), 0);
}

TEST_F(CorrectionDialog, TheCurrentResultIsNoStep) {
    CComBrightContDlg dialog(&view);
    // Id 0 stands for no correction: sent directly, past the disabled button, it is refused with
    // -1 and adds nothing to the list.
    EXPECT_EQ(platform::SendMessage(&dialog, WM_COM_PREVIEWCLICKED, 0, 0), -1);
    click(dialog, 4104);
    EXPECT_TRUE(dialog.GetSteps().empty());
}

TEST_F(CorrectionDialog, SimilarColorShowsMonochromeVariationsAndAnEmptyListChangesNothing) {
    CComColorToneDlg dialog(&view);
    EXPECT_FALSE(grey(dialog.GetVariation(4209)->Picture()));
    dialog.GetSimilarCheck()->setChecked(true);
    EXPECT_TRUE(grey(dialog.GetVariation(4209)->Picture()));
    EXPECT_TRUE(grey(dialog.GetVariation(4201)->Picture()));
    // Similar Color alone is not a correction. With no steps in the list, neither the preview nor
    // OK touches the picture, although the variations are grey.
    dialog.GetPreviewCheck()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(pixels(shown()), original);
    EXPECT_EQ(new_steps(), 0);
}

TEST_F(CorrectionDialog, ColorToneAppliesItsStepsOnAMonochromeCopyWithSimilarColor) {
    CComColorToneDlg dialog(&view);
    dialog.GetSimilarCheck()->setChecked(true);
    click(dialog, 4210); // Red
    click(dialog, 4202); // Deep
    const CorrectStepList list = dialog.GetSteps();
    EXPECT_EQ(as_pairs(list), (Steps{{1410, 100}, {1407, 100}}));
    // The second argument asks for the monochrome copy first; the steps then colour it.
    const std::vector<uint32_t> result = expected(list, true);
    dialog.accept();
    EXPECT_EQ(pixels(shown()), result);
    EXPECT_EQ(new_steps(), 1);

    // Reset turns Similar Color off and shows the picture's own colours again.
    CComColorToneDlg again(&view);
    again.GetSimilarCheck()->setChecked(true);
    click(again, 4204);
    again.GetResetButton()->click();
    EXPECT_FALSE(again.GetSimilarCheck()->isChecked());
    EXPECT_TRUE(again.GetSteps().empty());
    EXPECT_FALSE(grey(again.GetVariation(4209)->Picture()));
}

TEST_F(CorrectionDialog, WithoutASelectedPictureNothingIsShownOrChanged) {
    doc.SelectObject(nullptr);
    CComBrightContDlg dialog(&view);
    // Collects message texts in place of a message box, so the test can prove that the dialog
    // stays silent.
    dialog.SetMessageBox([this](const QString& text) { messages.push_back(text.toStdString()); });
    EXPECT_TRUE(dialog.GetVariation(4101)->Picture().isNull());
    dialog.GetPreviewCheck()->setChecked(true);
    click(dialog, 4101);
    dialog.accept();
    EXPECT_EQ(view.actions, 0);
    EXPECT_EQ(view.changes, 0);
    EXPECT_EQ(new_steps(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST(PreviewButton, ShowsTheImageOverWhiteThroughItsStepAndReportsClicksWithTheStepId) {
    dDirectImagePtr image(dCreateDirectImage());
    image->set_dimension(2, 1, nullptr);
    image->pixels(0)[0] = 0x00000000u; // transparent black
    image->pixels(0)[1] = 0xFF204060u;

    struct Dialog : QWidget, platform::MessageTarget {
        std::vector<WPARAM> clicked;
        Dialog() {
            on_message(WM_COM_PREVIEWCLICKED, [this](WPARAM id, LPARAM) {
                clicked.push_back(id);
                return platform::LRESULT(0);
            });
        }
    } dialog;
    auto* button = new CComPreviewButton(&dialog);
    button->SetImage(image.get());
    // Fully transparent black must come out as opaque white; the opaque pixel beside it keeps its
    // colour.
    EXPECT_EQ(button->Picture().pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(button->Picture().pixel(1, 0), 0xFF204060u);

    button->SetCorrection(1416, 100);
    // The image is handed over again after the correction is set, so the picture is made with the
    // step in place.
    button->SetImage(image.get());
    dDirectImagePtr bright(CComCorrectStep{1416, 100}.Apply(image.get(), false));
    EXPECT_EQ(button->Picture().pixel(1, 0), bright->pixels(0)[1]);
    EXPECT_EQ(image->pixels(0)[1], 0xFF204060u); // the given image is left alone

    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // Mouse and space bar each report once, with the step id as the first message parameter.
    EXPECT_EQ(dialog.clicked, (std::vector<WPARAM>{1416, 1416}));
}

} // namespace
