/*
 * Sends Qt mouse, key, focus and drop events to a composer view and checks what they do to the
 * document. A press starts a drag through the view's tracker, moves change the picture live, and a
 * release turns the whole drag into one undo step, while Escape takes it back. The fixture notes
 * the undo position after its setup, and the tests count steps from there. The text of the drag
 * status and of the window title is checked through two plain functions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "composer/canvas/composer_view.h"
#include "composer/canvas/shown_document_view.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image.h"

namespace {

/// Two pictures on a 640 x 480 canvas shown at actual size in a 400 x 300 client area, so
/// client and document coordinates are the same: A 100 x 80 at (50, 50), B 60 x 60 at
/// (200, 100).
class ViewInput : public testing::Test {
  protected:
    void SetUp() override {
        // The preferences are shared by the whole program, so each test sets what it relies on.
        // With the grid off, pictures follow the pointer by exact pixels.
        ThePreferences().grid_state = 0;
        ThePreferences().object_show_track = 1;
        ASSERT_TRUE(ShowDocumentView(doc, view));
        a = doc.NewImageObject(100, 80, 50, 50, true);
        b = doc.NewImageObject(60, 60, 200, 100, true);
        ASSERT_TRUE(a && b);
        paint_opaque(a);
        paint_opaque(b);
        // Taken after the pictures are made, so that creating them does not count as a step of the
        // test.
        steps = doc.GetUndoManager().GetPosition();
    }
    void TearDown() override { doc.RemoveView(&view); }

    /// New pictures are transparent, and clicks pass through transparent pixels.
    static void paint_opaque(CComDib* object) {
        for (int kind : {kSourceImage, kDisplayImage})
            if (dDirectImage* image = object->GetImage(kind))
                for (int32_t y = 0; y < image->height(); ++y)
                    std::fill_n(image->pixels(y), image->width(), 0xFF808080u);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {}) {
        // Qt reports no button for a move, since none changed, and puts the held ones in a
        // separate set. A release names its button, which is no longer in that set.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, held, mods);
        // A scroll area gets its mouse events through the viewport, while the keys below go to the
        // view itself.
        QApplication::sendEvent(view.viewport(), &event);
    }
    void click(QPoint at, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseButtonPress, at, mods);
        mouse(QEvent::MouseButtonRelease, at, mods);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseButtonPress, from, mods);
        // The stop halfway gives every drag two moves, so a single undo step also shows that moves
        // are gathered.
        mouse(QEvent::MouseMove, (from + to) / 2, mods);
        mouse(QEvent::MouseMove, to, mods);
        mouse(QEvent::MouseButtonRelease, to, mods);
    }
    void key(int code, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent event(QEvent::KeyPress, code, mods);
        QApplication::sendEvent(&view, &event);
    }
    static RECT bound(const CComDib* object) {
        RECT r;
        object->GetBoundRect(r);
        return r;
    }
    // An undo lowers the position again, so this counts the steps in effect, not those ever made.
    int new_steps() { return doc.GetUndoManager().GetPosition() - steps; }
    bool selected(CComDib* object) { return doc.GetSelection().IndexOf(object) >= 0; }

    CComposerDoc doc{16};
    CComposerView view;
    CComImage* a = nullptr;
    CComImage* b = nullptr;
    int steps = 0;
};

// Used instead of a plain comparison so that a failure prints both rectangles.
testing::AssertionResult Same(const RECT& got, const RECT& want) {
    if (got.left == want.left && got.top == want.top && got.right == want.right &&
        got.bottom == want.bottom)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got {" << got.left << "," << got.top << "," << got.right << "," << got.bottom
           << "} want {" << want.left << "," << want.top << "," << want.right << "," << want.bottom
           << "}";
}

TEST_F(ViewInput, ClicksSelectExtendAndClearTheSelection) {
    click({80, 80});
    EXPECT_TRUE(selected(a));
    EXPECT_EQ(doc.GetSelection().GetCount(), 1);
    EXPECT_EQ(view.GetTracker().style, 17 + 64);
    // 8 is the inside of the tracker, after the handles 0 to 7.
    EXPECT_EQ(view.GetTracker().HitTest(80, 80), 8);

    click({220, 120}, Qt::ControlModifier);
    EXPECT_TRUE(selected(a) && selected(b));
    // Several objects: one outline around the union and one per object, no handles.
    EXPECT_EQ(view.GetTracker().style, 1);
    EXPECT_EQ(view.GetTracker().object_rects.size(), 2u);
    // The union of A, (50, 50) to (150, 130), and B, (200, 100) to (260, 160).
    EXPECT_TRUE(Same(view.GetTracker().GetRect(), RECT{50, 50, 260, 160}));

    click({350, 250}, Qt::ShiftModifier); // nothing under the point: kept
    EXPECT_EQ(doc.GetSelection().GetCount(), 2);
    click({350, 250});
    EXPECT_EQ(doc.GetSelection().GetCount(), 0);
    EXPECT_EQ(new_steps(), 0); // selecting is no undo step
}

TEST_F(ViewInput, DraggingMovesTheSelectionAsOneUndoStep) {
    click({80, 80});
    drag({100, 90}, {130, 110});
    // The drag is (30, 20). What counts is the way from the press, not where in the picture it
    // was.
    EXPECT_TRUE(Same(bound(a), RECT{80, 70, 180, 150}));
    EXPECT_TRUE(Same(view.GetTracker().GetRect(), RECT{80, 70, 180, 150}));
    EXPECT_EQ(new_steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(Same(bound(a), RECT{50, 50, 150, 130}));

    // A plain click on a selected object keeps a multiple selection and drags all of it.
    click({80, 80});
    click({220, 120}, Qt::ControlModifier);
    // The press has no modifier and lands on A, which is already selected, so B stays selected and
    // moves by (10, 5) too.
    drag({80, 80}, {90, 85});
    EXPECT_TRUE(Same(bound(a), RECT{60, 55, 160, 135}));
    EXPECT_TRUE(Same(bound(b), RECT{210, 105, 270, 165}));
    // The undo above took the count back to 0, so this one step holds the move of both pictures.
    EXPECT_EQ(new_steps(), 1);
}

TEST_F(ViewInput, ArrowKeysNudgeTheSelectionOneStepEach) {
    click({80, 80});
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    // A plain arrow moves by 1 and one with Shift by 10: the left goes from 50 to 51, the top from
    // 50 to 60.
    EXPECT_TRUE(Same(bound(a), RECT{51, 60, 151, 140}));
    EXPECT_EQ(new_steps(), 2);
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(Same(bound(a), RECT{51, 50, 151, 130}));
    click({350, 250});
    key(Qt::Key_Left); // nothing selected: nothing moves, no step
    // Two steps less the undone one. The arrow without a selection left the count alone.
    EXPECT_EQ(new_steps(), 1);
}

TEST_F(ViewInput, ResizingFromEachHandleIsOneUndoStep) {
    // Handle middles of A's tracker (handles of 7 outside the outline); the top-right
    // corner rotates and is tested on its own.
    const struct {
        QPoint handle;
        RECT expected;
    } cases[] = {
        {{46, 46}, {60, 55, 150, 130}},  {{153, 133}, {50, 50, 160, 135}},
        {{46, 133}, {60, 50, 150, 135}}, {{99, 46}, {50, 55, 150, 130}},
        {{153, 89}, {50, 50, 160, 130}}, {{99, 133}, {50, 50, 150, 135}},
        {{46, 89}, {60, 50, 150, 130}},
    };
    click({80, 80});
    for (const auto& c : cases) {
        // As in the table, a corner takes the whole (10, 5) and a side handle one part of it: the
        // right handle moves the edge from 150 to 160 and ignores the 5.
        drag(c.handle, c.handle + QPoint(10, 5));
        EXPECT_TRUE(Same(bound(a), c.expected)) << c.handle.x() << "," << c.handle.y();
        EXPECT_EQ(new_steps(), 1);
        doc.GetUndoManager().Undo();
        EXPECT_TRUE(Same(bound(a), RECT{50, 50, 150, 130}));
        // Fits the tracker to the restored picture, so that the next case finds its handle at the
        // listed point.
        view.UpdateTracker(false);
        steps = doc.GetUndoManager().GetPosition();
    }
}

TEST_F(ViewInput, TheTopRightHandleRotatesAsOneUndoStep) {
    click({80, 80});
    // A quarter turn clockwise about the middle (100, 90).
    drag({153, 46}, {144, 143});
    // The handle starts at (53, -44) from the middle, and a quarter turn makes that (44, 53), the
    // point (144, 143). The 100 x 80 picture becomes about 80 x 100.
    const RECT turned = bound(a);
    EXPECT_NEAR(turned.right - turned.left, 80, 2);
    EXPECT_NEAR(turned.bottom - turned.top, 100, 2);
    EXPECT_EQ(new_steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(Same(bound(a), RECT{50, 50, 150, 130}));
}

TEST_F(ViewInput, ZoomedOutRotationsShowTheViewScaleWarpUntilTheDragEnds) {
    click({80, 80});
    view.ZoomTo(6); // half size: a view pixel covers two document pixels across
    // The first pass finishes its rotation and the second cancels one, so the count is 1 after
    // both.
    for (bool cancel : {false, true}) {
        // Looked up again in each pass, because the zoom and the finished rotation both move the
        // handle.
        const RECT h = view.GetTracker().GetHandleRect(kHandleTopRight);
        const QPoint start((h.left + h.right) / 2, (h.top + h.bottom) / 2);
        mouse(QEvent::MouseButtonPress, start);
        mouse(QEvent::MouseMove, start + QPoint(-8, 20));
        EXPECT_TRUE(a->ShowsPreview()) << cancel;
        if (cancel) key(Qt::Key_Escape);
        // Sent after Escape as well, as a real button would be let go; by then the drag is over
        // and nothing may come of it.
        mouse(QEvent::MouseButtonRelease, start + QPoint(-8, 20));
        EXPECT_FALSE(a->ShowsPreview()) << cancel;
        EXPECT_EQ(new_steps(), 1) << cancel;
    }
}

TEST_F(ViewInput, EscapeAndStillClicksLeaveNoStep) {
    click({80, 80});
    mouse(QEvent::MouseButtonPress, {100, 90});
    mouse(QEvent::MouseMove, {150, 120});
    EXPECT_TRUE(Same(bound(a), RECT{100, 80, 200, 160})); // follows the tracker live
    // Escape arrives with the button still down. The release after it must not commit the drag a
    // second time.
    key(Qt::Key_Escape);
    mouse(QEvent::MouseButtonRelease, {150, 120});
    EXPECT_TRUE(Same(bound(a), RECT{50, 50, 150, 130}));
    EXPECT_EQ(new_steps(), 0);
    // A step left open here would take in the next change made to the document.
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
    click({100, 90});
    EXPECT_EQ(new_steps(), 0);
}

TEST_F(ViewInput, ALostGrabEndsTheDragWhereItIs) {
    click({80, 80});
    mouse(QEvent::MouseButtonPress, {100, 90});
    mouse(QEvent::MouseMove, {120, 100});
    // The release went elsewhere: the next move comes without the button.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 120), QPointF(150, 120), Qt::NoButton,
                     Qt::NoButton, {});
    // A move without a held button shows that the release was missed. The drag ends at the last
    // point it had, (20, 10) from the press, and the position in this event is ignored.
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_FALSE(view.GetTracker().IsTracking());
    EXPECT_TRUE(Same(bound(a), RECT{70, 60, 170, 140}));
    EXPECT_EQ(new_steps(), 1);

    // Losing the focus during a drag ends it the same way.
    mouse(QEvent::MouseButtonPress, {100, 90});
    mouse(QEvent::MouseMove, {110, 90});
    QFocusEvent focus_out(QEvent::FocusOut);
    QApplication::sendEvent(&view, &focus_out);
    EXPECT_FALSE(view.GetTracker().IsTracking());
    // Another 10 to the right of where the first drag ended, kept as a second step.
    EXPECT_TRUE(Same(bound(a), RECT{80, 60, 180, 140}));
    EXPECT_EQ(new_steps(), 2);
}

} // namespace

namespace {

TEST(TrackStatus, TextOfEachKind) {
    const RECT start{10, 20, 110, 70};
    const RECT current{15, 25, 135, 95};
    EXPECT_EQ(TrackStatusText(1, start, current, 0), "Move : (10,20) -> (15,25)");
    EXPECT_EQ(TrackStatusText(2, start, current, 0), "Resize : (100x50) -> (120x70)");
    // Sizes are right less left and bottom less top: 110 - 10 = 100 and 70 - 20 = 50, then 120 and
    // 70.
    EXPECT_EQ(TrackStatusText(4, start, current, 905), "Rotate : 90.5 degrees");
    // The last argument is the angle in tenths of a degree and matters for this kind: 905 gives
    // 90.5.
    EXPECT_TRUE(TrackStatusText(3, start, current, 0).isEmpty());
}

} // namespace

namespace {

TEST_F(ViewInput, DroppedImageFileIsInsertedAtTheDropPointAsOneStep) {
    // Removes the folder and the picture in it when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(0xFF00FF00);
    const QString path = folder.filePath("dropped.png");
    ASSERT_TRUE(picture.save(path));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const int objects = doc.GetObjectStack().GetCount();

    const QPoint at(300, 200);
    // Qt offers a drop to a widget that accepted the drag on entry, so the enter event comes
    // first.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(doc.GetObjectStack().GetCount(), objects + 1);
    // The new picture is at the head of the stack.
    const RECT placed = bound(doc.GetObjectStack().GetHead());
    // Half of the 20 x 10 picture lies on each side of (300, 200).
    EXPECT_TRUE(Same(placed, RECT{290, 195, 310, 205})); // centred on the drop point
    EXPECT_EQ(new_steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetObjectStack().GetCount(), objects);

    QMimeData text;
    text.setText("not a picture");
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST(ZoomTitle, ShowsTheZoomBesideTheNames) {
    // "[*]" is where Qt shows the mark of unsaved work: every zoom keeps it.
    EXPECT_EQ(ZoomedTitle("Untitled", "Composer", 4), "Untitled[*] - Composer (x 1/3)");
    EXPECT_EQ(ZoomedTitle("Untitled", "Composer", 36), "Untitled[*] - Composer (x 3)");
    EXPECT_EQ(ZoomedTitle("Untitled", "Composer", 12), "Untitled[*] - Composer");
    // Qt reads a doubled "[*]" as plain text, so one in a file name is doubled to keep it from
    // becoming the mark.
    EXPECT_EQ(ZoomedTitle("a[*].png", "Composer", 36), "a[*][*].png[*] - Composer (x 3)");
}

TEST_F(ViewInput, ZoomingRetitlesTheMainWindowAndMovesTheTracker) {
    QMainWindow frame;
    view.setParent(&frame);
    // The main window takes ownership of its central widget, which matters at the end of the test.
    frame.setCentralWidget(&view);
    frame.show();
    click({80, 80});
    view.ZoomTo(24);
    EXPECT_TRUE(frame.windowTitle().endsWith("(x 2)"));
    RECT expected{50, 50, 150, 130};
    // Converted by the view itself, because the offset depends on the size the main window gives
    // it.
    view.DocToClientRect(expected);
    EXPECT_TRUE(Same(view.GetTracker().GetRect(), expected));
    // Takes the view, a member of the fixture, back from the main window, which would otherwise
    // delete it when it is destroyed.
    view.setParent(nullptr);
}

} // namespace
