/*
 * Drives the whole animation window through real Qt events and checks the document, the views and
 * the player against each other. Each test fills the shared document and then calls Open(), which
 * builds the child frame with a clock the test can advance by hand. Clicks, drags and key presses
 * go to the widgets, and the results are read from the document, since selection and caret are
 * kept there and survive a change of view. Row 0 is the attribute frame, so image frames start at
 * row 1.
 */
#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "animator/document/anm_doc.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_canvas_wnd.h"
#include "animator/views/anm_list_view.h"
#include "animator/views/anm_player_wnd.h"
#include "animator/views/anm_splitter_wnd.h"
#include "animator/views/anm_thumbnail_list_box.h"
#include "animator/views/anm_thumbnail_view.h"
#include "animator/views/anm_view.h"
#include "animator/views/child_frame.h"
#include "mouse_events.h"
#include "view_fixtures.h"

using namespace anm_view_test;

namespace {

// Holds one document and one window on it. The accessors ask the frame for its current view each
// time, so they stay right after a mode switch, but Strip() may be used only in thumbnail mode and
// List() only in list mode.
class AnimationWindows : public ::testing::Test {
  protected:
    void Open() {
        // The plain pointer is taken before the move, because the window owns the clock afterwards
        // and the tests still have to advance it.
        auto owned = std::make_unique<FakeClock>();
        clock = owned.get();
        frame = std::make_unique<CChildFrame>(&doc, nullptr, std::move(owned));
        frame->resize(640, 420);
        frame->show();
        // Showing the window queues layout work, which must run before a test reads any cell or
        // pane position.
        QCoreApplication::processEvents();
    }
    CAnmView* View() const { return frame->GetView(); }
    CAnmPlayerWnd* Player() const { return View()->GetPlayer(); }
    CAnmThumbnailListBox* Strip() const {
        return static_cast<CAnmThumbnailView*>(frame->GetFrameView())->GetListBox();
    }
    CAnmListView* List() const { return static_cast<CAnmListView*>(frame->GetFrameView()); }
    QPoint CellCentre(int item) const { return Strip()->ItemRect(item).center(); }
    QPoint RowCentre(int row) const {
        return List()->visualItemRect(List()->topLevelItem(row)).center();
    }

    // Declared before the window, so it is destroyed after it; the window holds a pointer to this
    // document.
    CAnmDoc doc;
    FakeClock* clock = nullptr;
    std::unique_ptr<CChildFrame> frame;
};

TEST_F(AnimationWindows, ThumbnailsShowEveryFrame) {
    MakeThreeFrames(doc);
    Open();
    // Three image frames and the attribute frame make four cells.
    ASSERT_EQ(Strip()->GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Strip()->GetItemFrame(i), doc.GetFrameAt(i));
    // A 20 x 20 frame keeps its size, centred in the thumbnail square.
    const QRect cell = Strip()->ItemRect(1);
    // A cell is 26 pixels wider than its 80-pixel picture, 13 on each side. A 20-pixel frame then
    // starts (80 - 20) / 2 = 30 pixels inside the square.
    const QRect square(cell.left() + 13, cell.top() + 13, 80, 80);
    EXPECT_EQ(Strip()->FitPicture(20, 20, square),
              QRect(square.left() + 30, square.top() + 30, 20, 20));
    const QImage shown = Strip()->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixel(square.center()) & 0xFFFFFF, 0xE62828u);
    // The strip keeps exactly one row of cells.
    EXPECT_EQ(static_cast<CAnmThumbnailView*>(frame->GetFrameView())->height(),
              Strip()->GetStripHeight());
}

TEST_F(AnimationWindows, TheWheelScrollsTheStripSideways) {
    // Thirteen cells of 106 pixels, counting the attribute frame, need far more than the 640-pixel
    // window, so there is something to scroll.
    std::vector<std::unique_ptr<ImageFrame>> frames;
    for (int i = 0; i < 12; ++i)
        frames.push_back(ColourFrame(nullptr, 20, 20, 1 + i % 3, 0, 0));
    MakeAnimation(doc, 40, 40, std::move(frames));
    Open();
    QScrollBar* bar = Strip()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto turn = [&](int delta) {
        const QPointF at = CellCentre(1);
        // Only the vertical angle is set, as on an ordinary mouse wheel, where one notch is 120.
        QWheelEvent wheel(at, Strip()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Strip()->viewport(), &wheel);
    };
    turn(-120); // towards the user: on to the later frames
    EXPECT_GT(bar->value(), 0);
    turn(120);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(AnimationWindows, ThumbnailCellsFollowTheThumbnailSize) {
    MakeThreeFrames(doc);
    Open();
    // The text height depends on the font, so it is measured instead of being written as a number.
    const int text = Strip()->GetTextHeight();
    EXPECT_EQ(Strip()->GetCellSize(), QSize(106, 80 + text + 26));
    frame->SetThumbnailSize(64);
    EXPECT_EQ(Strip()->GetCellSize(), QSize(90, 64 + text + 26));
    // A 200 x 100 frame is drawn 80 x 40, 20 pixels below the square's top.
    Strip()->SetThumbnailSize(80);
    EXPECT_EQ(Strip()->FitPicture(200, 100, QRect(0, 0, 80, 80)), QRect(0, 20, 80, 40));
}

TEST_F(AnimationWindows, ListShowsEveryFrame) {
    MakeThreeFrames(doc);
    // The position is set before Open(), so the list reads it when it is first filled.
    static_cast<ImageFrame*>(doc.GetFrameAt(2))->SetLeft(-5, true);
    static_cast<ImageFrame*>(doc.GetFrameAt(2))->SetTop(3, true);
    Open();
    frame->SetMode(CChildFrame::modeList);
    ASSERT_EQ(List()->topLevelItemCount(), 4);
    auto text = [&](int row, int column) {
        return List()->topLevelItem(row)->text(column).toStdString();
    };
    EXPECT_EQ(text(0, 0), "Attribute");
    EXPECT_EQ(text(0, 1), "60x40");
    EXPECT_EQ(text(0, 6), "Global");
    EXPECT_EQ(text(0, 7), "2");
    EXPECT_EQ(text(1, 0), "1: red");
    EXPECT_EQ(text(1, 2), "+0+0");
    EXPECT_EQ(text(1, 3), "100");
    EXPECT_EQ(text(1, 4), "None");
    EXPECT_EQ(text(1, 5), "None");
    EXPECT_EQ(text(1, 6), "Global");
    EXPECT_EQ(text(1, 7), "-");
    EXPECT_EQ(text(1, 8), "Off");
    // Both signs are written out, so an offset of -5 and 3 reads "-5+3" without a separator.
    EXPECT_EQ(text(2, 2), "-5+3");
}

TEST_F(AnimationWindows, ClickingACellShowsItsFrame) {
    MakeThreeFrames(doc);
    Open();
    QTest::mouseClick(Strip()->viewport(), Qt::LeftButton, {}, CellCentre(2));
    // One click must set the caret, the selection and the frame in the player together.
    EXPECT_EQ(doc.GetCaretIndex(), 2);
    EXPECT_TRUE(doc.IsRowSelected(2));
    EXPECT_EQ(Player()->GetCurrentIndex(), 2);
    // The list exists as the current view only after this switch, so its row positions are asked
    // for afterwards.
    frame->SetMode(CChildFrame::modeList);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, RowCentre(3));
    EXPECT_EQ(Player()->GetCurrentIndex(), 3);
}

TEST_F(AnimationWindows, ExtendedSelectionClicks) {
    MakeThreeFrames(doc);
    Open();
    QWidget* strip = Strip()->viewport();
    // The first Shift-click selects from the clicked item when there is no anchor.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::ShiftModifier, CellCentre(2));
    EXPECT_TRUE(doc.IsRowSelected(2));
    // A plain click sets the anchor at 1, and the Shift-click on 3 then selects everything from 1
    // to 3.
    QTest::mouseClick(strip, Qt::LeftButton, {}, CellCentre(1));
    QTest::mouseClick(strip, Qt::LeftButton, Qt::ShiftModifier, CellCentre(3));
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(doc.IsRowSelected(row)) << row;
    // A plain press on one of them keeps all until the release.
    Mouse(strip, QEvent::MouseButtonPress, CellCentre(2));
    EXPECT_TRUE(doc.IsRowSelected(1) && doc.IsRowSelected(3));
    // Only the release reduces the selection to the pressed cell. Until then the press could still
    // begin a drag of all three.
    Mouse(strip, QEvent::MouseButtonRelease, CellCentre(2));
    EXPECT_FALSE(doc.IsRowSelected(1) || doc.IsRowSelected(3));
    EXPECT_TRUE(doc.IsRowSelected(2));
    // Ctrl-click toggles at the release.
    Mouse(strip, QEvent::MouseButtonPress, CellCentre(2), Qt::LeftButton, Qt::ControlModifier);
    // The press alone must not remove the cell; the toggle waits for the release.
    EXPECT_TRUE(doc.IsRowSelected(2));
    Mouse(strip, QEvent::MouseButtonRelease, CellCentre(2), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(doc.IsRowSelected(2));
}

TEST_F(AnimationWindows, SwitchingViewsKeepsTheSelection) {
    MakeThreeFrames(doc);
    Open();
    QTest::mouseClick(Strip()->viewport(), Qt::LeftButton, {}, CellCentre(1));
    QTest::mouseClick(Strip()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(3));
    // The list takes over the selection from the document, so rows 1 and 3 must arrive without row
    // 2 between them.
    frame->SetMode(CChildFrame::modeList);
    EXPECT_TRUE(doc.IsRowSelected(1));
    EXPECT_FALSE(doc.IsRowSelected(2));
    EXPECT_TRUE(doc.IsRowSelected(3));
    EXPECT_EQ(doc.GetCaretIndex(), 3);
    frame->SetMode(CChildFrame::modeThumbnails);
    EXPECT_TRUE(doc.IsRowSelected(1) && doc.IsRowSelected(3));
    EXPECT_EQ(doc.GetCaretIndex(), 3);
}

// Back from the list, the strip is shown whole in its pane with every frame, as at the
// start: the pane is the strip's height and the strip lies inside it.
TEST_F(AnimationWindows, BackToThumbnailsTheStripShows) {
    MakeThreeFrames(doc);
    Open();
    // The strip's place at the start is the reference for each return to thumbnails.
    const QRect first = Strip()->geometry();
    // The second round shows that the first switch there and back left nothing behind that upsets
    // the next.
    for (int round = 0; round < 2; ++round) {
        frame->SetMode(CChildFrame::modeList);
        QCoreApplication::processEvents();
        frame->SetMode(CChildFrame::modeThumbnails);
        QCoreApplication::processEvents();
        // The view is fetched again after the switch, because GetFrameView() gives the one for the
        // current mode.
        auto* pane = static_cast<CAnmThumbnailView*>(frame->GetFrameView());
        ASSERT_TRUE(pane->isVisible()) << round;
        ASSERT_TRUE(Strip()->isVisible()) << round;
        EXPECT_EQ(pane->height(), Strip()->GetStripHeight()) << round;
        EXPECT_EQ(Strip()->geometry(), first) << round;
        EXPECT_EQ(Strip()->GetCount(), 4) << round;
    }
}

TEST_F(AnimationWindows, TrackerMovesTheFrameAsOneUndoStep) {
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 30, 30, 2, 10, 10));
    MakeAnimation(doc, 120, 90, std::move(frames));
    Open();
    // A negative level -n means 1 / (n + 1), so -2 shows a third of the size.
    frame->SetZoom(-2); // 1/3
    EXPECT_EQ(frame->windowTitle().toStdString(), "Untitled (1/3x)[*]");
    QTest::mouseClick(Player(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents(); // the player posts the click to the view
    ASSERT_EQ(View()->GetShownWindow(), CAnmView::shownCanvas);
    CAnmCanvasWnd* canvas = View()->GetCanvas();
    // The frame's left edge at 10 is drawn at 10 / 3 = 3, rounded down.
    EXPECT_EQ(canvas->m_tracker.m_rect.left, 3);
    std::vector<std::string> statuses;
    View()->m_statusSink = [&](const std::string& text) { statuses.push_back(text); };
    // Two screen pixels move the tracker from 3 to 5, and 5 * 3 = 15 is the new position. It is
    // computed from the tracker's rectangle, which is why it is not 10 + 6 = 16.
    Drag(canvas, QPoint(8, 8), QPoint(10, 10));
    auto* moved = static_cast<ImageFrame*>(doc.GetFrameAt(1));
    EXPECT_EQ(moved->GetLeft(), 15);
    EXPECT_EQ(moved->GetTop(), 15);
    ASSERT_FALSE(statuses.empty());
    // rfind with position 0 can match only at the start, so this tests the beginning of the text
    // and leaves the changing target position open.
    EXPECT_EQ(statuses.front().rfind("Move : (10, 10) -> ", 0), 0u) << statuses.front();
    EXPECT_EQ(statuses.back(), "Press [F1] key to show help.");
    // A single Undo must bring back the old position, so the moves during the drag may not add
    // steps of their own.
    doc.GetUndoManager().Undo();
    EXPECT_EQ(moved->GetLeft(), 10);
}

TEST_F(AnimationWindows, RefusedSizeLeavesFrameAndHistory) {
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 20, 20, 3, 0, 0));
    MakeAnimation(doc, 40, 40, std::move(frames));
    Open();
    frame->SetZoom(3); // x4
    View()->EditCurrentFrame();
    CAnmCanvasWnd* canvas = View()->GetCanvas();
    // 20 pixels at four times the size put the right edge at 80. The drag grips it at 81, one
    // pixel beyond, so ending at 4 puts the edge at 3.
    ASSERT_EQ(canvas->m_tracker.m_rect.right, 80);
    // Right edge dragged to 3 pixels from the left: width 3 / 4 = 0, refused.
    Drag(canvas, QPoint(81, 40), QPoint(4, 40));
    auto* f = static_cast<ImageFrame*>(doc.GetFrameAt(1));
    EXPECT_EQ(f->GetWidth(), 20);
    // A refused size must not leave an undo step that would do nothing, and the tracker goes back
    // to the frame's real edge.
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());
    EXPECT_EQ(canvas->m_tracker.m_rect.right, 80);
}

TEST_F(AnimationWindows, EscapeEndsADragWithoutChange) {
    MakeThreeFrames(doc);
    Open();
    View()->EditCurrentFrame();
    CAnmCanvasWnd* canvas = View()->GetCanvas();
    Mouse(canvas, QEvent::MouseButtonPress, QPoint(10, 10));
    Mouse(canvas, QEvent::MouseMove, QPoint(20, 20));
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(canvas->IsTracking());
    // The button is still down after Escape, so its release arrives later and must not complete
    // the drag.
    Mouse(canvas, QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_EQ(static_cast<ImageFrame*>(doc.GetFrameAt(1))->GetLeft(), 0);
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());
}

TEST_F(AnimationWindows, PickingMakesTheColourUnderTheMouseTransparent) {
    MakeThreeFrames(doc);
    Open();
    auto* red = static_cast<ImageFrame*>(doc.GetFrameAt(1));
    View()->BeginPickTransparent(red);
    EXPECT_TRUE(View()->IsPicking());
    // The image is centred in the view, so mouse positions are given from its corner. At actual
    // size, (5, 5) from there is image pixel (5, 5).
    const QPoint origin = View()->GetImageRect().topLeft();
    Mouse(View()->viewport(), QEvent::MouseMove, origin + QPoint(5, 5));
    // The text is checked while the mouse only hovers: red 230 is the 0xE6 of the frame's colour,
    // at palette index 1.
    EXPECT_EQ(View()->GetStatusText().rfind("Coordinates : (5, 5) index : 1 (R : 230", 0), 0u)
        << View()->GetStatusText();
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, origin + QPoint(5, 5));
    // One click sets the colour and also leaves picking mode, so the next pick has to be started
    // anew.
    EXPECT_FALSE(View()->IsPicking());
    EXPECT_EQ(red->GetTransparentIndex(), 1);
    EXPECT_TRUE(doc.GetUndoManager().CanUndo());
    // A right click ends picking without a change.
    View()->BeginPickTransparent(red);
    QTest::mouseClick(View()->viewport(), Qt::RightButton, {}, origin + QPoint(1, 1));
    EXPECT_FALSE(View()->IsPicking());
    EXPECT_EQ(red->GetTransparentIndex(), 1);
}

TEST_F(AnimationWindows, ViewsFollowEditsThroughHints) {
    MakeThreeFrames(doc);
    Open();
    auto* green = static_cast<ImageFrame*>(doc.GetFrameAt(2));
    green->SetDelay(7);
    // The views learn of a change to a frame through the document, so this call must follow the
    // setter.
    doc.FrameChanged(green);
    frame->SetMode(CChildFrame::modeList);
    // The list shows ten times the stored delay, so 7 appears as 70.
    EXPECT_EQ(List()->topLevelItem(2)->text(3).toStdString(), "70");
    // Inserting before row 2 renumbers the later rows.
    std::vector<AnmFrame*> extra = {ColourFrame(doc.GetAttributeFrame(), 8, 8, 1, 0, 0).release()};
    // The pointers were released above, so the document takes charge of the new frame. It goes in
    // at row 2 and pushes green to row 3.
    doc.InsertFrames(extra, green, true);
    ASSERT_EQ(List()->topLevelItemCount(), 5);
    EXPECT_EQ(List()->topLevelItem(3)->text(0).toStdString(), "3: green");
    frame->SetMode(CChildFrame::modeThumbnails);
    EXPECT_EQ(Strip()->GetItemFrame(2), extra[0]);
}

TEST_F(AnimationWindows, PlayingThroughTheView) {
    MakeThreeFrames(doc);
    Open();
    View()->Play();
    // Time passes only when the test advances the clock. The first frame lasts 100, so this step
    // brings up frame 2.
    clock->Advance(100);
    EXPECT_EQ(Player()->GetCurrentIndex(), 2);
    // A click on a cell stops playing.
    QTest::mouseClick(Strip()->viewport(), Qt::LeftButton, {}, CellCentre(3));
    // A player still running would move on during this time, so staying on frame 3 shows that the
    // click really stopped it.
    clock->Advance(1000);
    EXPECT_FALSE(Player()->IsPlaying());
    EXPECT_EQ(Player()->GetCurrentIndex(), 3);
}

TEST_F(AnimationWindows, ChildFrameCommands) {
    MakeThreeFrames(doc);
    Open();
    EXPECT_TRUE(frame->OnCommand(ID_FRAME_BY_LIST));
    EXPECT_EQ(frame->GetMode(), CChildFrame::modeList);
    frame->OnCommand(ID_THUMBNAIL_64); // disabled in list mode: nothing
    EXPECT_EQ(frame->GetThumbnailSize(), 80);
    frame->OnCommand(ID_ZOOM_IN_2);
    // Level 0 is the actual size and a positive level n shows n + 1 times the size, so twice the
    // size is level 1.
    EXPECT_EQ(View()->GetZoom(), 1);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Untitled (2x)[*]");
    frame->OnCommand(ID_ZOOM_ACTUAL);
    // At actual size the title has no zoom part. The "[*]" is Qt's place for the modified mark,
    // and windowTitle() returns it unchanged.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Untitled[*]");
    EXPECT_EQ(ChildFrameTitle("a.gif", -3), "a.gif (1/4x)");
    // A level above the range is ignored, so the zoom stays at 0 and is not cut to the largest
    // level.
    View()->SetZoom(4);
    EXPECT_EQ(View()->GetZoom(), 0);
}

TEST_F(AnimationWindows, LockedSplitterKeepsItsBar) {
    MakeThreeFrames(doc);
    Open();
    CAnmSplitterWnd* splitter = frame->GetSplitter();
    ASSERT_EQ(splitter->m_lock, 1);
    const QList<int> sizes = splitter->sizes();
    // Qt keeps handle 0 hidden; handle 1 is the bar between the first two panes.
    QSplitterHandle* handle = splitter->handle(1);
    Drag(handle, QPoint(5, 2), QPoint(5, -100));
    EXPECT_EQ(splitter->sizes(), sizes);
}

} // namespace

namespace {

TEST_F(AnimationWindows, CanvasBackgroundFollowsTheFramesBefore) {
    // The frames stand side by side, so one pixel in each column range tells what that frame left
    // behind.
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 10, 10, 1, 0, 0));
    frames.push_back(ColourFrame(nullptr, 10, 10, 2, 10, 0));
    frames.push_back(ColourFrame(nullptr, 10, 10, 3, 20, 0));
    frames.push_back(ColourFrame(nullptr, 4, 4, 1, 36, 0));
    // Disposal 1 leaves the frame in place. These must be set before the vector is moved into the
    // document.
    frames[0]->SetDisposal(1);
    frames[1]->SetDisposal(3); // leaves no trace
    frames[2]->SetDisposal(2); // leaves the background colour
    MakeAnimation(doc, 40, 10, std::move(frames));
    Open();
    // Row 4 is the fourth frame, so the background is what the first three leave when they have
    // been shown.
    View()->ShowFrameAt(4);
    View()->EditCurrentFrame();
    CAnmCanvasWnd* canvas = View()->GetCanvas();
    const dDirectImage* background = canvas->GetBackgroundImage();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(Rgb(*background, 5, 5), 0xE62828u);
    // Frame 2 is taken back and frame 3 cleared, so both places show the plain background, and
    // only frame 1 remains visible.
    EXPECT_EQ(Rgb(*background, 15, 5), 0xC8C8C8u);
    EXPECT_EQ(Rgb(*background, 25, 5), 0xC8C8C8u);
    // With "Show Active Only" earlier frames never appear.
    canvas->m_showActiveOnly = true;
    // Writing the field tells the canvas nothing, so it must be marked for redrawing before the
    // background is asked for again.
    canvas->MarkRedraw();
    EXPECT_EQ(Rgb(*canvas->GetBackgroundImage(), 5, 5), 0xC8C8C8u);
}

TEST_F(AnimationWindows, GridStepFollowsTheZoom) {
    MakeThreeFrames(doc);
    Open();
    CAnmCanvasWnd* canvas = View()->GetCanvas();
    canvas->m_showGrid = true;
    // The step is the grid width at the zoom, rounded down: 10 at a quarter is 2.5 and gives 2, 5
    // gives 1, and 10 at double size gives 20.
    const std::tuple<int, int, int> cases[] = {{10, -3, 2}, {5, -3, 1}, {10, 1, 20}};
    for (const auto& [width, level, step] : cases) {
        canvas->m_gridWidth = width;
        View()->SetZoom(level);
        EXPECT_EQ(canvas->GridStep(), step) << width << " " << level;
    }
}

} // namespace

namespace {

TEST_F(AnimationWindows, ImageLargerThanTheViewStartsAtTheCornerAndScrolls) {
    MakeThreeFrames(doc);
    Open();
    QRect centred = View()->GetImageRect();
    EXPECT_GT(centred.left(), 0);
    EXPECT_EQ(centred.size(), QSize(60, 40));
    frame->SetZoom(3);
    // At four times the size the image is 240 wide, so a 200-pixel window cannot show all of it
    // and has to scroll.
    frame->resize(200, 260);
    QCoreApplication::processEvents();
    // An image that does not fit is no longer centred, as a negative offset would put its left and
    // top parts out of reach of the scroll bars.
    EXPECT_EQ(View()->GetImageRect().topLeft(), QPoint(0, 0));
    EXPECT_EQ(View()->GetImageRect().size(), QSize(240, 160));
    EXPECT_GT(View()->horizontalScrollBar()->maximum(), 0);
    // A changed image frame leaves the scroll range alone.
    const int range = View()->horizontalScrollBar()->maximum();
    doc.FrameChanged(doc.GetFrameAt(1));
    EXPECT_EQ(View()->horizontalScrollBar()->maximum(), range);
}

} // namespace

namespace {

TEST_F(AnimationWindows, FramesInsertedAtTheAttributeFrameFollowIt) {
    MakeThreeFrames(doc);
    Open();
    std::vector<AnmFrame*> extra = {ColourFrame(doc.GetAttributeFrame(), 8, 8, 1, 0, 0).release(),
                                    ColourFrame(doc.GetAttributeFrame(), 8, 8, 2, 0, 0).release()};
    // Asking for a place before the attribute frame must still put the new frames after it, since
    // row 0 belongs to that frame.
    doc.InsertFrames(extra, doc.GetAttributeFrame(), true);
    // The strip updates itself from the insertion, so its order is compared with the document's
    // cell by cell.
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        EXPECT_EQ(Strip()->GetItemFrame(i), doc.GetFrameAt(i));
    frame->SetMode(CChildFrame::modeList);
    std::vector<AnmFrame*> more = {ColourFrame(doc.GetAttributeFrame(), 8, 8, 3, 0, 0).release()};
    // The same insertion is repeated in list mode, because the list handles it with its own code.
    doc.InsertFrames(more, doc.GetAttributeFrame(), true);
    EXPECT_EQ(List()->topLevelItem(0)->text(0).toStdString(), "Attribute");
    EXPECT_EQ(List()->topLevelItem(1)->text(0).toStdString(), "1: Image");
    EXPECT_EQ(doc.GetFrameAt(1), more[0]);
    // The caret moves to the inserted frame, so the list must report that frame as the current
    // one.
    EXPECT_EQ(List()->GetCaretFrame(), more[0]);
}

} // namespace

TEST_F(AnimationWindows, ContextMenusAskForTheSelectionsPopupAtThePoint) {
    MakeThreeFrames(doc);
    std::vector<AnmFrame*> comment{new CommentFrame};
    // Without a reference frame the comment is added at the end, which makes it row 4 after the
    // three images.
    doc.InsertFrames(comment, nullptr, false);
    std::vector<std::array<int, 3>> asked;
    AnmDocPrompts prompts;
    // The callback replaces the real popup menu, so the test records the choice and the point and
    // does not wait for a user.
    prompts.frameMenu = [&](int popup, int x, int y) { asked.push_back({popup, x, y}); };
    doc.SetAnmPrompts(prompts);
    Open();
    const auto menu_at = [&](QWidget* view, QPoint global) {
        // The local point is the same in each event, so the recorded positions can come only from
        // the global one.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), global);
        QCoreApplication::sendEvent(view, &event);
    };
    // The strip first: nothing but the attribute frame selected.
    doc.SelectRow(0, true);
    menu_at(static_cast<CAnmThumbnailView*>(frame->GetFrameView()), QPoint(30, 40));
    frame->SetMode(CChildFrame::modeList);
    // The attribute row is deselected first, so that the comment is the only selected row when the
    // next menu is asked for.
    doc.SelectRow(0, false);
    doc.SelectRow(4, true); // the comment
    menu_at(List()->viewport(), QPoint(7, 9));
    doc.SelectRow(2, true); // an image frame beside it
    menu_at(List()->viewport(), QPoint(8, 10));
    // An image frame in the selection decides the popup even with the comment still selected
    // beside it.
    const std::vector<std::array<int, 3>> expected{
        {kAnmFrameMenuNone, 30, 40}, {kAnmFrameMenuComment, 7, 9}, {kAnmFrameMenuImage, 8, 10}};
    EXPECT_EQ(asked, expected);
}
