// Documents kept and moved: saved and opened back, copied from one document into another.

#include "composer/document/document_commands.h"
#include "composer_session.h"

namespace {

using DocumentFiles = ComposerSession;

// Checks that document content survives a save and reopen, and a copy into a new document. Each
// test builds objects through the session's commands and keeps their looks as plain values,
// because the document they came from is replaced before the comparison. Answers to a dialog or
// question are set up before the command that raises it.
TEST_F(DocumentFiles, ADocumentSavedAsMifOpensBackWithTheSameObjectsAndPixels) {
    WritePicture(file("photo.png"), 64, 48);
    Open(file("photo.png"));
    ClickCanvas(30, 20);
    Choose(kCmdDuplicate);
    DragCanvas({{40, 30}, {120, 90}, {140, 100}}); // the copy moves away
    const std::vector<ObjectLook> saved = Objects();
    ASSERT_EQ(saved.size(), 2u);
    // Different x values tell the two entries apart, so the ordered comparison after reopening
    // also notices swapped objects.
    ASSERT_NE(saved[0].x, saved[1].x);

    Answer(ChooseFile(file("kept"), "Glyphon Files"));
    Choose(ID_FILE_SAVE_AS);
    ASSERT_TRUE(std::filesystem::exists(file("kept.mif")));
    Choose(ID_FILE_NEW); // saved: no question
    EXPECT_TRUE(doc()->GetObjectStack().IsEmpty());

    Open(file("kept.mif"));
    EXPECT_EQ(Objects(), saved);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(doc()->GetSelection().IsEmpty());
}

TEST_F(DocumentFiles, AnObjectCopiedInOneDocumentPastesIntoANewOne) {
    WritePicture(file("photo.png"), 64, 48);
    Open(file("photo.png"));
    ClickCanvas(30, 20);
    Choose(kCmdDuplicate); // a change, so that leaving asks to save
    const ObjectLook copied = LookOf(doc()->GetSelection().GetHead());
    Choose(ID_EDIT_COPY);

    AnswerMessage("No");
    Choose(ID_FILE_NEW);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Save changes")) << messages[0].toStdString();
    ASSERT_TRUE(doc()->GetObjectStack().IsEmpty());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));

    // Only pixels and size are compared, not position. The paste counts as one undo step, so a
    // single undo empties the new document again.
    Choose(ID_EDIT_PASTE);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
    const ObjectLook pasted = LookOf(doc()->GetObjectStack().GetHead());
    EXPECT_EQ(pasted.pixels, copied.pixels);
    EXPECT_EQ(pasted.w, copied.w);
    EXPECT_EQ(pasted.h, copied.h);
    EXPECT_EQ(history().GetPosition(), 1);
    Choose(ID_EDIT_UNDO);
    EXPECT_TRUE(doc()->GetObjectStack().IsEmpty());
}

} // namespace
