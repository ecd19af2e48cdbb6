/*
 * Generates a five-frame wipe, inserts it into a document and takes it through undo and redo. The
 * document's attribute frame is first given the size of the pictures, then the list is handed to
 * InsertTransitionFrames, which empties it on success. The frame counts show that the whole
 * insertion is one undo step.
 */
#include <gtest/gtest.h>

#include "animator/document/attribute_frame.h"
#include "animator/document/doc_fixtures.h"
#include "animator/transitions/generate_transition.h"
#include "animator/transitions/transition_fixtures.h"
#include "animator/transitions/transition_insert.h"

using namespace anm_test;

TEST(TransitionInsert, GeneratedFramesAreOneUndoableInsertion) {
    CAnmDoc doc;
    FakeFrameView view;
    FakeMainView main;
    doc.AddView(&view);
    doc.AddView(&main);
    AttributeFrame& attribute = *doc.GetAttributeFrame();
    attribute.CopyAttributes(MakeScreen(8, 6));
    dDirectImagePtr start = MakeImage(8, 6, StartColour), end = MakeImage(8, 6, EndColour);

    TransitionFrames list;
    TransitionRequest request;
    request.attribute = &attribute;
    request.start = start.get();
    request.end = end.get();
    request.kind = 20;
    request.frames = 5;
    ASSERT_TRUE(GenerateTransition(list, request, nullptr));
    ASSERT_TRUE(InsertTransitionFrames(doc, list, nullptr, "Wipe"));
    EXPECT_TRUE(list.empty());
    // The one frame already in the document plus the five generated ones.
    ASSERT_EQ(doc.GetFrameCount(), 6);
    EXPECT_EQ(static_cast<ImageFrame*>(doc.GetFrameAt(1))->GetName(), "Wipe");
    EXPECT_EQ(view.selected.size(), 5u);

    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetFrameCount(), 1);
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());
    doc.GetUndoManager().Redo();
    EXPECT_EQ(doc.GetFrameCount(), 6);

    // The first insertion emptied the list, so there is nothing to insert and the call is refused.
    EXPECT_FALSE(InsertTransitionFrames(doc, list, nullptr, "Wipe"));
}
