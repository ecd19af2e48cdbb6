/*
 * Checks that undoing and redoing edits puts a document's frame list, frame contents, selection
 * and caret back, and that frames are freed exactly when nothing can bring them back. A typical
 * test records an action while the old state still stands, changes the document, commits the step
 * and then walks the undo manager back and forth. Ownership is followed through a shared count of
 * live frames: a frame belongs to the document while it is in the list, and to an undo action
 * while it is out of it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_undo_frame_lists.h"
#include "animator/document/anm_undo_snapshots.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/doc_fixtures.h"
#include "animator/document/frame_fixtures.h"
#include "animator/settings/anm_app_preferences.h"

using namespace anm_test;

namespace {

// A comment frame that counts how many of its kind are alive, to see who frees frames.
class CountedFrame : public CommentFrame {
  public:
    CountedFrame() { ++alive; }
    // Overrides a virtual destructor, so a frame deleted through a base pointer is counted too.
    ~CountedFrame() override { --alive; }
    // One count for the whole program, so a test that reads it sets it to 0 first.
    static inline int alive = 0;
};

// A fresh document already holds its attribute frame in row 0. That is why frame counts here are
// one more than the frames inserted, and why the first inserted frame is in row 1.
class AnmUndo : public ::testing::Test {
  protected:
    AnmUndo() {
        doc.AddView(&view);
        doc.AddView(&main);
    }

    // One insert step of `count` new counted frames at the end.
    std::vector<AnmFrame*> InsertStep(int count) {
        std::vector<AnmFrame*> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(new CountedFrame);
        // The action gets the same pointers as the document. Which of the two must free them
        // depends on whether the step is done or undone.
        doc.AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(frames, &doc));
        doc.InsertFrames(frames, nullptr, true);
        doc.CommitUndoStep();
        return frames;
    }

    // One step that changes a comment's text.
    void CommentStep(CommentFrame* frame, const std::string& text) {
        // The action must be built before the text changes, as it is what brings the old text back
        // on undo.
        doc.AddUndoAction(std::make_unique<CAnmUndoComment>(frame));
        frame->SetText(text);
        doc.CommitUndoStep();
    }

    CAnmDoc doc;
    FakeFrameView view;
    FakeMainView main;
};

TEST_F(AnmUndo, UndoneInsertFreesItsFramesWhenTheRedoSideIsDropped) {
    CountedFrame::alive = 0;
    InsertStep(3);
    EXPECT_EQ(CountedFrame::alive, 3);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetFrameCount(), 1);
    EXPECT_EQ(CountedFrame::alive, 3); // held by the action, ready for redo
    // A new step makes the undone one unreachable, so its three frames are freed while one is
    // added: 3 + 1 - 3 leaves 1.
    InsertStep(1);                     // drops the redo side
    EXPECT_EQ(CountedFrame::alive, 1);
}

TEST_F(AnmUndo, DeleteFreesItsFramesWhenItFallsOffTheUndoSide) {
    CountedFrame::alive = 0;
    std::vector<AnmFrame*> frames = InsertStep(3);
    doc.DeleteFrames({frames[0], frames[1]});
    doc.CommitUndoStep();
    ASSERT_EQ(doc.GetFrameCount(), 2);
    // Two frames have left the list but stay alive in the delete action, which may still have to
    // put them back.
    EXPECT_EQ(CountedFrame::alive, 3);
    auto* kept = static_cast<CommentFrame*>(frames[2]);
    // As many further steps as the manager holds push both the insert and the delete off the old
    // end. The delete takes its two frames with it; the insert must not free the third, which is
    // still in the document.
    for (int i = 0; i < doc.GetUndoManager().GetMaximum(); ++i)
        CommentStep(kept, "step " + std::to_string(i));
    EXPECT_EQ(CountedFrame::alive, 1);
}

TEST_F(AnmUndo, DeleteUndoAndRedoRestoreOrderAndSelection) {
    std::vector<AnmFrame*> frames = InsertStep(3);
    view.caret = frames[1];
    // DeleteFrames records its own action, so only the commit is left to the caller.
    doc.DeleteFrames({frames[1]});
    doc.CommitUndoStep();
    EXPECT_EQ(doc.GetFrameIndex(frames[1]), -1);
    EXPECT_EQ(view.GetCaretIndex(), 2); // the old row, now frames[2]

    doc.GetUndoManager().Undo();
    // The frame returns between its old neighbours, not at the end, and it alone is selected.
    EXPECT_EQ(doc.GetFrames(),
              (std::vector<AnmFrame*>{doc.GetAttributeFrame(), frames[0], frames[1], frames[2]}));
    EXPECT_EQ(view.selected, std::set<AnmFrame*>{frames[1]});
    EXPECT_EQ(view.GetCaretFrame(), frames[1]);

    doc.GetUndoManager().Redo();
    EXPECT_EQ(doc.GetFrameCount(), 3);
    EXPECT_EQ(view.GetCaretIndex(), 2);
}

TEST_F(AnmUndo, InvertOrderUndoLeavesTheFramesSelectedAndTheFirstCurrent) {
    std::vector<AnmFrame*> frames = InsertStep(3);
    // Takes the frames in their old order, so it has to come before SetFrameOrder.
    doc.AddUndoAction(std::make_unique<CAnmUndoReorderFrames>(frames, &doc));
    // The new order is the full list, with the attribute frame kept in row 0.
    doc.SetFrameOrder({doc.GetAttributeFrame(), frames[2], frames[1], frames[0]});
    doc.UpdateAllViews(nullptr, kAnmHintListChanged);
    doc.CommitUndoStep();

    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetFrameAt(1), frames[0]);
    EXPECT_EQ(doc.GetFrameAt(3), frames[2]);
    EXPECT_EQ(view.selected, std::set<AnmFrame*>(frames.begin(), frames.end()));
    // In both directions the caret ends on row 1: frames[0] stands there after undo, frames[2]
    // after redo.
    EXPECT_EQ(view.GetCaretFrame(), frames[0]);

    doc.GetUndoManager().Redo();
    EXPECT_EQ(doc.GetFrameAt(1), frames[2]);
    EXPECT_EQ(view.GetCaretFrame(), frames[2]); // forwards: the last given frame
}

TEST_F(AnmUndo, FlipUndoAndRedoReuseTheFirstSnapshot) {
    auto owned = MakeFrame(doc.GetAttributeFrame(), 3, 1, 4);
    ImageFrame* frame = owned.release();
    // The document takes over the released frame; the raw pointer is kept only to look at it.
    doc.InsertFrames({frame}, nullptr, false);
    PseudoPtr before(frame->GetPicture().loader().copy_palette_image());

    doc.AddUndoAction(std::make_unique<CAnmUndoImageFrame>(frame));
    ASSERT_TRUE(frame->Mirror(0));
    doc.CommitUndoStep();
    PseudoPtr flipped(frame->GetPicture().loader().copy_palette_image());
    // If mirroring left the first pixel as it was, the checks below would pass without proving
    // anything.
    ASSERT_NE(flipped->pixels(0)[0], before->pixels(0)[0]);

    // Takes a new copy at each call, so it reads the picture as it is now.
    auto first = [&] {
        return PseudoPtr(frame->GetPicture().loader().copy_palette_image())->pixels(0)[0];
    };
    // The second round shows that undo and redo do not use up or overwrite the stored pictures.
    for (int round = 0; round < 2; ++round) {
        doc.GetUndoManager().Undo();
        EXPECT_EQ(first(), before->pixels(0)[0]);
        doc.GetUndoManager().Redo();
        EXPECT_EQ(first(), flipped->pixels(0)[0]);
    }
    EXPECT_EQ(view.hints.back(), kAnmHintFrameChanged);
}

TEST_F(AnmUndo, UndoOfAnInsertThatFittedTheScreenRestoresScreenAndPositions) {
    AttributeFrame& a = *doc.GetAttributeFrame();
    a.SetWidth(10);
    a.SetHeight(10);
    ImageFrame* old = MakeFrame(&a, 10, 10, 2).release();
    doc.InsertFrames({old}, nullptr, false);

    // Lies partly outside the screen, at -5, -5, so fitting has to grow the screen and also move
    // the frames.
    ImageFrame* pasted = MakeFrame(&a, 4, 4, 2, -5, -5).release();
    doc.AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(std::vector<AnmFrame*>{pasted}, &doc));
    doc.InsertFrames({pasted}, nullptr, true);
    // Must run before the commit, so that a single undo takes back both the insert and the fit.
    ASSERT_TRUE(doc.AutoSizeScreen());
    doc.CommitUndoStep();
    // The frames span -5 to 10, which is 15 wide. All move by 5, so the old frame goes from 0 to 5
    // and the pasted one from -5 to 0.
    EXPECT_EQ(a.GetWidth(), 15);
    EXPECT_EQ(old->GetLeft(), 5);
    EXPECT_EQ(pasted->GetLeft(), 0);

    doc.GetUndoManager().Undo();
    EXPECT_EQ(a.GetWidth(), 10);
    EXPECT_EQ(a.GetHeight(), 10);
    EXPECT_EQ(old->GetLeft(), 0);
    EXPECT_EQ(old->GetTop(), 0);
    EXPECT_EQ(doc.GetFrameCount(), 2);

    doc.GetUndoManager().Redo();
    EXPECT_EQ(a.GetWidth(), 15);
    EXPECT_EQ(old->GetLeft(), 5);
    EXPECT_EQ(doc.GetFrameCount(), 3);
}

TEST_F(AnmUndo, AttributeAndCommentSnapshotsRoundTrip) {
    AttributeFrame& a = *doc.GetAttributeFrame();
    // Called before the setters, since the snapshot must hold the old loop settings.
    doc.RecordAttributeChange(&a);
    a.SetLoopCount(9);
    a.SetInfinite(false);
    doc.CommitUndoStep();
    auto* comment = static_cast<CommentFrame*>(InsertStep(1).front());
    CommentStep(comment, "after");

    doc.GetUndoManager().Undo();
    EXPECT_EQ(comment->GetText(), "");
    // Steps come back newest first: after the text, this undo removes the comment frame and the
    // next one restores the loop settings.
    doc.GetUndoManager().Undo();
    doc.GetUndoManager().Undo();
    EXPECT_EQ(a.GetLoopCount(), 1);
    EXPECT_TRUE(a.IsInfinite());
    // Redo starts with the oldest undone step, the attribute change.
    doc.GetUndoManager().Redo();
    EXPECT_EQ(a.GetLoopCount(), 9);
    EXPECT_TRUE(doc.IsModified());
}

} // namespace

namespace {

// Uses its own document in an inner scope, because the fixture's would still be alive when the
// count is checked. At the end of the scope kept[1] and extra are in the list, while kept[0] is
// held only by the uncommitted delete. The pending insert must not free extra a second time.
TEST(AnmUndoLifetime, PendingActionsAreKeptChangesWhenTheDocumentGoes) {
    CountedFrame::alive = 0;
    {
        CAnmDoc doc;
        std::vector<AnmFrame*> kept = {new CountedFrame, new CountedFrame};
        doc.AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(kept, &doc));
        doc.InsertFrames(kept, nullptr, false);
        doc.CommitUndoStep();
        // Uncommitted: one more insert, and a delete of the first frame.
        auto* extra = new CountedFrame;
        doc.AddUndoAction(
            std::make_unique<CAnmUndoInsertFrames>(std::vector<AnmFrame*>{extra}, &doc));
        doc.InsertFrames({extra}, nullptr, false);
        doc.DeleteFrames({kept[0]});
        EXPECT_EQ(CountedFrame::alive, 3);
    }
    EXPECT_EQ(CountedFrame::alive, 0); // each frame freed once, by the list or the delete
}

TEST(AnmUndoLifetime, DiscardedPendingInsertLeavesItsFramesToTheDocument) {
    CountedFrame::alive = 0;
    {
        CAnmDoc doc;
        std::vector<AnmFrame*> frames = {new CountedFrame, new CountedFrame};
        doc.AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(frames, &doc));
        doc.InsertFrames(frames, nullptr, false);
        // Drops the pending action without reversing it: both frames stay in the list beside the
        // attribute frame, and no step is left to undo.
        doc.DiscardUndoActions();
        EXPECT_EQ(CountedFrame::alive, 2);
        EXPECT_EQ(doc.GetFrameCount(), 3);
        EXPECT_FALSE(doc.GetUndoManager().CanUndo());
    }
    EXPECT_EQ(CountedFrame::alive, 0);
}

} // namespace
