// Opening pictures and documents, then changing what was opened: every change is its own
// undo step, undo never takes away what was opened, and every panel shows the new document.

#include <QDockWidget>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include "composer/bars/com_object_stack_view.h"
#include "composer/bars/com_paint_tool_bar.h"
#include "composer/document/document_commands.h"
#include "composer/paint/paint_settings.h"
#include "composer_session.h"

namespace {

// Drives the composer's window with canvas clicks, menu commands and prepared dialog answers, then
// checks the document, the undo history and the panels. Most of it follows one pattern: keep a
// snapshot of pixels or object looks, make a change, check the history position, then undo or redo
// and compare with the snapshot. Dialog answers are set before the click or command that opens the
// dialog. The fixture's helpers look up their widgets on each call, so no test keeps a pointer to
// a bar.
constexpr int32_t kEmboss = 5;

class OpenAndUndo : public ComposerSession {
  protected:
    CComPaintToolBar* PaintBar() const {
        return dynamic_cast<CComPaintToolBar*>(frame()->GetBar(FrameBar::PaintTool)->widget());
    }
    // Tries the button ids 2000 to 2020 and clicks the first whose paint type matches, so tests
    // name a tool and not its button. Without a match the failure is recorded, but the calling
    // test runs on with the tool it had.
    void PickPaintTool(uint32_t type) {
        for (uint32_t button = 2000; button <= 2020; ++button)
            if (PaintTypeOfButton(button) == type) {
                QTest::mouseClick(PaintBar()->GetToolButton(button), Qt::LeftButton);
                settle();
                return;
            }
        ADD_FAILURE() << "no button for paint type " << type;
    }
    CComObjectStackView* StackView() const {
        return frame()->GetBar(FrameBar::ObjectStack)->findChild<CComObjectStackView*>();
    }
    QString SizePane() const {
        // The size is the third label found in the status bar. The "?" for a missing pane differs
        // from the empty text expected when nothing is selected, so a missing pane cannot pass for
        // an empty one.
        const QList<QLabel*> panes = frame()->statusBar()->findChildren<QLabel*>();
        return panes.size() >= 3 ? panes[2]->text() : QString("?");
    }
};

TEST_F(OpenAndUndo, AnEffectFromItsOptionsAfterOpenUndoesBackToTheOpenedPicture) {
    WritePicture(file("photo.jpg"), 120, 90, "JPG");
    Open(file("photo.jpg"));
    CComImage* picture = TopPicture();
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> opened = Pixels(picture);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO)); // opening is not a step to undo

    ClickCanvas(400, 300); // the empty canvas
    ClickCanvas(60, 45);   // the picture
    ASSERT_EQ(doc()->GetSelectedImage(), picture);
    Choose(ID_TOOL_EFFECT);
    PickEffect(kEmboss);
    ASSERT_TRUE(EffectPalette()->GetOptionsButton()->isEnabled());
    // Set before the click, because the options dialog opens while the click is handled.
    Answer(Press("OK"));
    QTest::mouseClick(EffectPalette()->GetOptionsButton(), Qt::LeftButton);
    const std::vector<uint32_t> embossed = Pixels(picture);
    EXPECT_NE(embossed, opened);
    EXPECT_EQ(history().GetPosition(), 1);

    Choose(ID_EDIT_UNDO);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
    // The same object must come back, not a new one with equal pixels.
    EXPECT_EQ(TopPicture(), picture);
    EXPECT_EQ(Pixels(picture), opened);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    Choose(ID_EDIT_REDO);
    // Redo must reproduce the exact embossed pixels; differing from the opened ones would not be
    // enough.
    EXPECT_EQ(Pixels(picture), embossed);
    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(Pixels(picture), opened);
}

TEST_F(OpenAndUndo, ABrushStrokeALineAndAFillAfterOpenAreThreeStepsAndThePictureStays) {
    CComImage* picture = OpenPicture(120, 90);
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> opened = Pixels(picture);

    Choose(ID_TOOL_PAINT);
    // Each stroke paints: the picture (a raster copy in its place) differs from before.
    std::vector<uint32_t> before = opened;
    // Each call moves the snapshot on, so a stroke is compared with the result of the one before
    // it, not with the opened picture. A failed ASSERT in here leaves only the lambda, not the
    // test.
    const auto expect_painted = [&](const char* stroke) {
        ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
        // Looked up again each time, since a raster copy now stands where the opened picture was.
        const std::vector<uint32_t> now = Pixels(TopPicture());
        EXPECT_NE(now, before) << stroke;
        before = now;
    };
    PickPaintTool(kPaintBrush);
    DragCanvas({{10, 10}, {30, 20}, {50, 30}});
    expect_painted("brush");
    PickPaintTool(kPaintLine);
    DragCanvas({{10, 80}, {100, 60}});
    expect_painted("line");
    PickPaintTool(kPaintFill);
    // Inside the 120 x 90 picture, but away from both the brush stroke and the line.
    ClickCanvas(110, 5);
    expect_painted("fill");
    // Exactly three steps, so the three undos below must use up the whole history.
    ASSERT_EQ(history().GetPosition(), 3);

    for (int step = 0; step < 3; ++step)
        Choose(ID_EDIT_UNDO);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // Undo puts the opened object itself back in place of its raster copy.
    ASSERT_EQ(TopPicture(), picture);
    EXPECT_EQ(Pixels(picture), opened);
}

TEST_F(OpenAndUndo, AFillWithNothingSelectedIsOneStepWithItsNewLayer) {
    Choose(ID_TOOL_PAINT);
    PickPaintTool(kPaintFill);
    PaintBar()->GetTransparencySlider()->setValue(50); // a half-transparent fill
    ClickCanvas(40, 30);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
    const ObjectLook filled = LookOf(doc()->GetObjectStack().GetHead());
    const dSize canvas = doc()->GetCanvasSize();
    EXPECT_EQ(std::tie(filled.w, filled.h), std::tie(canvas.w, canvas.h));
    ASSERT_FALSE(filled.pixels.empty());
    // Pixels lie row by row and the layer is as wide as the canvas, so the clicked point (40, 30)
    // is 30 whole rows plus 40 pixels in. The top byte is its alpha.
    const uint32_t alpha = filled.pixels[30 * canvas.w + 40] >> 24;
    EXPECT_GT(alpha, 0u);
    EXPECT_LT(alpha, 255u);
    EXPECT_EQ(history().GetPosition(), 1);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    Choose(ID_EDIT_REDO);
    EXPECT_EQ(Objects(), std::vector<ObjectLook>{filled});
}

TEST_F(OpenAndUndo, ATransparencyFillWithNothingSelectedLeavesNothingBehind) {
    Choose(ID_TOOL_PAINT);
    PickPaintTool(kPaintFillTransparent);
    ClickCanvas(40, 30);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 0);
    // A step recorded here would give the user an undo that changes nothing visible.
    EXPECT_EQ(history().GetPosition(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

TEST_F(OpenAndUndo, AFillThatChangesNoPixelOfTheSelectedPictureLeavesNothingBehind) {
    Choose(ID_TOOL_PAINT);
    PickPaintTool(kPaintFill);
    ClickCanvas(40, 30); // a new layer, filled and selected
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
    ASSERT_EQ(history().GetPosition(), 1);
    const std::vector<ObjectLook> filled = Objects();
    ClickCanvas(40, 30); // the same colour again
    EXPECT_EQ(history().GetPosition(), 1);
    EXPECT_EQ(Objects(), filled);
    // Also rules out a step that was recorded and then undone: the position would still be 1, but
    // redo would be enabled.
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    PickPaintTool(kPaintFillTransparent);
    ClickCanvas(40, 30); // clears the layer: a step
    EXPECT_EQ(history().GetPosition(), 2);
    ClickCanvas(40, 30); // nothing left to clear
    EXPECT_EQ(history().GetPosition(), 2);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);
    Choose(ID_EDIT_UNDO);
    // One undo is enough to bring the filled layer back, so the second clearing click added no
    // step of its own.
    EXPECT_EQ(Objects(), filled);
}

TEST_F(OpenAndUndo, OpeningASecondFileAsksToSaveAndEveryPanelShowsTheNewOne) {
    WritePicture(file("first.png"), 300, 200);
    WritePicture(file("second.png"), 100, 80);
    Open(file("first.png"));
    ClickCanvas(150, 100);
    // Eleven copies and the original make twelve objects.
    for (int copy = 0; copy < 11; ++copy)
        Choose(kCmdDuplicate); // edits, so that leaving asks to save
    ClickCanvas(150, 100);
    // Checked first, so that the empty pane after the second open is a real change.
    ASSERT_EQ(SizePane(), "300x200");
    ASSERT_GT(StackView()->verticalScrollBar()->maximum(), 0); // twelve cells need scrolling

    Answer(ChooseFile(file("second.png")));
    AnswerMessage("No");
    Choose(ID_FILE_OPEN);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Save changes")) << messages[0].toStdString();
    CComImage* picture = TopPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSize().w, 100);
    EXPECT_TRUE(doc()->GetSelection().IsEmpty());
    EXPECT_EQ(SizePane(), "");                // nothing selected, no old size
    EXPECT_EQ(view()->GetTracker().style, 0); // no old outline
    EXPECT_EQ(view()->GetTracker().handle_size, 0);

    // The Object Stack lists the one new picture: its column is no longer than one cell.
    EXPECT_EQ(StackView()->verticalScrollBar()->maximum(), 0);

    // One click on the new picture selects it, and the palette can work on it.
    Choose(ID_TOOL_EFFECT);
    // Here the effect is chosen before any picture is selected, the reverse of the first test's
    // order.
    PickEffect(kEmboss);
    ClickCanvas(50, 40);
    EXPECT_EQ(doc()->GetSelectedImage(), picture);
    // Brings the buttons up to date with the new selection before their state is read.
    EffectPalette()->OnUpdateControls();
    EXPECT_TRUE(EffectPalette()->GetApplyButton()->isEnabled());
    EXPECT_TRUE(EffectPalette()->GetOptionsButton()->isEnabled());
    EXPECT_EQ(SizePane(), "100x80");
}

} // namespace
