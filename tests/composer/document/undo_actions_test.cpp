/*
 * Checks who holds the document's objects as they pass through the undo history, and that undo
 * actions restore state in both directions. An object taken off the stack by an undo or a removal
 * lives on in the action that recorded the change and is freed when that action is dropped;
 * tracked objects count their destruction to show the moment. Where a test adds an action itself,
 * the order matters: the action is made first, while the old state is still there, then comes the
 * change, then CommitUndo closes the step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "composer/document/composer_doc.h"
#include "composer/document/document_fixtures.h"
#include "composer/document/undo_actions.h"

namespace {

/// The stack from the bottom up.
std::vector<CComDib*> StackOf(const CComposerDoc& doc) {
    std::vector<CComDib*> out;
    // The head of the list is the top of the stack, so the walk starts at the tail.
    for (auto it = doc.GetObjectStack().rbegin(); it != doc.GetObjectStack().rend(); ++it)
        out.push_back(*it);
    return out;
}

TEST(UndoActions, UndoneInsertIsFreedWhenANewChangeDropsIt) {
    int destroyed = 0;
    CComposerDoc doc(8);
    doc.InsertObject(MakeObject<TrackedDib>(4, 4, 0, 0, 0xFF000000, &destroyed));
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
    EXPECT_EQ(destroyed, 0); // the action holds it while the insertion is undone
    // A new step drops what could be redone, and with it the undone insertion that was the last
    // holder of the tracked object.
    doc.InsertObject(MakeObject(4, 4, 0, 0, 0xFF000000));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(doc.GetUndoManager().CanRedo());
}

TEST(UndoActions, RemovedObjectIsFreedWhenItsStepFallsOffTheHistory) {
    int destroyed = 0;
    // With room for three steps, the insertion, the removal and two more insertions push out only
    // the first insertion, which must not free the object because the removal still holds it. The
    // third extra insertion pushes out the removal, and the object goes with it.
    CComposerDoc doc(3);
    CComDib* gone = doc.InsertObject(MakeObject<TrackedDib>(4, 4, 0, 0, 0xFF000000, &destroyed));
    doc.RemoveObject(gone);
    doc.CommitUndo();
    for (int i = 0; i < 2; ++i)
        doc.InsertObject(MakeObject(1, 1, 0, 0, 0xFF000000));
    EXPECT_EQ(destroyed, 0);
    doc.InsertObject(MakeObject(1, 1, 0, 0, 0xFF000000));
    EXPECT_EQ(destroyed, 1);
}

TEST(UndoActions, DiscardingAPendingInsertNeverFreesAnObjectTheDocumentHolds) {
    int destroyed = 0;
    CComposerDoc doc(8);
    CComDib* kept = doc.AddObject(MakeObject<TrackedDib>(4, 4, 0, 0, 0xFF000000, &destroyed));
    // The insertion is recorded but not committed. Discarding drops the record only: the object is
    // on the stack, so the document still owns it.
    doc.DiscardUndo();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(doc.GetObjectStack().GetHead(), kept);
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());
}

TEST(UndoActions, EveryHeldObjectIsFreedExactlyOnceWithTheDocument) {
    int destroyed = 0;
    {
        CComposerDoc doc(8);
        CComDib* a = doc.InsertObject(MakeObject<TrackedDib>(2, 2, 0, 0, 0, &destroyed));
        doc.InsertObject(MakeObject<TrackedDib>(2, 2, 0, 0, 0, &destroyed));
        doc.InsertObject(MakeObject<TrackedDib>(2, 2, 0, 0, 0, &destroyed));
        doc.RemoveObject(a);
        doc.CommitUndo();
        doc.GetUndoManager().Undo(); // a back
        doc.GetUndoManager().Undo(); // third insert undone: held by its action
        doc.AddObject(MakeObject<TrackedDib>(2, 2, 0, 0, 0, &destroyed)); // left pending
    }
    // Four tracked objects were made, so a lower count means a leak and a higher one a double
    // release.
    EXPECT_EQ(destroyed, 4);
}

TEST(UndoActions, ReplacementUndoesAndRedoesExactly) {
    CComposerDoc doc(8);
    CComDib* bottom = doc.InsertObject(MakeObject(2, 2, 0, 0, 0));
    CComDib* old = doc.InsertObject(MakeObject(2, 2, 0, 0, 0));
    CComDib* top = doc.InsertObject(MakeObject(2, 2, 0, 0, 0));
    CComDib* replacement = MakeObject(3, 3, 0, 0, 0);
    doc.ReplaceObject(old, replacement, true);
    doc.CommitUndo();
    // The replacement takes the place of the old object between its neighbours, not the top of the
    // stack.
    const std::vector<CComDib*> after{bottom, replacement, top};
    EXPECT_EQ(StackOf(doc), after);

    doc.GetUndoManager().Undo();
    EXPECT_EQ(StackOf(doc), (std::vector<CComDib*>{bottom, old, top}));
    // The selection goes along with the swap: undo leaves the old object as its single entry, and
    // redo has to take it out, since that object is then off the stack.
    EXPECT_EQ(doc.GetSelection().GetHead(), old);
    EXPECT_EQ(doc.GetSelection().GetCount(), 1);
    doc.GetUndoManager().Redo();
    EXPECT_EQ(StackOf(doc), after);
    EXPECT_FALSE(doc.GetSelection().Contains(old));
}

TEST(UndoActions, TransformUndoKeepsTheDisplayImageOfATranslation) {
    CComposerDoc doc(8);
    CComDib* object = doc.InsertObject(MakeObject(20, 10, 0, 0, 0xFF336699));
    // A warped object, so it has a display image that a translation must keep.
    object->SetQuadEx(CComQuad(0, 0, 29, 0, 25, 9, 0, 9), 1);
    doc.CommitUndo();

    // The action has to be made before MoveTo, while the object is still at (0, 0).
    doc.AddUndoAction(std::make_unique<CComUndoTransform>(object));
    object->MoveTo(10, 5);
    doc.CommitUndo();
    const dDirectImage* display = object->GetImage(kDisplayImage);
    ASSERT_NE(display, nullptr);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(object->GetPosition().x, 0);
    EXPECT_EQ(object->GetPosition().y, 0);
    // Pointers are compared, not pixels: an image built anew could look the same, but would not
    // show that the old one was kept.
    EXPECT_EQ(object->GetImage(kDisplayImage), display);
    doc.GetUndoManager().Redo();
    EXPECT_EQ(object->GetPosition().x, 10);

    // A resize is placed back at full quality; an opacity change alone restores the alpha.
    CComQuad before;
    object->GetQuad(before);
    // One action covers both the new quad and the new alpha, so a single undo must bring back the
    // old quad and 255, and a single redo the new quad and 100.
    doc.AddUndoAction(std::make_unique<CComUndoTransform>(object));
    object->SetQuadEx(CComQuad(10, 5, 40, 20), 0);
    object->SetAlpha(100);
    doc.CommitUndo();
    doc.GetUndoManager().Undo();
    CComQuad now;
    object->GetQuad(now);
    EXPECT_EQ(now, before);
    EXPECT_EQ(object->GetAlpha(), 255);
    EXPECT_EQ(object->GetQuality(), 1);
    doc.GetUndoManager().Redo();
    object->GetQuad(now);
    EXPECT_EQ(now, CComQuad(10, 5, 40, 20));
    EXPECT_EQ(object->GetAlpha(), 100);
}

TEST(UndoActions, ImageRectKeepsOnlyItsRectangle) {
    CComposerDoc doc(8);
    CComDib* object = doc.InsertObject(MakeObject(30, 20, 0, 0, 0xFF000000));
    const RECT stroke{5, 5, 15, 15};
    auto action = std::make_unique<CComUndoImageRect>(object, &stroke);
    // The rectangle is read before the action is moved into the document, because the pointer is
    // empty afterwards.
    EXPECT_EQ(action->GetRect(), stroke);
    doc.AddUndoAction(std::move(action));
    // The same image pointer is read again after undo and redo, so the action must write the
    // pixels back into this image. Pixel (7, 7) lies inside the kept rectangle, which runs from 5
    // to 15.
    dDirectImage* image = object->GetImage(kShownImage);
    image->pixels(7)[7] = 0xFFFFFFFF;
    doc.CommitUndo();

    doc.GetUndoManager().Undo();
    EXPECT_EQ(image->pixels(7)[7], 0xFF000000u);
    doc.GetUndoManager().Redo();
    EXPECT_EQ(image->pixels(7)[7], 0xFFFFFFFFu);

    // The rectangle is cut to the 30 by 20 image, and one that starts at 100 leaves nothing.
    const RECT outside{100, 100, 110, 110};
    CComUndoImageRect missing(object, &outside);
    EXPECT_TRUE(IsRectEmpty(missing.GetRect()));
    missing.Undo(); // nothing kept, nothing changed
    EXPECT_EQ(image->pixels(7)[7], 0xFFFFFFFFu);

    // Without a rectangle the whole image is kept.
    CComUndoImageRect whole(object, nullptr);
    EXPECT_EQ(whole.GetRect(), (RECT{0, 0, 30, 20}));
}

TEST(UndoActions, ObjectActionRestoresContentsBothWays) {
    CComposerDoc doc(8);
    CComDib* object = doc.InsertObject(MakeObject(4, 4, 0, 0, 0xFF000000));
    doc.AddUndoAction(std::make_unique<CComUndoObject>(object));
    // The pixels and the alpha both change after the action is made, so the values that redo
    // brings back can only have been taken later.
    FillSource(*object, 0xFF00FF00);
    object->SetAlpha(7);
    doc.CommitUndo();
    doc.GetUndoManager().Undo();
    EXPECT_EQ(object->GetImage(kSourceImage)->pixels(3)[3], 0xFF000000u);
    EXPECT_EQ(object->GetAlpha(), 255);
    doc.GetUndoManager().Redo();
    EXPECT_EQ(object->GetImage(kSourceImage)->pixels(3)[3], 0xFF00FF00u);
    EXPECT_EQ(object->GetAlpha(), 7);
}

} // namespace
