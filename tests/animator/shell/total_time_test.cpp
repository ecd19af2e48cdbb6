/*
 * Checks the total time dialog by itself, then the command that scales the frame delays by the
 * factor it yields. In the dialog the factor and the seconds are two views of one value, tied by
 * the current time given to the constructor, and an edit of either rewrites the other. The command
 * tests put a hook in the dialog's place: it records the time and the zero-delay flag it is handed
 * and returns a prepared answer, which the command applies to the document as one undoable step.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/image_frame.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_frame_commands.h"
#include "animator/shell/anm_spin_edit.h"
#include "animator/shell/anm_total_time_dlg.h"
#include "animator/views/child_frame.h"
#include "animator/views/view_fixtures.h"
#include "support/busy_machine.h"

namespace {

TEST(TotalTimeDialog, EachEditFollowsTheOtherAndTheFactorKeepsOneDecimal) {
    CAnmTotalTimeDlg dialog(2.0, false);
    EXPECT_EQ(dialog.CurrentLabel()->text(), "2.000");
    EXPECT_EQ(dialog.FactorEdit()->text(), "1.0");
    EXPECT_EQ(dialog.SecondsEdit()->text(), "2.000");
    EXPECT_FALSE(dialog.Caution()->text().contains("is 0 msec"));

    // 2 times the current 2.000 seconds gives 4.000, and the typed text itself is rewritten with
    // one decimal.
    dialog.FactorEdit()->SetText("2");
    EXPECT_EQ(dialog.SecondsEdit()->text(), "4.000");
    EXPECT_EQ(dialog.FactorEdit()->text(), "2.0");
    EXPECT_DOUBLE_EQ(dialog.GetFactor(), 2.0);

    // A time whose factor is not a multiple of 0.1 settles on the rounded factor's time.
    dialog.SecondsEdit()->SetText("2.3");
    // 2.3 / 2.0 is 1.15, which is kept as 1.1; the seconds are then worked out again as 1.1 * 2.0
    // = 2.200.
    EXPECT_EQ(dialog.FactorEdit()->text(), "1.1");
    EXPECT_EQ(dialog.SecondsEdit()->text(), "2.200");
    EXPECT_DOUBLE_EQ(dialog.GetFactor(), 1.1);

    // Text that is not a number counts as 0.
    dialog.FactorEdit()->SetText("abc");
    EXPECT_EQ(dialog.SecondsEdit()->text(), "0.000");
    EXPECT_DOUBLE_EQ(dialog.GetFactor(), 0.0);
    // The arrows step whole factors.
    dialog.FactorEdit()->SetText("3.0");
    // From 3.0 one step leads to 4.0, and 4.0 * 2.0 seconds is 8.000.
    dialog.FactorEdit()->stepBy(1);
    EXPECT_EQ(dialog.SecondsEdit()->text(), "8.000");
}

TEST(TotalTimeDialog, TheEditBeingTypedInTakesItsTextWhenTheTypingEnds) {
    CAnmTotalTimeDlg dialog(2.0, false);
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus needs an active window, and the rewriting checked below depends on the field
    // losing focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test_support::kBusyMachineWaitMs));
    AnmSpinEdit* seconds = dialog.SecondsEdit();
    seconds->setFocus();
    QTest::keyClick(seconds, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(seconds, "2.3");
    // While the field has focus its text stays as typed, though the factor already follows.
    // Rewriting it at once would disturb the typing; Tab brings the settled 2.200.
    EXPECT_EQ(seconds->text(), "2.3");
    EXPECT_EQ(dialog.FactorEdit()->text(), "1.1");
    QTest::keyClick(seconds, Qt::Key_Tab);
    EXPECT_EQ(seconds->text(), "2.200");
    EXPECT_DOUBLE_EQ(dialog.GetFactor(), 1.1);
}

TEST(TotalTimeDialog, AFrameWithoutDelayAddsTheCaution) {
    CAnmTotalTimeDlg dialog(0.01, true);
    EXPECT_EQ(dialog.CurrentLabel()->text(), "0.010");
    EXPECT_TRUE(dialog.Caution()->text().contains(
        "When the delay time for a frame is 0 msec, the frame would be treated"));
}

/// Three frames of delays 0, 10 and 20 with the dialog replaced by a chosen answer.
class TotalTimeCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::unique_ptr<ImageFrame>> frames;
        for (int delay : {0, 10, 20}) {
            frames.push_back(anm_view_test::ColourFrame(nullptr, 10, 10, 1, 0, 0));
            frames.back()->SetDelay(delay);
        }
        anm_view_test::MakeAnimation(doc_, 20, 20, std::move(frames));
        // The command object works on the view, so the child frame has to exist before it.
        child_ = std::make_unique<CChildFrame>(&doc_);
        AnmFrameCommandHooks hooks;
        hooks.total_time_factor = [this](double seconds, bool hadZero) {
            seconds_ = seconds;
            hadZero_ = hadZero;
            return answer_;
        };
        commands_ = std::make_unique<CAnmFrameCommands>(doc_, *child_->GetView(), hooks);
    }
    std::vector<int> delays() const {
        std::vector<int> result;
        // Counts image frames only and converts each number to its document row, so the cast never
        // meets a frame of another kind.
        for (int n = 0; n < doc_.GetImageFrameCount(); ++n)
            result.push_back(
                static_cast<ImageFrame*>(doc_.GetFrameAt(doc_.GetImageFrameRow(n)))->GetDelay());
        return result;
    }

    // Declared before the child frame and the commands that refer to it, so that it is destroyed
    // after them.
    CAnmDoc doc_;
    std::unique_ptr<CChildFrame> child_;
    std::unique_ptr<CAnmFrameCommands> commands_;
    // Empty means that the dialog was cancelled, which is also the state before a test sets it.
    std::optional<double> answer_;
    double seconds_ = 0;
    bool hadZero_ = false;
};

TEST_F(TotalTimeCommand, ScalesEveryDelayAsOneStep) {
    answer_ = 2.0;
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_TOTAL_TIME));
    // A delay of 0 counts as 1 here: 1 + 10 + 20 = 31 hundredths of a second.
    EXPECT_NEAR(seconds_, 0.31, 1e-9);
    EXPECT_TRUE(hadZero_);
    // The zero delay is scaled as 1 as well, so it becomes 2 and not 0.
    EXPECT_EQ(delays(), (std::vector<int>{2, 20, 40}));
    commands_->Undo();
    EXPECT_EQ(delays(), (std::vector<int>{0, 10, 20}));
    // Nothing is left after one Undo, so the three changes were a single step.
    EXPECT_FALSE(doc_.GetUndoManager().CanUndo());
}

TEST_F(TotalTimeCommand, CancelOrAnImpossibleFactorChangesNothing) {
    for (std::optional<double> answer :
         {std::optional<double>(), std::optional<double>(1e300), std::optional<double>(-3.0)}) {
        // No answer, a factor too large for any delay and a negative one are each refused, so
        // every round starts from the same delays.
        answer_ = answer;
        commands_->ChangeTotalTime();
        EXPECT_EQ(delays(), (std::vector<int>{0, 10, 20}));
    }
    // A factor of 0 is an answer, not a cancel: every delay becomes 0.
    answer_ = 0.0;
    commands_->ChangeTotalTime();
    EXPECT_EQ(delays(), (std::vector<int>{0, 0, 0}));
}

} // namespace
