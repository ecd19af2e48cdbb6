/*
 * Tests the protocol shared by effect option dialogs, using a minimal effect and dialog built on
 * CComEffectOptions. Opening makes a backup and a small copy; moving a control redraws the preview
 * from the small copy, while the Preview button and OK run the effect on the picture. The tests
 * follow that through repeated previews, Reset, Cancel, Esc and a missing picture, checking
 * pixels, run counts and undo steps. LevelEffect's static members let a test observe and cancel
 * runs made inside the dialog, so they are reset before each test.
 */
#include "composer/effect_dialogs/com_effect_options_dlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effects/effect_table.h"
#include "platform/help/help_service.h"
#include "toolkit/effects/kro_effect.h"

namespace {

/// Adds `level` to the blue channel of every pixel; remembers the scale of its last run
/// and can play the user pressing Esc during the next run.
class LevelEffect : public kroEffect {
  public:
    LevelEffect() = default;
    explicit LevelEffect(int32_t start) : level(start) {}
    LevelEffect(const LevelEffect&) = default;
    KRO_COMPARED(LevelEffect, level)
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override {
        // Counts cancelled runs too, and small previews as well as runs on the picture.
        ++applied;
        last_scale = scale;
        if (cancel_next) {
            // What the main frame does when Esc is pressed: the dialog hears 3, and the
            // library call stops.
            cancel_next = false;
            platform::SendMessage(cancel_target, WM_COM_PROGRESS, kProgressCancelled, 0);
            // A null result tells the caller that the run did not finish.
            return nullptr;
        }
        dDirectImage* out = dCreateDirectImage(source);
        // The mask keeps the sum inside the blue byte, so it wraps instead of carrying into green:
        // 250 + 10 gives 4. If the copy could not be made, the loop is skipped and null is
        // returned.
        for (int32_t y = 0; out && y < out->height(); ++y)
            for (int32_t x = 0; x < out->width(); ++x)
                out->pixels(y)[x] = (out->pixels(y)[x] & 0xFFFFFF00u) |
                                    uint32_t((out->pixels(y)[x] + uint32_t(level)) & 0xFF);
        return out;
    }

    int32_t level = 10;
    float scale = 1.0f;
    // These are static because the dialog works on its own copies of the effect, which a test
    // cannot reach.
    static inline int applied = 0;
    static inline float last_scale = 0;
    static inline bool cancel_next = false;
    static inline platform::MessageTarget* cancel_target = nullptr;
};

constexpr uint32_t kTemplate = 333;

/// The smallest options dialog: one level, a preview, and the protocol's buttons.
class LevelDialog : public CComEffectOptions<LevelEffect> {
  public:
    // The base receives effect id 36, the template and the starting record with level 10. The
    // preview control must exist before it is handed to the base.
    explicit LevelDialog(bool scaled = false)
        : CComEffectOptions<LevelEffect>(36, kTemplate, LevelEffect(10), nullptr),
          scaled_preview(scaled) {
        preview = new CComEffectPreview(this);
        preview->setFixedSize(20, 20);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(preview);
        layout->addLayout(MakeButtonRow());
        SetPreviewControl(preview);
        SetScaledPreview(scaled);
        // The backup comes before the first refresh, because the refresh draws from the small copy
        // of the picture.
        BackupObject();
        refresh();
        FinishInit();
        // Points to the dialog built last and is not cleared afterwards, so cancel_next may be set
        // only while that dialog exists.
        LevelEffect::cancel_target = this;
    }
    /// A control moved to `level`.
    void Set(int32_t level) {
        current_.level = level;
        refresh();
    }
    // Runs the effect on the small copy, with or without telling it the reduced scale. The
    // constructor and Set both come through here, so each of them uses up a pending cancel_next.
    void refresh() {
        if (scaled_preview)
            RefreshScaledPreview();
        else
            RefreshPreview();
    }
    const LevelEffect& Current() const { return current_; }

    bool scaled_preview;
    CComEffectPreview* preview = nullptr;
};

class EffectOptionsProtocol : public EffectDialogTest {
  protected:
    // The base must be set up first, since the copy is taken from the picture it provides. The
    // static members outlive a test and would otherwise carry over.
    void SetUp() override {
        EffectDialogTest::SetUp();
        LevelEffect::applied = 0;
        LevelEffect::cancel_next = false;
        original_copy.reset(dCreateDirectImage(shown()));
    }
    // Gives the pixels expected after one run on the untouched picture. It raises the applied
    // count as well, so a test that checks the count has to do so before calling this.
    std::vector<uint32_t> levelled(int32_t level) {
        LevelEffect effect(level);
        dDirectImagePtr out(effect.apply(original_copy.get()));
        return PixelsOf(out.get());
    }
    /// The picture as it was before any dialog opened.
    dDirectImagePtr original_copy;
};

TEST_F(EffectOptionsProtocol, OpeningKeepsABackupAndPreviewsOnASmallCopyOnly) {
    LevelDialog dialog;
    EXPECT_EQ(dialog.GetSelectedObject(), picture);
    ASSERT_TRUE(dialog.GetBackup());
    ASSERT_TRUE(dialog.GetPreviewImage());
    // 40 x 20 fitted into the 20 x 20 control.
    EXPECT_EQ(dialog.GetPreviewImage()->width(), 20);
    // Width sets the scale, 20 / 40 = 0.5, and the height follows with 20 * 0.5 = 10.
    EXPECT_EQ(dialog.GetPreviewImage()->height(), 10);
    ASSERT_TRUE(dialog.preview->GetImage());
    EXPECT_EQ(dialog.preview->GetImage()->width(), 20);
    const std::vector<uint32_t> small = PixelsOf(dialog.GetPreviewImage());
    dialog.Set(50);
    EXPECT_EQ(PixelsOf(dialog.GetPreviewImage()), small); // the small copy itself stays
    EXPECT_EQ(PixelsOf(shown()), original);               // and the picture too
    EXPECT_EQ(view.actions, 0);
}

TEST_F(EffectOptionsProtocol, OkAtOnceAppliesTheDefaultsAsOneStep) {
    const int before = steps();
    LevelDialog dialog;
    // No preview has run on the picture, so OK itself has to apply the record before committing.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(PixelsOf(shown()), levelled(10));
    EXPECT_EQ(view.actions, 1);
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(EffectOptionsProtocol, PreviewRunsOnlyWhenTheRecordsDifferAndOkCommitsEveryRun) {
    const std::vector<uint32_t> first = levelled(20), second = levelled(30);
    LevelDialog dialog;
    dialog.Set(20);
    dialog.GetPreviewButton()->click();
    dialog.GetPreviewButton()->click(); // unchanged: no run
    dialog.Set(25);
    dialog.Set(20); // back to the applied value: still no run
    dialog.GetPreviewButton()->click();
    // Three clicks gave one run, since a click compares the current record with the one last
    // applied.
    EXPECT_EQ(view.actions, 1);
    EXPECT_EQ(PixelsOf(shown()), first);

    dialog.Set(30);
    dialog.GetPreviewButton()->click();
    EXPECT_EQ(PixelsOf(shown()), second); // from the backup, not over the first run
    dialog.accept();                      // unchanged since the last run: only commits
    EXPECT_EQ(view.actions, 2);
    EXPECT_EQ(dialog.GetAppliedRuns(), 2);
    // Both previews end up in a single undo step, so one Undo leads back to the original.
    EXPECT_EQ(steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(picture->GetImage(kShownImage)), original);
}

TEST_F(EffectOptionsProtocol, CancelAndResetPutThePictureBackAndDropThePendingStep) {
    LevelDialog dialog;
    dialog.GetPreviewButton()->click();
    dialog.GetResetButton()->click();
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(dialog.GetAppliedRuns(), 0);
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
    EXPECT_EQ(dialog.Current().level, 10); // the controls keep their values
    dialog.GetPreviewButton()->click();    // runs again with the same values
    EXPECT_EQ(LevelEffect::applied, 3);    // the opening refresh, the first preview and this one
    EXPECT_EQ(PixelsOf(shown()), levelled(10));

    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
}

TEST_F(EffectOptionsProtocol, ResetThenCancelFindsNothingToPutBack) {
    LevelDialog dialog;
    dialog.GetPreviewButton()->click();
    dialog.GetResetButton()->click();
    const int actions = view.actions;
    picture->MoveTo(0, 0); // a change Cancel must not undo: it found no runs
    // Reset has brought the number of runs to zero, so Cancel must neither restore the backup nor
    // update the view, and the move to 0 survives.
    dialog.reject();
    EXPECT_EQ(bounds().left, 0);
    EXPECT_EQ(view.actions, actions);
}

TEST_F(EffectOptionsProtocol, EscDuringAPreviewLeavesThePictureAndTheNextPreviewRunsAgain) {
    LevelDialog dialog;
    dialog.show();
    // Set after the dialog is built, because the opening refresh would otherwise use up the
    // cancellation.
    LevelEffect::cancel_next = true;
    dialog.GetPreviewButton()->click();
    EXPECT_EQ(messages, std::vector<std::string>{kEffectFailedText});
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(dialog.GetAppliedRuns(), 0);
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    EXPECT_EQ(view.actions, 0);

    // The cancelled run does not count as applied, so the same values run again.
    dialog.GetPreviewButton()->click();
    EXPECT_EQ(PixelsOf(shown()), levelled(10));
    // An OK cancelled with Esc leaves the dialog open.
    dialog.Set(40);
    // Set after the level change for the same reason: its refresh runs the effect on the small
    // copy.
    LevelEffect::cancel_next = true;
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // The cancelled OK leaves the result of the last successful preview in place.
    EXPECT_EQ(PixelsOf(shown()), levelled(10));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // Level 40 is applied to the backup; on top of the preview it would have added up to 50.
    EXPECT_EQ(PixelsOf(shown()), levelled(40));
}

TEST_F(EffectOptionsProtocol, WithoutAPictureThereIsNoPreviewAndRunsReportTheFailure) {
    doc.SelectObject(nullptr);
    LevelDialog dialog;
    EXPECT_FALSE(dialog.GetBackup());
    EXPECT_FALSE(dialog.GetPreviewImage());
    EXPECT_FALSE(dialog.preview->GetImage());
    dialog.show();
    dialog.GetPreviewButton()->click();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // One message comes from the Preview click and one from OK, which also leaves the dialog open.
    EXPECT_EQ(messages, (std::vector<std::string>{kEffectFailedText, kEffectFailedText}));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(EffectOptionsProtocol, ScaledDialogsPreviewAtTheSmallCopysScaleAndRunAtFullScale) {
    LevelDialog dialog(true);
    dialog.Set(12);
    // The latest run was the refresh made by Set, on a copy 20 pixels wide of a picture 40 wide.
    EXPECT_FLOAT_EQ(LevelEffect::last_scale, 20.0f / 40.0f);
    dialog.GetPreviewButton()->click();
    // The Preview button works on the full picture, so the reduced scale must not remain in the
    // effect.
    EXPECT_FLOAT_EQ(LevelEffect::last_scale, 1.0f);
}

TEST_F(EffectOptionsProtocol, HelpAsksForTheTopicOfTheTemplate) {
    LevelDialog dialog;
    dialog.GetHelpButton()->click();
    // The topic is the template number added to a fixed base: 131072 + 333 = 131405.
    EXPECT_EQ(platform::HelpService::instance().last_request().data, 0x20000 + kTemplate);
}

} // namespace
