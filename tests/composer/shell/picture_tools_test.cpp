// The Red Eyes bar, the Cross dialog and the Effect Palette inside the running program: their
// tool modes on the canvas, clicks on the picture and the undo steps they leave.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include <vector>

#include "composer/bars/com_red_eyes_bar.h"
#include "composer/canvas/composer_view.h"
#include "composer/dialogs/com_cross_dlg.h"
#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/effect_dialogs/com_drop_shadow_dlg.h"
#include "composer/effect_palette/com_effect_button.h"
#include "composer/effect_palette/com_effect_palette_bar.h"
#include "composer/effect_palette/com_effect_view.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/shell/composer_app.h"
#include "composer/shell/main_frame.h"
#include "platform/commands/command_router.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

using platform::SendMessage;

// Every colour channel is 0x32, which is 50, so a negative of this pixel has 205 or 0xCD in each
// channel. The effect palette test relies on that.
constexpr uint32_t kDark = 0xFF323232;
constexpr uint32_t kRed = 0xFFC82828;

// Starts a complete program for each test, with settings kept in the sandbox and every prompt
// answered by a lambda, so no test waits for a person. The sandbox is declared before the app, so
// it is built first and destroyed last, and the settings outlive the program that uses them.
class PictureTools : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetApplicationTitle("Glyphon Designer");
        // With no pause between registry retries, a retry costs the tests no waiting time.
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
        // The prompts must be in place before InitInstance, so that anything asked during startup
        // already gets a scripted answer. Both file pickers return an empty optional, as if
        // cancelled, and the save question is answered with no.
        app.SetPrompts(ComposerAppPrompts{
            [](const std::filesystem::path&) { return std::optional<std::filesystem::path>(); },
            [](const std::string&) { return std::optional<std::filesystem::path>(); },
            [](const std::string&) { return platform::SaveAnswer::no; },
            [this](const QString& text) { messages << text; },
            {}});
        ASSERT_TRUE(app.InitInstance({"Composer"}));
        // The frame's message box feeds the same list as the app's messages, so a test that
        // expects an exact or empty list covers both routes.
        frame()->SetMessageBox([this](const QString& text) { messages << text; });
        // Whatever startup recorded is dropped, so step counts in the tests begin at zero.
        doc()->GetUndoManager().Clear();
    }

    CMainFrame* frame() const { return app.GetMainFrame(); }
    CComposerDoc* doc() const { return app.GetDocument(); }
    CComposerView* view() const { return app.GetView(); }
    int mode() const { return view()->GetMode(); }

    /// A dark 40 x 30 picture at (20, 10) with a red 4 x 4 patch at (10, 10), selected.
    CComImage* add_picture() {
        CComImage* image = doc()->NewImageObject(40, 30, 20, 10, true);
        dDirectImage* pixels = image->GetImage(kSourceImage);
        // The patch covers columns and rows 10 to 13 of the picture. With the picture placed at
        // (20, 10), that is 30 to 33 across and 20 to 23 down in document coordinates.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                pixels->pixels(y)[x] = x >= 10 && x < 14 && y >= 10 && y < 14 ? kRed : kDark;
        doc()->SelectObject(image);
        // Cleared after the insertion and the selection, so neither counts as a step and a test's
        // Undo cannot remove the picture itself.
        doc()->GetUndoManager().Clear();
        return image;
    }
    // Copies the shown image row by row into one vector, where pixel (x, y) sits at y * width + x.
    // The result is a snapshot, so it can be compared after later edits to the same image. Pixels
    // are read through each row's own pointer, so rows need not be adjacent in memory.
    static std::vector<uint32_t> pixels_of(const CComImage* image) {
        const dDirectImage* shown = image->GetImage(kShownImage);
        std::vector<uint32_t> all;
        for (int y = 0; y < shown->height(); ++y)
            all.insert(all.end(), shown->pixels(y), shown->pixels(y) + shown->width());
        return all;
    }
    /// A left click on the canvas at a document point.
    void click_canvas(int x, int y) {
        dPoint at(x, y);
        // Converts the point in place, so the click lands on the intended document pixel whatever
        // offset the view applies.
        view()->DocToClientPoint(at);
        const QPoint client(at.x, at.y);
        QWidget* target = view()->viewport();
        // The buttons argument gives the state after the event: left is held after the press and
        // nothing is held after the release. sendEvent delivers directly, so the click has been
        // handled when this helper returns.
        QMouseEvent press(QEvent::MouseButtonPress, client, target->mapToGlobal(client),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, client, target->mapToGlobal(client),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(target, &release);
    }
    /// Whether the update pass enables a command.
    bool enabled(uint32_t id) {
        // A stand-alone command item that records what the update handlers decide. The flag starts
        // as false, so a command for which Enable is never called reads as disabled.
        struct Item : platform::CCmdUI {
            using CCmdUI::CCmdUI;
            void Enable(bool on) override {
                CCmdUI::Enable(on);
                enabled = on;
            }
            bool enabled = false;
        } item(id);
        item.DoUpdate(app.GetRouter(), true);
        return item.enabled;
    }
    // What the message does depends on the pane: a second one hides the Red Eyes bar but leaves
    // the Cross dialog open.
    void show_pane(uint32_t pane) { SendMessage(frame(), WM_COM_SHOWTOOLPANE, pane, 0); }
    CComRedEyeBar* red_eyes() const {
        return dynamic_cast<CComRedEyeBar*>(frame()->GetBar(FrameBar::RedEyes)->widget());
    }
    // Shows the dialog and routes its prompts into the fixture, giving null if the frame has no
    // dialog of this type. The confirm prompt reads confirm_answer when it is asked, so a test may
    // change the answer while the dialog is open.
    CComEfCrossDlg* open_cross() {
        show_pane(kPaneCross);
        auto* dialog = dynamic_cast<CComEfCrossDlg*>(frame()->GetCrossDialog());
        if (dialog)
            dialog->SetPrompts([this](const QString& text) { messages << text; },
                               [this](const QString& text) {
                                   messages << text;
                                   return confirm_answer;
                               });
        return dialog;
    }

    SettingsSandbox sandbox;
    CComposerApp app;
    QStringList messages;
    bool confirm_answer = true;
};

TEST_F(PictureTools, TheRedEyesBarHoldsTheCanvasInRedEyeModeWhileShownOverAPicture) {
    show_pane(kPaneRedEyes);
    ASSERT_TRUE(frame()->IsRedEyesBarVisible());
    EXPECT_EQ(mode(), kModeSelect); // nothing selected: no mode, controls off
    EXPECT_FALSE(red_eyes()->GetLevelSlider()->isEnabled());
    EXPECT_TRUE(red_eyes()->GetCloseButton()->isEnabled());

    add_picture();
    // Selecting the picture happened while the bar was already shown. The test makes the update
    // call itself rather than waiting for the program to go idle.
    red_eyes()->OnUpdateControls(); // what the idle pass does
    EXPECT_EQ(mode(), kModeRedEye);
    EXPECT_TRUE(red_eyes()->GetLevelSlider()->isEnabled());

    show_pane(kPaneRedEyes); // the Tool menu's toggle hides it
    EXPECT_EQ(mode(), kModeSelect);
    // The picture is still selected, so showing the bar enters the mode at once, with no update
    // call in between.
    show_pane(kPaneRedEyes);
    EXPECT_EQ(mode(), kModeRedEye);
    red_eyes()->GetCloseButton()->click();
    EXPECT_FALSE(frame()->IsRedEyesBarVisible());
    EXPECT_EQ(mode(), kModeSelect);
}

TEST_F(PictureTools, ARedEyeClickRepairsThePatchAsOneUndoStep) {
    CComImage* image = add_picture();
    const std::vector<uint32_t> before = pixels_of(image);
    show_pane(kPaneRedEyes);
    // Level, tolerance and eye colour are set explicitly, so the expected black does not depend on
    // the bar's defaults or on stored settings.
    red_eyes()->SetLevel(0);
    red_eyes()->SetTolerance(0);
    red_eyes()->SetEyeColor(0, true);

    // Document point (31, 22) is pixel (11, 12) of the picture, inside the patch. One click must
    // recolour the patch out to its opposite corners (10, 10) and (13, 13), while (10, 9) just
    // above it stays dark.
    click_canvas(20 + 11, 10 + 12);
    const dDirectImage* shown = image->GetImage(kShownImage);
    EXPECT_EQ(shown->pixels(10)[10], 0xFF000000u);
    EXPECT_EQ(shown->pixels(13)[13], 0xFF000000u);
    EXPECT_EQ(shown->pixels(9)[10], kDark);
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 1);
    EXPECT_FALSE(doc()->GetUndoManager().HasPending());

    // A click beside the patch finds nothing red but is a step of its own all the same.
    click_canvas(20 + 30, 10 + 5);
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 2);

    // Two undos are needed because the click that found nothing also took a step. The second one
    // reverses the repair.
    doc()->GetUndoManager().Undo();
    doc()->GetUndoManager().Undo();
    EXPECT_EQ(pixels_of(image), before);
}

TEST_F(PictureTools, TheCrossDialogHoldsTheDocumentAndTheBarsWhileShown) {
    add_picture();
    CComEfCrossDlg* dialog = open_cross();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(mode(), kModeCross);
    EXPECT_FALSE(doc()->GetCommandsEnabled());
    EXPECT_FALSE(frame()->BarsEnabled());
    EXPECT_FALSE(frame()->StandardToolBar()->isEnabled());

    // Eight beams do not outlive the dialog: the next showing starts from four.
    dialog->SetBeams(8);
    EXPECT_EQ(dialog->GetCurrent().beams, 8);
    dialog->reject();
    EXPECT_EQ(mode(), kModeSelect);
    EXPECT_TRUE(doc()->GetCommandsEnabled());
    EXPECT_TRUE(frame()->BarsEnabled());

    // The returned pointer is ignored because the frame reuses one dialog object. The checks below
    // go through the first pointer.
    open_cross();
    EXPECT_EQ(dialog->GetCurrent().beams, 4);
    EXPECT_TRUE(dialog->findChildren<QRadioButton*>().front()->isChecked());
    show_pane(kPaneCross); // no toggle
    EXPECT_TRUE(dialog->isVisible());
    // Closing the window must release the document just as reject does, or its commands would stay
    // disabled with no dialog on screen.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(doc()->GetCommandsEnabled());
}

TEST_F(PictureTools, PreviewsThenOkLeaveOneUndoStep) {
    CComImage* image = add_picture();
    CComEfCrossDlg* dialog = open_cross();
    // A run is counted when the settings differ from those last applied: the first preview makes
    // one, the repeat adds none, and the new size makes the second.
    dialog->OnPreview();
    EXPECT_EQ(dialog->GetAppliedRuns(), 1);
    dialog->OnPreview(); // nothing changed: no run
    EXPECT_EQ(dialog->GetAppliedRuns(), 1);
    dialog->SetSize(20);
    dialog->OnPreview();
    EXPECT_EQ(dialog->GetAppliedRuns(), 2);
    // Previews change the picture without adding to the undo history. The single step appears when
    // the dialog is accepted.
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 0);

    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 1);
    EXPECT_FALSE(doc()->GetUndoManager().HasPending());
    EXPECT_EQ(doc()->GetSelectedImage(), image);
}

// A document opened under the dialog would take the picture it works on: the recent files
// are held with Open while it is shown.
TEST_F(PictureTools, TheCrossDialogHoldsTheRecentFilesWithOpen) {
    add_picture();
    // Checked before the dialog opens, since the disabled state below would prove nothing if the
    // command were off anyway.
    ASSERT_TRUE(enabled(ID_FILE_MRU_FILE1));
    CComEfCrossDlg* dialog = open_cross();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(enabled(ID_FILE_OPEN));
    EXPECT_FALSE(enabled(ID_FILE_MRU_FILE1));
    // An id further along the recent files range shows that the hold is not limited to the first
    // entry.
    EXPECT_FALSE(enabled(ID_FILE_MRU_FILE1 + 7));
    dialog->reject();
    EXPECT_TRUE(enabled(ID_FILE_MRU_FILE1));
}

TEST_F(PictureTools, SpotCrossesNeedTheSpotButtonAndOkKeepsThemAsOneUndoStep) {
    CComImage* image = add_picture();
    const std::vector<uint32_t> before = pixels_of(image);
    CComEfCrossDlg* dialog = open_cross();

    // Spot is still off, so the click must give the hint and leave the pixels untouched.
    click_canvas(20 + 5, 10 + 5);
    EXPECT_EQ(messages, QStringList{CComEfCrossDlg::kSelectPointText});
    EXPECT_EQ(pixels_of(image), before);

    dialog->SetSpot(true);
    // Document point (25, 15) is pixel (5, 5) of the picture, and the next click at (50, 30) is
    // pixel (30, 20). Both were dark before.
    click_canvas(20 + 5, 10 + 5);
    EXPECT_NE(image->GetImage(kShownImage)->pixels(5)[5], kDark);
    click_canvas(20 + 30, 10 + 20);
    EXPECT_NE(image->GetImage(kShownImage)->pixels(20)[30], kDark);
    EXPECT_TRUE(dialog->HasSpotCrosses());
    const std::vector<uint32_t> crossed = pixels_of(image);

    // OK must keep exactly the crosses already placed, without running the whole-picture effect
    // over them. Both clicks then go back with one Undo.
    dialog->accept();
    EXPECT_EQ(pixels_of(image), crossed);
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 1);
    EXPECT_FALSE(doc()->GetUndoManager().HasPending());
    doc()->GetUndoManager().Undo();
    EXPECT_EQ(pixels_of(image), before);
}

TEST_F(PictureTools, APreviewAsksBeforeItReplacesSpotCrosses) {
    CComImage* image = add_picture();
    const std::vector<uint32_t> before = pixels_of(image);
    CComEfCrossDlg* dialog = open_cross();
    dialog->SetSpot(true);
    click_canvas(20 + 5, 10 + 5);
    click_canvas(20 + 30, 10 + 20);
    const std::vector<uint32_t> crossed = pixels_of(image);

    // Refusing must leave the placed crosses alone. The message list is compared here because the
    // next preview may add to it.
    confirm_answer = false;
    dialog->OnPreview();
    EXPECT_EQ(messages, QStringList{CComEfCrossDlg::kClearSpotsText});
    EXPECT_EQ(pixels_of(image), crossed);

    // The picture has nothing bright enough for the scattered stars: the whole-picture run
    // gives back the picture as it was.
    confirm_answer = true;
    dialog->OnPreview();
    EXPECT_EQ(pixels_of(image), before);
    EXPECT_FALSE(dialog->HasSpotCrosses());
    // Cancelling after the replaced preview must leave neither changed pixels nor an open undo
    // step.
    dialog->reject();
    EXPECT_EQ(pixels_of(image), before);
    EXPECT_FALSE(doc()->GetUndoManager().HasPending());
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 0);
}

TEST_F(PictureTools, ResetRemovesSpotCrossesButTheNextPreviewStillAsks) {
    CComImage* image = add_picture();
    const std::vector<uint32_t> before = pixels_of(image);
    CComEfCrossDlg* dialog = open_cross();
    dialog->SetSpot(true);
    click_canvas(20 + 5, 10 + 5);
    // Reset restores the pixels and also closes the pending undo work that the star had opened.
    dialog->GetResetButton()->click();
    EXPECT_EQ(pixels_of(image), before);
    EXPECT_FALSE(doc()->GetUndoManager().HasPending());

    // With the answer no, the preview stops at the question, so the recorded message shows that
    // the dialog still asks although the star is gone.
    confirm_answer = false;
    dialog->OnPreview();
    EXPECT_EQ(messages, QStringList{CComEfCrossDlg::kClearSpotsText});

    // A star put after the reset is undone with the dialog's step, not left behind.
    click_canvas(20 + 30, 10 + 20);
    dialog->accept();
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 1);
    doc()->GetUndoManager().Undo();
    EXPECT_EQ(pixels_of(image), before);
}

TEST_F(PictureTools, HidingTheCrossDialogOtherwiseThanByOkPutsThePictureBack) {
    CComImage* image = add_picture();
    const std::vector<uint32_t> before = pixels_of(image);
    CComEfCrossDlg* dialog = open_cross();
    dialog->SetSpot(true);
    click_canvas(20 + 5, 10 + 5);
    // A plain hide passes through neither accept nor reject, so restoring the picture and
    // releasing the document have to be tied to the hiding itself.
    dialog->hide();
    EXPECT_EQ(pixels_of(image), before);
    EXPECT_FALSE(doc()->GetUndoManager().HasPending());
    EXPECT_TRUE(doc()->GetCommandsEnabled());
}

TEST_F(PictureTools, WithoutAPictureTheCrossDialogReportsAFailedRun) {
    CComEfCrossDlg* dialog = open_cross();
    EXPECT_EQ(mode(), kModeCross);
    // OK has to run the effect here, as no preview was made, and with no picture the run fails.
    // The dialog then stays open with OK enabled, so the user can try again or cancel.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(messages, QStringList{"The effect was not executed correctly."});
    EXPECT_TRUE(dialog->GetOkButton()->isEnabled());
    dialog->reject();
    EXPECT_TRUE(doc()->GetCommandsEnabled());
}

TEST_F(PictureTools, ToolShadowRunsTheShadowDialogInShadowModeAsOneUndoStep) {
    EXPECT_FALSE(enabled(ID_TOOL_SHADOW)); // no picture selected
    CComImage* image = add_picture();
    ASSERT_TRUE(enabled(ID_TOOL_SHADOW));
    int mode_while_open = -1;
    bool found = false;
    // Execute blocks while the modal dialog is open, so the timer has to be queued first. It fires
    // inside the dialog's own event loop, and its findings go into locals that are checked after
    // Execute returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CComDropShadowDlg*>(QApplication::activeModalWidget());
        found = dialog != nullptr;
        mode_while_open = mode();
        if (!dialog) return;
        // Previewing before OK checks that the preview does not add a second undo step.
        dialog->GetPreviewButton()->click();
        dialog->GetOkButton()->click();
    });
    EXPECT_TRUE(app.GetRouter().Execute(ID_TOOL_SHADOW));
    EXPECT_TRUE(found);
    EXPECT_EQ(mode_while_open, kModeDropShadow);
    EXPECT_EQ(mode(), kModeSelect);
    RECT grown;
    image->GetBoundRect(grown);
    // The picture alone spans (20, 10) to (60, 40). The shadow adds 10 on the right and at the
    // bottom and nothing on the left or top.
    EXPECT_EQ(grown, (RECT{20, 10, 70, 50})); // the default (5, 5) shadow, blur 2
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PictureTools, ToolEffectShowsThePaletteWhoseDoubleClickIsOneUndoStep) {
    auto* palette =
        dynamic_cast<CComEffectPaletteBar*>(frame()->GetBar(FrameBar::EffectPalette)->widget());
    ASSERT_TRUE(palette);
    EXPECT_FALSE(frame()->IsEffectPaletteVisible());
    ASSERT_TRUE(enabled(ID_TOOL_EFFECT));
    // Runs before any picture exists: unlike the shadow tool, the palette can be opened with
    // nothing selected.
    EXPECT_TRUE(app.GetRouter().Execute(ID_TOOL_EFFECT));
    EXPECT_TRUE(frame()->IsEffectPaletteVisible());

    CComImage* image = add_picture();
    const std::vector<uint32_t> before = pixels_of(image);
    // The tab is chosen before the button is looked up, so the view is showing that tab's effects
    // when FindButton searches it.
    palette->GetTabBar()->setCurrentIndex(2);
    QWidget* negative = palette->GetView()->FindButton(34);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5),
                      negative->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(negative, &twice);
    // The first pixel was kDark, and 255 - 50 = 205 gives 0xCD in each colour channel while alpha
    // stays 0xFF.
    EXPECT_EQ(pixels_of(image).front(), 0xFFCDCDCDu);
    EXPECT_EQ(doc()->GetUndoManager().GetStepCount(), 1);
    // Undo goes through the command router here, so the menu command is covered as well as the
    // undo manager.
    EXPECT_TRUE(app.GetRouter().Execute(ID_EDIT_UNDO));
    EXPECT_EQ(pixels_of(image), before);

    palette->GetCloseButton()->click();
    EXPECT_FALSE(frame()->IsEffectPaletteVisible());
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
