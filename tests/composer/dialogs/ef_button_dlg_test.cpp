/*
 * Runs the button effect dialog against a live document holding one selected picture and compares
 * the resulting pixels, undo steps and stored settings. SetUp registers the document and an
 * EffectHost, through which the effect code gets the view and reports messages. Expected pixels
 * come from applying kroEffectButton directly to a saved copy of the picture. Previews can be
 * repeated or taken back, and an undo step is added when OK commits the result.
 */
#include "composer/dialogs/com_ef_button_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>

#include <memory>
#include <string>
#include <vector>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_recording_view.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/res/com_messages.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

using platform::LPARAM;
using platform::WPARAM;

// Copies the image row by row so that two results compare as plain vectors. A null image gives an
// empty vector, because the loop condition tests the pointer before calling height().
std::vector<uint32_t> button_pixels(const dDirectImage* image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; image && y < image->height(); ++y)
        out.insert(out.end(), image->pixels(y), image->pixels(y) + image->width());
    return out;
}

/// The active view as the effect operations see it: undo actions go to the document.
struct ButtonView : UndoRecordingView {
    explicit ButtonView(CComposerDoc& document) : UndoRecordingView(document) {
        on_message(WM_COM_OBJECTCHANGED, [](WPARAM, LPARAM) { return platform::LRESULT(0); });
    }
};

/// A 30 x 20 grey picture selected in the active document, and the effect host.
class ButtonEffectDialog : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(doc.OnNewDocument());
        SetActiveDocument(&doc);
        picture = doc.NewImageObject(30, 20, 5, 5, false);
        ASSERT_TRUE(picture);
        dDirectImage* image = picture->GetImage(kSourceImage);
        for (int32_t y = 0; y < image->height(); ++y)
            for (int32_t x = 0; x < image->width(); ++x)
                image->pixels(y)[x] = 0xFF808080u;
        picture->SetImage(dCreateDirectImage(image));
        doc.SelectObject(picture);
        // The baseline is taken after SetImage, and original_image is a separate copy, so later
        // previews cannot alter what bevel() starts from.
        original = button_pixels(shown());
        original_image.reset(dCreateDirectImage(shown()));
        EffectHost host;
        host.active_view = [this] { return &view; };
        host.message_box = [this](const char* text) { messages.push_back(text); };
        SetEffectHost(host);
    }
    void TearDown() override {
        // The host's lambdas capture this fixture and the active document is one of its members,
        // so both registrations must go before the members are destroyed.
        SetEffectHost({});
        SetActiveDocument(nullptr);
    }

    const dDirectImage* shown() const { return picture->GetImage(kShownImage); }
    // Applies the effect to the saved original, not to the picture as shown, so a preview laid
    // over an earlier preview would not match.
    std::vector<uint32_t> bevel(int32_t level, int32_t intensity) const {
        kroEffectButton effect(level, intensity);
        dDirectImagePtr result(effect.apply(original_image.get()));
        return button_pixels(result.get());
    }
    int steps() { return doc.GetUndoManager().GetStepCount(); }

    // Members are built in this order and destroyed in reverse: view needs doc to exist first, and
    // the settings sandbox outlives the document.
    SettingsSandbox settings;
    CComposerDoc doc{16};
    ButtonView view{doc};
    CComImage* picture = nullptr;
    std::vector<uint32_t> original;
    dDirectImagePtr original_image;
    std::vector<std::string> messages;
};

TEST_F(ButtonEffectDialog, StoredValuesOpenThroughTheClampsAndClosingStoresTheSliders) {
    struct Case {
        uint32_t level, intensity;
        int32_t opened_level, opened_intensity;
    };
    // The store takes unsigned values, so a negative level is written as its 32-bit pattern:
    // uint32_t(-25) is read as -25 and opens at -10. Intensity 0 opens at 1 and 9 at 8, while the
    // pair -3 and 4 passes unchanged.
    const Case cases[] = {{25, 0, 10, 1}, {uint32_t(-25), 9, -10, 8}, {uint32_t(-3), 4, -3, 4}};
    for (const Case& c : cases) {
        WriteAppRegistryDword(kButtonEffectSection, kButtonEffectLevel, c.level);
        WriteAppRegistryDword(kButtonEffectSection, kButtonEffectIntensity, c.intensity);
        CComEfButtonDlg dialog;
        EXPECT_EQ(dialog.GetCurrent().level(), c.opened_level);
        EXPECT_EQ(dialog.GetLevelSlider()->value(), c.opened_level);
        EXPECT_EQ(dialog.GetCurrent().intensity(), c.opened_intensity);
        EXPECT_EQ(dialog.GetIntensitySlider()->value(), c.opened_intensity);
    }
    CComEfButtonDlg dialog;
    dialog.GetLevelSlider()->setValue(-7);
    dialog.GetIntensitySlider()->setValue(3);
    // Cancel stores the slider values too, though no preview ran.
    dialog.reject();
    EXPECT_EQ(int32_t(ReadAppRegistryDword(kButtonEffectSection, kButtonEffectLevel, 0, false)),
              -7);
    EXPECT_EQ(ReadAppRegistryDword(kButtonEffectSection, kButtonEffectIntensity, 0, false), 3u);
}

TEST_F(ButtonEffectDialog, OnlyPreviewRunsTheEffectAndOkCommitsItAsOneStep) {
    const int before = steps();
    CComEfButtonDlg dialog;
    dialog.GetLevelSlider()->setValue(4);
    dialog.GetIntensitySlider()->setValue(5);
    EXPECT_EQ(button_pixels(shown()), original); // sliders alone change nothing
    dialog.GetPreviewButton()->click();
    EXPECT_EQ(button_pixels(shown()), bevel(4, 5));
    dialog.GetPreviewButton()->click(); // same values: no second run
    EXPECT_EQ(view.actions, 1);
    EXPECT_EQ(dialog.GetAppliedRuns(), 1);
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());

    // The values still match the last preview, so OK keeps that result without running the effect
    // again.
    dialog.accept();
    EXPECT_EQ(view.actions, 1); // OK only committed
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(button_pixels(shown()), bevel(4, 5));
    EXPECT_EQ(steps(), before + 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(button_pixels(picture->GetImage(kShownImage)), original);
}

TEST_F(ButtonEffectDialog, OkRunsAgainWhenTheValuesChangedAfterThePreview) {
    CComEfButtonDlg dialog;
    dialog.GetLevelSlider()->setValue(-3);
    dialog.GetPreviewButton()->click();
    dialog.GetLevelSlider()->setValue(6);
    // The expected pixels are level 6 on the original, so the level -3 preview must not show
    // through. Both runs count as actions, yet a single Undo reaches the original.
    dialog.accept();
    EXPECT_EQ(button_pixels(shown()), bevel(6, dialog.GetCurrent().intensity()));
    EXPECT_EQ(view.actions, 2);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(button_pixels(picture->GetImage(kShownImage)), original);
}

TEST_F(ButtonEffectDialog, CancelAndResetPutThePictureBackWithoutAStep) {
    const int before = steps();
    CComEfButtonDlg dialog;
    dialog.GetLevelSlider()->setValue(3);
    dialog.GetPreviewButton()->click();
    dialog.GetLevelSlider()->setValue(-3);
    dialog.GetPreviewButton()->click();
    EXPECT_EQ(dialog.GetAppliedRuns(), 2);

    // Reset takes back both previews at once, bringing the run count from 2 to 0.
    dialog.GetResetButton()->click();
    EXPECT_EQ(button_pixels(shown()), original);
    EXPECT_EQ(dialog.GetAppliedRuns(), 0);
    EXPECT_EQ(dialog.GetLevelSlider()->value(), -3); // the sliders stay
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
    // After Reset the same values preview again.
    dialog.GetPreviewButton()->click();
    EXPECT_EQ(button_pixels(shown()), bevel(-3, dialog.GetCurrent().intensity()));

    dialog.reject();
    EXPECT_EQ(button_pixels(shown()), original);
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
}

TEST_F(ButtonEffectDialog, WithoutAPictureOkReportsTheFailureAndStaysOpen) {
    doc.SelectObject(nullptr);
    CComEfButtonDlg dialog;
    // Shown first because isVisible() is how the test sees that a failed OK did not close the
    // dialog.
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages, std::vector<std::string>{kEffectFailedText});
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    dialog.reject();
}

} // namespace
