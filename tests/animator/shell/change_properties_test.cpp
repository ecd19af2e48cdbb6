/*
 * Checks how chosen properties are applied to several frames at once, on three levels: the bare
 * values against a context, the dialog driven by clicks and typed text, and the menu command with
 * the dialog replaced by a hook. The first two levels share the sample numbers of the two helpers
 * below, so the limits they expect can be traced back to those. The command tests build a real
 * document instead, select its frames, run the command and read the frames before and after undo.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/shell/anm_change_properties_dlg.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_frame_commands.h"
#include "animator/shell/anm_spin_edit.h"
#include "animator/views/child_frame.h"
#include "animator/views/view_fixtures.h"

namespace {

// The numbers are all different so that a test can tell which limit was used: 16 colours means the
// global palette counted, 4 the palette the frames share, -60 the widest selected frame and 120
// the screen.
AnmPropertiesContext Context(bool samePalette, bool globalPalette) {
    AnmPropertiesContext context;
    context.samePalette = samePalette;
    context.globalPalette = globalPalette;
    context.screenWidth = 120;
    context.screenHeight = 90;
    context.largestWidth = 60;
    context.largestHeight = 30;
    context.globalColors = 16;
    context.commonColors = 4;
    return context;
}

// Leaves every apply flag alone, since the tests count on starting with nothing ticked. Palette 1
// means that the frames keep their palettes and 0 that they move to the global one.
AnmFrameProperties Initial() {
    AnmFrameProperties initial;
    initial.width = 40;
    initial.height = 20;
    initial.left = 10;
    initial.top = 10;
    initial.transparency = 0;
    initial.interlace = 0;
    initial.delayMs = 100;
    initial.palette = 1;
    initial.disposal = 2;
    return initial;
}

TEST(FrameProperties, TheTransparentIndexAppliesOnlyWithOneKnownPalette) {
    struct Case {
        bool samePalette, tickPalette;
        int palette;
        bool enabled;
        int colours;
    };
    // The last column is the number of colours an index may choose from. It is 4 or 16 when one
    // palette is known to hold for all frames, and 256 when none is.
    const Case cases[] = {
        {true, false, 1, true, 4},     // the frames share a palette
        {false, false, 1, false, 256}, // different palettes, no palette change
        {false, true, 1, false, 256},  // each keeps its own
        {false, true, 0, true, 16},    // all move to the global palette
        {true, true, 0, true, 16},
    };
    for (const Case& c : cases) {
        AnmFrameProperties p = Initial();
        p.apply[kAnmPropTransparency] = true;
        p.transparency = 1;
        p.apply[kAnmPropPalette] = c.tickPalette;
        p.palette = c.palette;
        const AnmPropertiesContext context = Context(c.samePalette, true);
        EXPECT_EQ(p.IndexEnabled(context), c.enabled) << c.samePalette << c.tickPalette;
        EXPECT_EQ(p.IndexColorCount(context), c.colours) << c.samePalette << c.tickPalette;
        // "No" never applies an index.
        p.transparency = 0;
        EXPECT_FALSE(p.IndexEnabled(context));
    }
}

TEST(FrameProperties, OnlyTickedValuesAreCheckedAndInTheirOrder) {
    const AnmPropertiesContext context = Context(true, true);
    AnmFrameProperties p = Initial();
    p.delayMs = 70000;
    p.left = -500;
    EXPECT_FALSE(p.FirstInvalid(context)); // nothing ticked, nothing applied
    p.apply[kAnmPropDelay] = true;
    p.apply[kAnmPropLeft] = true;
    // Both ticked values are out of range. Left is reported although Delay was ticked first, so
    // the order is that of the fields and not that of the ticks.
    EXPECT_EQ(p.FirstInvalid(context), kAnmFieldLeft);
    p.left = -60; // the widest selected frame may stand out to the left
    EXPECT_EQ(p.FirstInvalid(context), kAnmFieldDelay);
    p.apply[kAnmPropWidth] = true; // ... or the new width
    // The new width of 40 now replaces the widest frame's 60 as the limit, so the -60 accepted a
    // moment ago is refused again, ahead of the delay.
    EXPECT_EQ(p.FirstInvalid(context), kAnmFieldLeft);
}

class ChangePropertiesDialog : public ::testing::Test {
  protected:
    void make(const AnmPropertiesContext& context) {
        dialog = std::make_unique<CAnmChangePropertiesDlg>(context, Initial());
        dialog->show();
        // Refusals go into a list, so that a test can count them and compare their text.
        dialog->showMessage = [this](const QString& text) { messages.push_back(text); };
    }
    /// Clicks a box or a radio button on its indicator.
    static void click(QAbstractButton* button) {
        // A check box reacts only over its indicator and label, so a click in the middle of a
        // stretched one could miss. Six pixels from the left edge lands on the indicator.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // This is a real click and so a toggle: calling it a second time for the same property takes
    // the tick away again.
    void tick(AnmFrameProperty property) { click(dialog->Check(property)); }

    std::unique_ptr<CAnmChangePropertiesDlg> dialog;
    QStringList messages;
};

TEST_F(ChangePropertiesDialog, ControlsFollowTheTicksAndThePositionLimitFollowsTheWidth) {
    make(Context(true, false));
    // No global palette: the palette choice is never offered.
    EXPECT_FALSE(dialog->Check(kAnmPropPalette)->isEnabled());
    EXPECT_FALSE(dialog->Edit(kAnmFieldWidth)->isEnabled());
    tick(kAnmPropWidth);
    EXPECT_TRUE(dialog->Edit(kAnmFieldWidth)->isEnabled());
    dialog->Edit(kAnmFieldWidth)->SetText("100");
    tick(kAnmPropLeft);
    // The lower limit is the ticked width, 100, negated; the upper one is the screen width.
    EXPECT_EQ(dialog->Edit(kAnmFieldLeft)->Low(), -100);
    EXPECT_EQ(dialog->Edit(kAnmFieldLeft)->High(), 120);
    tick(kAnmPropWidth);
    // Without the tick on Width, the limit falls back to the widest selected frame, 60.
    EXPECT_EQ(dialog->Edit(kAnmFieldLeft)->Low(), -60);
    // The index is offered with "Yes" and a shared palette.
    tick(kAnmPropTransparency);
    EXPECT_FALSE(dialog->Edit(kAnmFieldIndex)->isEnabled());
    click(dialog->Transparency()->button(1));
    EXPECT_TRUE(dialog->Edit(kAnmFieldIndex)->isEnabled());
    // Four shared colours give the indices 0 to 3.
    EXPECT_EQ(dialog->Edit(kAnmFieldIndex)->High(), 3);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ChangePropertiesDialog, ARefusedValueKeepsTheDialogOpen) {
    // Height starts at 20 and unticked, so the refusals below come only from what is typed after
    // the tick.
    make(Context(false, true));
    tick(kAnmPropHeight);
    dialog->Edit(kAnmFieldHeight)->SetText("5000");
    dialog->accept();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // Stops the test here if no message came, because the next line reads the first entry.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Please enter an integer between 1 and 2048.");
    dialog->Edit(kAnmFieldHeight)->SetText("x");
    dialog->accept();
    // Text that is no number gets a message without a range.
    EXPECT_EQ(messages.last(), "Please enter an integer.");
    // An unticked value out of range is not applied and does not hold the user.
    dialog->Edit(kAnmFieldHeight)->SetText("50");
    dialog->Edit(kAnmFieldDelay)->SetText("99999");
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetProperties().height, 50);
    EXPECT_TRUE(dialog->GetProperties().apply[kAnmPropHeight]);
    EXPECT_FALSE(dialog->GetProperties().apply[kAnmPropDelay]);
}

/// Two frames with different palettes on a 100 x 80 screen that keeps its size, both
/// selected, with the dialog replaced by a chosen answer.
class ChangePropertiesCommand : public ::testing::Test {
  protected:
    // Row 0 holds the attribute row, so the two image frames are rows 1 and 2. The palette is
    // changed before the window and the commands are built on the document.
    void SetUp() override {
        std::vector<std::unique_ptr<ImageFrame>> frames;
        frames.push_back(anm_view_test::ColourFrame(nullptr, 40, 20, 1, 10, 10));
        frames.push_back(anm_view_test::ColourFrame(nullptr, 30, 30, 2, 0, 0));
        anm_view_test::MakeAnimation(doc_, 100, 80, std::move(frames));
        // The second frame's palette differs in one colour.
        dColormap other(4);
        static_cast<ImageFrame*>(doc_.GetFrameAt(2))->GetPalette(other);
        // One changed entry out of four is enough for the frames to count as having different
        // palettes.
        other.set_color(3, 1, 2, 3, 255);
        static_cast<ImageFrame*>(doc_.GetFrameAt(2))->ConvertToPalette(other, false);
        child_ = std::make_unique<CChildFrame>(&doc_);
        AnmFrameCommandHooks hooks;
        // Stands in for the dialog: it keeps what the command passed in and returns the answer the
        // test has set. An empty answer means Cancel.
        hooks.change_properties = [this](const AnmPropertiesContext& context,
                                         const AnmFrameProperties& initial) {
            seen_ = context;
            initial_ = initial;
            return answer_;
        };
        commands_ = std::make_unique<CAnmFrameCommands>(doc_, *child_->GetView(), hooks);
        doc_.SelectRow(1, true);
        doc_.SelectRow(2, true);
    }
    ImageFrame* frame(int row) const { return static_cast<ImageFrame*>(doc_.GetFrameAt(row)); }

    CAnmDoc doc_;
    // The members are destroyed in reverse order, so the commands go before the window whose view
    // they were given, and the window before the document.
    std::unique_ptr<CChildFrame> child_;
    std::unique_ptr<CAnmFrameCommands> commands_;
    std::optional<AnmFrameProperties> answer_;
    AnmPropertiesContext seen_;
    AnmFrameProperties initial_;
};

TEST_F(ChangePropertiesCommand, AppliesTheTickedPropertiesToEverySelectedFrameAsOneStep) {
    AnmFrameProperties chosen;
    chosen.apply[kAnmPropWidth] = chosen.apply[kAnmPropDelay] = true;
    chosen.apply[kAnmPropTransparency] = true;
    chosen.width = 50;
    chosen.delayMs = 125;
    chosen.transparency = 1;
    chosen.index = 3;
    answer_ = chosen;
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_CHANGE_PROPERTIES));
    // What the dialog was given: the selection's limits and the first frame's values.
    EXPECT_FALSE(seen_.samePalette);
    // The width of 40 comes from the first frame and the height of 30 from the second: each
    // maximum is taken on its own.
    EXPECT_EQ(seen_.largestWidth, 40);
    EXPECT_EQ(seen_.largestHeight, 30);
    EXPECT_EQ(seen_.screenWidth, 100);
    EXPECT_EQ(initial_.left, 10);
    EXPECT_EQ(initial_.delayMs, 0);
    for (int row : {1, 2}) {
        EXPECT_EQ(frame(row)->GetWidth(), 50) << row;
        // Frames hold the delay in hundredths of a second, so 125 ms becomes 12 and the remainder
        // is dropped.
        EXPECT_EQ(frame(row)->GetDelay(), 12) << row;
        EXPECT_TRUE(frame(row)->IsTransparent()) << row;
        // Different palettes: no index is applied.
        EXPECT_NE(frame(row)->GetTransparentIndex(), 3) << row;
    }
    EXPECT_EQ(frame(2)->GetHeight(), 30); // not ticked
    commands_->Undo();
    EXPECT_EQ(frame(1)->GetWidth(), 40);
    EXPECT_EQ(frame(2)->GetWidth(), 30);
    EXPECT_EQ(frame(1)->GetDelay(), 0);
    EXPECT_FALSE(frame(2)->IsTransparent());
    // A single undo has emptied the history, which shows that three properties on two frames made
    // one step.
    EXPECT_FALSE(doc_.GetUndoManager().CanUndo());
}

TEST_F(ChangePropertiesCommand, CancelChangesNothingAndMakesNoStep) {
    answer_.reset();
    // The command still counts as handled when the user cancels; only the document stays as it
    // was.
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_CHANGE_PROPERTIES));
    EXPECT_EQ(frame(1)->GetWidth(), 40);
    EXPECT_FALSE(doc_.GetUndoManager().CanUndo());
    // Only a comment or no image frame selected: the command is off.
    doc_.SelectRow(1, false);
    doc_.SelectRow(2, false);
    struct Probe : platform::CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(bool on) override { enabled = on; }
        // Starts as true, so that a false at the end can only come from the command's own call to
        // Enable.
        bool enabled = true;
    } probe(ID_ANM_CHANGE_PROPERTIES);
    commands_->OnUpdateCommand(probe);
    EXPECT_FALSE(probe.enabled);
}

} // namespace
