/*
 * Opens the transition dialog over a small 8 x 6 animation and checks its controls, its preview
 * and the frames it hands over. The fixture stores a kind, a time and a frame count first, because
 * the dialog takes its opening choices from the settings. Starting the preview generates the
 * frames into the dialog, and the preview window plays them through plain pointers. OK reuses
 * frames that are still up to date, and TakeFrames then moves them out. Refusals arrive in a list
 * of messages instead of a message box, and the dialog stays open.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <numeric>

#include "animator/res/anm_messages.h"
#include "animator/settings/anm_directories.h"
#include "animator/transition_dialog/anm_transition_combo.h"
#include "animator/transition_dialog/anm_transition_dialog.h"
#include "animator/transition_dialog/anm_transition_preview_wnd.h"
#include "animator/transition_dialog/anm_up_down_edit.h"
#include "animator/transitions/generate_transition.h"
#include "animator/transitions/transition_fixtures.h"
#include "animator/transitions/transition_kinds.h"
#include "platform/help/help_service.h"
#include "support/settings_sandbox.h"

using namespace anm_test;

namespace {

/// An 8 x 6 animation with a start and an end picture, and the settings the dialog keeps
/// its last choices in.
class TransitionDialog : public ::testing::Test {
  protected:
    void SetUp() override { settings.LoadSectionName(); }

    // Saves the choices before building the dialog, as if an earlier dialog had left them. Without
    // an end picture the dialog gets null. It keeps working with the fixture's attribute, pictures
    // and message list, so it must not outlive the test.
    std::unique_ptr<CAnmTransitionDialog> Open(int kind, int seconds, int frames,
                                               bool withEnd = true) {
        settings.transition_type = kind;
        settings.transition_time = seconds;
        settings.transition_frame = frames;
        settings.Save();
        auto dialog = std::make_unique<CAnmTransitionDialog>(
            &attribute, start.get(), withEnd ? end.get() : nullptr, settings);
        dialog->SetMessageBox([this](const QString& text) { messages.push_back(text); });
        return dialog;
    }

    // The cast is unchecked: the id must belong to one of the number boxes, seconds or frames.
    static CAnmUpDownEdit* Box(const CAnmTransitionDialog& dialog, int id) {
        return static_cast<CAnmUpDownEdit*>(dialog.GetDlgItem(id));
    }
    // Sends a real mouse click, so a disabled button ignores it as it would for a user.
    static void Click(const CAnmTransitionDialog& dialog, int id) {
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetDlgItem(id)), Qt::LeftButton);
    }
    static void ChooseRow(const CAnmTransitionDialog& dialog, int row) {
        static_cast<CAnmTransitionCombo*>(dialog.GetDlgItem(kTransitionKind))->setCurrentIndex(row);
    }
    /// The settings as the next dialog would read them.
    CAnmDirectories Stored() {
        // A fresh object, so that the values come from the store and not from the copy in memory
        // that Open filled.
        CAnmDirectories stored;
        stored.LoadSectionName();
        stored.Load();
        return stored;
    }

    // Declared first so that it is in place before the settings object is made and goes away after
    // it.
    SettingsSandbox sandbox;
    CAnmDirectories settings;
    AttributeFrame attribute = MakeScreen(8, 6);
    dDirectImagePtr start = MakeImage(8, 6, StartColour);
    dDirectImagePtr end = MakeImage(8, 6, EndColour);
    std::vector<QString> messages;
};

int TotalDelay(const TransitionFrames& frames) {
    return std::accumulate(frames.begin(), frames.end(), 0,
                           [](int sum, const auto& frame) { return sum + frame->GetDelay(); });
}

} // namespace

TEST_F(TransitionDialog, StoredChoicesOutsideTheirRangesOpenWithTheDefaults) {
    struct Case {
        int kind, seconds, frames;
        int row, shownSeconds, shownFrames;
    };
    // The first two cases lie outside the ranges, below and above, and open with row 0, 1 second
    // and 20 frames. The last two are accepted as stored, with the frame count at its ends, 100
    // and 2; code 258 is row 16 and code 1 is row 14.
    for (const Case& c : {Case{0, 0, 1, 0, 1, 20}, Case{999, 7, 101, 0, 1, 20},
                          Case{258, 5, 100, 16, 5, 100}, Case{1, 1, 2, 14, 1, 2}}) {
        auto dialog = Open(c.kind, c.seconds, c.frames);
        EXPECT_EQ(dialog->GetKind(), KindFromIndex(c.row)) << c.kind;
        EXPECT_EQ(static_cast<QComboBox*>(dialog->GetDlgItem(kTransitionKind))->currentIndex(),
                  c.row);
        EXPECT_EQ(dialog->GetSeconds(), c.shownSeconds) << c.seconds;
        // The dialog's own value and the number in the box are checked separately, as either could
        // keep the refused one.
        EXPECT_EQ(Box(*dialog, kTransitionSeconds)->ReadValue(), c.shownSeconds);
        EXPECT_EQ(dialog->GetFrameCount(), c.shownFrames) << c.frames;
        EXPECT_EQ(Box(*dialog, kTransitionFrames)->ReadValue(), c.shownFrames);
        // The swap button is there for effect kinds only.
        EXPECT_EQ(dialog->GetDlgItem(kTransitionSwap)->isVisibleTo(dialog.get()),
                  IsEffectKind(KindFromIndex(c.row)));
    }
}

TEST_F(TransitionDialog, ChoosingAKindShowsItsEndAndSwapLastsBetweenEffects) {
    auto dialog = Open(17, 1, 20);
    CAnmTransitionPreviewWnd* startWnd = dialog->GetStartWindow();
    CAnmTransitionPreviewWnd* endWnd = dialog->GetEndWindow();
    ASSERT_TRUE(startWnd && dialog->GetPreviewWindow() && endWnd);
    // The windows' frames are compared by address below, which tells whether a window shows the
    // start, the end or a frame made for the effect.
    ImageFrame* startFrame = startWnd->GetHomeFrame();
    ImageFrame* endFrame = endWnd->GetHomeFrame();
    EXPECT_EQ(dialog->GetPreviewWindow()->GetHomeFrame(), startFrame);
    EXPECT_EQ(MaxDifference(*startWnd->GetDisplayImage(), *start), 0);
    EXPECT_EQ(MaxDifference(*endWnd->GetDisplayImage(), *end), 0);

    ChooseRow(*dialog, 15); // Blur: the end window shows the effect at full strength
    ImageFrame* blurred = endWnd->GetHomeFrame();
    EXPECT_NE(blurred, endFrame);
    EXPECT_NE(blurred, startFrame);
    // Swapping exchanges the two ends: the start window and the preview now begin with the blurred
    // frame, and the end window shows the start picture.
    Click(*dialog, kTransitionSwap);
    EXPECT_TRUE(dialog->IsSwapped());
    EXPECT_EQ(startWnd->GetHomeFrame(), blurred);
    EXPECT_EQ(dialog->GetPreviewWindow()->GetHomeFrame(), blurred);
    EXPECT_EQ(endWnd->GetHomeFrame(), startFrame);

    ChooseRow(*dialog, 16); // Vortex keeps the swap
    EXPECT_TRUE(dialog->IsSwapped());
    EXPECT_EQ(endWnd->GetHomeFrame(), startFrame);
    // The effect changed, so the start window shows a new full-strength frame, still on the
    // swapped side.
    EXPECT_NE(startWnd->GetHomeFrame(), startFrame);

    ChooseRow(*dialog, 14); // Blend clears it
    EXPECT_FALSE(dialog->GetSwap());
    // The dialog is not shown in these tests, so isVisible() would be false for its children;
    // isVisibleTo asks whether a control would appear along with it.
    EXPECT_FALSE(dialog->GetDlgItem(kTransitionSwap)->isVisibleTo(dialog.get()));
    EXPECT_EQ(startWnd->GetHomeFrame(), startFrame);
    EXPECT_EQ(endWnd->GetHomeFrame(), endFrame);

    ChooseRow(*dialog, 31); // a rotation ends where it began
    EXPECT_EQ(endWnd->GetHomeFrame(), startFrame);
}

TEST_F(TransitionDialog, PreviewGeneratesOnceAndOkOnlyRetimesForNewSeconds) {
    auto dialog = Open(20, 1, 5);
    Click(*dialog, kTransitionStartPreview);
    ASSERT_EQ(dialog->GetGenerationCount(), 1);
    // A reference to the dialog's own list, not a copy, so it is empty as well once TakeFrames has
    // run.
    const TransitionFrames& frames = dialog->GetFrames();
    ASSERT_EQ(frames.size(), 5u);
    CAnmTransitionPreviewWnd* preview = dialog->GetPreviewWindow();
    EXPECT_TRUE(preview->IsPlaying());
    // The play list holds the addresses of the dialog's frames in the same order; the preview does
    // not have copies.
    ASSERT_EQ(preview->GetPlayList().size(), 5u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(preview->GetPlayList()[i], frames[i].get());
    EXPECT_FALSE(dialog->GetDlgItem(kTransitionStartPreview)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(kTransitionStopPreview)->isEnabled());

    // The frames are the generator's own for the same request.
    TransitionFrames expected;
    // The same request made without the dialog. The results are compared as composed screens and
    // by delay, step by step.
    TransitionRequest request;
    request.attribute = &attribute;
    request.start = start.get();
    request.end = end.get();
    request.kind = 20;
    request.frames = 5;
    ASSERT_TRUE(GenerateTransition(expected, request, nullptr));
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(MaxDifference(*ScreenAt(frames, attribute, i), *ScreenAt(expected, attribute, i)),
                  0);
        EXPECT_EQ(frames[i]->GetDelay(), expected[i]->GetDelay());
    }

    Click(*dialog, kTransitionStopPreview);
    EXPECT_FALSE(preview->IsPlaying());
    EXPECT_TRUE(dialog->GetDlgItem(kTransitionStartPreview)->isEnabled());
    // Nothing changed since the first start, so the frames are played again and the count of
    // generations stays at 1.
    Click(*dialog, kTransitionStartPreview);
    EXPECT_EQ(dialog->GetGenerationCount(), 1);
    // The end of a pass gives the start button back.
    platform::SendMessage(dialog.get(), WM_ANM_TRANSITIONPASS);
    EXPECT_TRUE(dialog->GetDlgItem(kTransitionStartPreview)->isEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(kTransitionStopPreview)->isEnabled());

    // One step up turns 1 second into 2. New seconds change the delays but not the pictures, so OK
    // adjusts the frames it has instead of generating them again.
    QTest::keyClick(Box(*dialog, kTransitionSeconds), Qt::Key_Up);
    EXPECT_EQ(dialog->GetSeconds(), 2);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetGenerationCount(), 1);
    TransitionFrames taken = dialog->TakeFrames();
    ASSERT_EQ(taken.size(), 5u);
    // 2 seconds are 200 hundredths, summed over the five frames.
    EXPECT_EQ(TotalDelay(taken), 200);
    // Taking the frames passes ownership to the caller and leaves the dialog with none.
    EXPECT_TRUE(dialog->GetFrames().empty());

    const CAnmDirectories stored = Stored();
    EXPECT_EQ(stored.transition_type, 20);
    EXPECT_EQ(stored.transition_time, 2);
    EXPECT_EQ(stored.transition_frame, 5);
}

TEST_F(TransitionDialog, ASwappedEffectPlaysBackwards) {
    auto dialog = Open(261, 1, 4);
    Click(*dialog, kTransitionSwap);
    Click(*dialog, kTransitionStartPreview);
    CAnmTransitionPreviewWnd* preview = dialog->GetPreviewWindow();
    ASSERT_EQ(dialog->GetFrames().size(), 4u);
    // The list keeps its order and the window plays it from the back, so the first frame shown is
    // the last one generated.
    EXPECT_TRUE(preview->IsReversed());
    EXPECT_EQ(preview->GetCurrentFrame(), dialog->GetFrames().back().get());
    // Swapping back while up to date hands the list over again, forwards.
    Click(*dialog, kTransitionStopPreview);
    Click(*dialog, kTransitionSwap);
    Click(*dialog, kTransitionStartPreview);
    // A swap changes the direction and not the frames, so going forwards again costs no
    // generation.
    EXPECT_EQ(dialog->GetGenerationCount(), 1);
    EXPECT_FALSE(preview->IsReversed());
    EXPECT_EQ(preview->GetPlayList().front(), dialog->GetFrames().front().get());
}

TEST_F(TransitionDialog, RefusedCountsKeepTheDialogOpen) {
    auto dialog = Open(20, 1, 20);
    // The box itself accepts 101; the range is checked when the dialog reads it on OK.
    Box(*dialog, kTransitionFrames)->SetPosition(101);
    dialog->accept();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter an integer between 2 and 100.");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->GetFrames().empty());

    // Blend needs three frames: the generator's refusal, and an empty preview.
    ChooseRow(*dialog, 14);
    // 2 is within the dialog's range of 2 to 100, so this refusal comes from the generator. The
    // expected text is asked for with the same figures: an 8 x 6 screen, kind 1, which is row 14,
    // and 2 frames.
    Box(*dialog, kTransitionFrames)->SetPosition(2);
    Click(*dialog, kTransitionStartPreview);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.back().toStdString(), CheckTransitionFrames(8, 6, 1, 2).message);
    EXPECT_FALSE(dialog->GetPreviewWindow()->IsPlaying());
    EXPECT_TRUE(dialog->GetPreviewWindow()->GetPlayList().empty());
    // OK tries again, is refused again and adds a third message.
    dialog->accept();
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(TransitionDialog, CancelDeletesTheFramesAndKeepsTheLastTakenValues) {
    auto dialog = Open(20, 1, 20);
    Box(*dialog, kTransitionFrames)->SetPosition(5);
    Click(*dialog, kTransitionStartPreview);
    ASSERT_EQ(dialog->GetFrames().size(), 5u);
    // Typed but never read: Cancel keeps the value the preview read.
    Box(*dialog, kTransitionFrames)->SetPosition(50);
    dialog->reject();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->GetFrames().empty());
    // The play list points at the dialog's frames, so it has to be emptied along with them.
    EXPECT_TRUE(dialog->GetPreviewWindow()->GetPlayList().empty());
    // Starting the preview read 5 from the box; the 50 set afterwards was not read before Cancel.
    EXPECT_EQ(Stored().transition_frame, 5);
}

TEST_F(TransitionDialog, WithoutAnEndPictureTheEndIsTheClearBackground) {
    auto dialog = Open(17, 1, 3, false);
    ImageFrame* endFrame = dialog->GetEndWindow()->GetHomeFrame();
    ASSERT_TRUE(endFrame);
    // A missing end is shown as a transparent frame, not as a missing one.
    EXPECT_TRUE(endFrame->IsTransparent());
    dialog->accept();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const TransitionFrames frames = dialog->TakeFrames();
    ASSERT_EQ(frames.size(), 3u);
    // The frames handed over cover the full 8 x 6 screen from its corner.
    for (const auto& frame : frames) {
        EXPECT_EQ(frame->GetLeft(), 0);
        EXPECT_EQ(frame->GetTop(), 0);
        EXPECT_EQ(frame->GetWidth(), 8);
        EXPECT_EQ(frame->GetHeight(), 6);
    }
}

TEST_F(TransitionDialog, ProgressTipsAndHelp) {
    auto dialog = Open(20, 1, 20);
    auto* percent = static_cast<QLabel*>(dialog->GetDlgItem(kTransitionPercent));
    EXPECT_FALSE(percent->isVisibleTo(dialog.get()));
    // Sent by hand in place of a running generation: frame 5 of 20 is 25 percent. The text has a
    // space before the number.
    platform::SendMessage(dialog.get(), WM_ANM_TRANSITIONFRAME, 5);
    EXPECT_EQ(percent->text(), " 25%");
    EXPECT_EQ(static_cast<QProgressBar*>(dialog->GetDlgItem(kTransitionProgress))->value(), 25);

    EXPECT_EQ(dialog->GetDlgItem(kTransitionKind)->toolTip(), "Transition type");
    EXPECT_EQ(dialog->GetDlgItem(kTransitionStartPreview)->toolTip(),
              "Start preview of transition.");
    EXPECT_EQ(dialog->GetDlgItem(kTransitionStopPreview)->toolTip(), "Stop preview of transition.");
    Click(*dialog, kTransitionHelp);
    EXPECT_EQ(platform::HelpService::instance().last_request(),
              (platform::HelpRequest{platform::HELP_CONTEXT, 0x20094}));
}

TEST_F(TransitionDialog, AnEmptyScreenOpensWithoutWindowsAndOkFails) {
    // The screen is emptied before the dialog is built, and the dialog is built directly because
    // Open would pass a start picture.
    attribute.SetWidth(0);
    attribute.SetHeight(0);
    auto dialog = std::make_unique<CAnmTransitionDialog>(&attribute, nullptr, nullptr, settings);
    dialog->SetMessageBox([this](const QString& text) { messages.push_back(text); });
    EXPECT_EQ(dialog->GetStartWindow(), nullptr);
    Click(*dialog, kTransitionStopPreview); // disabled: nothing happens
    // With no screen to generate for, OK gives the general failure message once and does not
    // accept.
    dialog->accept();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().toStdString(), kTransitionFailed);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}
