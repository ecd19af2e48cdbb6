/*
 * Runs the Add Animation Effect command end to end on a small document: the command's hook builds
 * the real transition dialog, a function chosen by the test works it, and the generated frames go
 * into the document beside the selected one. The document starts with three rows, of which red is
 * row 1 and blue row 2. A test selects rows, says with Choose what the user will do, and runs the
 * command; the frame pointers kept by the fixture then show the resulting order.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <functional>
#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_directories.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_frame_commands.h"
#include "animator/transition_dialog/anm_transition_dialog.h"
#include "animator/transition_dialog/anm_up_down_edit.h"
#include "animator/views/child_frame.h"
#include "animator/views/view_fixtures.h"
#include "support/settings_sandbox.h"

namespace {

// Notes the last Enable call that the update handler makes. It starts out false, so a command the
// handler leaves alone reads as disabled.
struct EnableProbe : platform::CCmdUI {
    using CCmdUI::CCmdUI;
    void Enable(bool on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    bool enabled = false;
};

/// Two full-screen frames, red then blue, on a 16 x 12 screen, whose Add Animation Effect
/// runs the real dialog, driven by each test in place of the user.
class AddAnimationEffect : public ::testing::Test {
  protected:
    void SetUp() override {
        settings_.LoadSectionName();
        std::vector<std::unique_ptr<ImageFrame>> frames;
        frames.push_back(anm_view_test::ColourFrame(nullptr, 16, 12, 1, 0, 0));
        frames.push_back(anm_view_test::ColourFrame(nullptr, 16, 12, 3, 0, 0));
        anm_view_test::MakeAnimation(doc_, 16, 12, std::move(frames));
        // The document took the frames over in MakeAnimation; these are borrowed pointers, kept to
        // tell the frames apart after an insertion.
        red_ = doc_.GetFrameAt(1);
        blue_ = doc_.GetFrameAt(2);
        child_ = std::make_unique<CChildFrame>(&doc_);
        AnmFrameCommandHooks hooks;
        hooks.add_effect = [this](AttributeFrame& attribute, const dDirectImage* start,
                                  const dDirectImage* end, TransitionFrames& frames,
                                  bool& swapped) {
            // Whether the command found a frame after the selected one to lead the transition to.
            hadEnd_ = end != nullptr;
            CAnmTransitionDialog dialog(&attribute, start, end, settings_);
            // No message is expected from the dialog, so one fails the test with its text.
            dialog.SetMessageBox([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
            // The dialog's modal loop is not started: the user's part runs straight through and
            // has called accept() or reject() by the time result() is read.
            user_(dialog);
            if (dialog.result() != QDialog::Accepted) return false;
            frames = dialog.TakeFrames();
            swapped = dialog.IsSwapped();
            // The frames are moved on to the command, so only their addresses are noted, in the
            // order the dialog made them.
            for (const auto& frame : frames)
                generated_.push_back(frame.get());
            return true;
        };
        commands_ = std::make_unique<CAnmFrameCommands>(doc_, *child_->GetView(), hooks);
    }
    // The commands were given the child's view, and the child the document, so they go in that
    // order.
    void TearDown() override {
        commands_.reset();
        child_.reset();
    }

    /// The user's part: the kind row, the frame count, a preview, then OK or Cancel.
    void Choose(int row, int frames, bool swap, bool ok) {
        // Copies the choices, because the function runs later, when the command opens the dialog
        // and Choose has long returned.
        user_ = [=](CAnmTransitionDialog& dialog) {
            static_cast<QComboBox*>(dialog.GetDlgItem(kTransitionKind))->setCurrentIndex(row);
            static_cast<CAnmUpDownEdit*>(dialog.GetDlgItem(kTransitionFrames))->SetPosition(frames);
            if (swap) dialog.OnSwap();
            static_cast<QPushButton*>(dialog.GetDlgItem(kTransitionStartPreview))->click();
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        };
    }
    // Sets each row one way or the other, so no selection of an earlier step is left over.
    void SelectOnly(int row) {
        for (int r = 0; r < doc_.GetFrameCount(); ++r)
            doc_.SelectRow(r, r == row);
    }
    bool Enabled() {
        EnableProbe probe(ID_ANM_ADD_EFFECT);
        commands_->OnUpdateCommand(probe);
        return probe.enabled;
    }

    SettingsSandbox sandbox_;
    CAnmDirectories settings_;
    CAnmDoc doc_;
    AnmFrame* red_ = nullptr;
    AnmFrame* blue_ = nullptr;
    std::unique_ptr<CChildFrame> child_;
    std::unique_ptr<CAnmFrameCommands> commands_;
    std::function<void(CAnmTransitionDialog&)> user_;
    std::vector<AnmFrame*> generated_;
    bool hadEnd_ = false;
};

} // namespace

TEST_F(AddAnimationEffect, OkInsertsTheFramesBetweenThePairAsOneStep) {
    SelectOnly(1);
    Choose(14, 4, false, true); // Blend
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_ADD_EFFECT));
    EXPECT_TRUE(hadEnd_);
    ASSERT_EQ(generated_.size(), 4u);
    // Three rows and four new ones; they fill rows 2 to 5 and push blue from row 2 to row 6.
    ASSERT_EQ(doc_.GetFrameCount(), 7);
    EXPECT_EQ(doc_.GetFrameAt(1), red_);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(doc_.GetFrameAt(2 + i), generated_[size_t(i)]);
        EXPECT_EQ(static_cast<ImageFrame*>(doc_.GetFrameAt(2 + i))->GetName(), "Transition");
        EXPECT_TRUE(doc_.IsRowSelected(2 + i));
    }
    EXPECT_EQ(doc_.GetFrameAt(6), blue_);
    // Row 14 of the list was chosen, yet 1 is stored: the setting is not the row number.
    EXPECT_EQ(settings_.transition_type, 1);

    commands_->Undo();
    ASSERT_EQ(doc_.GetFrameCount(), 3);
    EXPECT_EQ(doc_.GetFrameAt(2), blue_);
    // A single Undo took four frames out and emptied the history, so the insertion was one step.
    EXPECT_FALSE(doc_.GetUndoManager().CanUndo());
    commands_->Redo();
    EXPECT_EQ(doc_.GetFrameCount(), 7);
}

TEST_F(AddAnimationEffect, CancelChangesNothing) {
    SelectOnly(1);
    Choose(3, 5, false, false);
    // True although nothing was inserted: the command counts as handled when the user cancels,
    // too.
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_ADD_EFFECT));
    EXPECT_EQ(doc_.GetFrameCount(), 3);
    EXPECT_FALSE(doc_.GetUndoManager().CanUndo());
}

TEST_F(AddAnimationEffect, ASwappedEffectRunsBackwardsIntoTheSelectedFrame) {
    SelectOnly(1);
    Choose(15, 3, true, true); // Blur, swapped
    commands_->AddAnimationEffect();
    ASSERT_EQ(generated_.size(), 3u);
    ASSERT_EQ(doc_.GetFrameCount(), 6);
    // The swap puts the frames before the selected one and turns their order round: the last
    // generated comes first, and generated_[0] ends up next to red.
    EXPECT_EQ(doc_.GetFrameAt(1), generated_[2]);
    EXPECT_EQ(doc_.GetFrameAt(2), generated_[1]);
    EXPECT_EQ(doc_.GetFrameAt(3), generated_[0]);
    EXPECT_EQ(doc_.GetFrameAt(4), red_);
    EXPECT_EQ(doc_.GetFrameAt(5), blue_);
}

TEST_F(AddAnimationEffect, OnTheLastFrameTheTransitionIsAppended) {
    SelectOnly(2);
    Choose(0, 3, false, true);
    commands_->AddAnimationEffect();
    // Blue has no follower, so the dialog gets a start picture alone; the three frames take rows 3
    // to 5.
    EXPECT_FALSE(hadEnd_);
    ASSERT_EQ(doc_.GetFrameCount(), 6);
    EXPECT_EQ(doc_.GetFrameAt(2), blue_);
    EXPECT_EQ(doc_.GetFrameAt(5), generated_.back());
}

TEST_F(AddAnimationEffect, EnabledForExactlyOneImageRow) {
    SelectOnly(1);
    EXPECT_TRUE(Enabled());
    doc_.SelectRow(2, true);
    EXPECT_FALSE(Enabled());
    SelectOnly(0);
    EXPECT_FALSE(Enabled());
    SelectOnly(2);
    // Row 2 is a valid choice, as the test above shows, so it is the missing add_effect hook that
    // disables the command here.
    commands_ =
        std::make_unique<CAnmFrameCommands>(doc_, *child_->GetView(), AnmFrameCommandHooks{});
    EXPECT_FALSE(Enabled());
}
