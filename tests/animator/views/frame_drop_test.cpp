/*
 * Sends Qt drag and drop events straight to the viewports of the list, the thumbnails and the main
 * view, and checks what the document and the drop marker become. The fixture prepares three
 * payloads: serialized frames, plain text and a file URL. Its helper enter only brings a drag in,
 * while drop follows an accepted entry with the release. A view must be switched to with SetMode
 * before GetFrameView is cast to its type.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "animator/document/anm_doc.h"
#include "animator/document/frame_format_block.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_list_view.h"
#include "animator/views/anm_thumbnail_list_box.h"
#include "animator/views/anm_thumbnail_view.h"
#include "animator/views/anm_view.h"
#include "animator/views/child_frame.h"
#include "platform/clipboard/clipboard_format.h"
#include "support/busy_machine.h"
#include "view_fixtures.h"

using namespace anm_view_test;

namespace {

class FrameDrops : public ::testing::Test {
  protected:
    FrameDrops() {
        MakeThreeFrames(doc);
        auto clock = std::make_unique<FakeClock>();
        frame = std::make_unique<CChildFrame>(&doc, nullptr, std::move(clock));
        frame->resize(640, 420);
        frame->show();
        // Lets the window lay itself out, since the tests aim at item rectangles.
        QCoreApplication::processEvents();
        // One frame of another animation, as its copy or drag carries it.
        const std::unique_ptr<ImageFrame> yellow = ColourFrame(nullptr, 8, 8, 1, 0, 0);
        yellow->SetName("dropped");
        // The block is a serialized copy, and QByteArray copies its bytes, so both yellow and
        // block may go when the constructor ends.
        const std::vector<uint8_t> block = MakeFrameFormatBlock({yellow.get()});
        frames.setData(
            platform::ClipboardFormatMimeType(CAnmDoc::FrameClipboardFormat()),
            QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        text.setText("no frames");
        // The file need not exist: this payload only enters a view and is not dropped.
        files.setUrls({QUrl::fromLocalFile("/tmp/picture.gif")});
    }

    // Enters `target` at `point` from a source that allows copy and move; the effect
    // taken, IgnoreAction when refused.
    Qt::DropAction enter(QWidget* target, QPoint point, const QMimeData& data,
                         Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QDragEnterEvent entered(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                keys);
        // sendEvent delivers the event before it returns, so the answer can be read from it at
        // once.
        QCoreApplication::sendEvent(target, &entered);
        return entered.isAccepted() ? entered.dropAction() : Qt::IgnoreAction;
    }

    // Enters `target` with the data and drops it at `point`; whether the entry was accepted.
    bool drop(QWidget* target, QPoint point, const QMimeData& data) {
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // A refused entry gets no drop event, as in a real drag.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        // True needs both events accepted, since a refused entry has already returned.
        return dropped.isAccepted();
    }

    // The row must be 1 or more and in range: row 0 is the attribute frame, and the cast is
    // unchecked.
    std::string name_at(int row) const {
        return static_cast<ImageFrame*>(doc.GetFrameAt(row))->GetName();
    }

    CAnmDoc doc;
    // Declared after doc, so the window is destroyed before the document it points to.
    std::unique_ptr<CChildFrame> frame;
    QMimeData frames, text, files;
};

} // namespace

TEST_F(FrameDrops, ListRowsTakeFramesBeforeTheRowDroppedOn) {
    frame->SetMode(CChildFrame::modeList);
    auto* list = static_cast<CAnmListView*>(frame->GetFrameView());
    const QPoint row2 = list->visualItemRect(list->topLevelItem(2)).center();
    EXPECT_FALSE(drop(list->viewport(), row2, text));
    ASSERT_TRUE(drop(list->viewport(), row2, frames));
    ASSERT_EQ(doc.GetFrameCount(), 5);
    // The frame goes in before row 2, so green moves from 2 to 3.
    EXPECT_EQ(name_at(2), "dropped");
    EXPECT_EQ(name_at(3), "green");
    // One undo takes the whole drop back.
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetFrameCount(), 4);
}

TEST_F(FrameDrops, ThumbnailsAndTheMainViewTakeFramesToo) {
    frame->SetMode(CChildFrame::modeThumbnails);
    CAnmThumbnailListBox* strip =
        static_cast<CAnmThumbnailView*>(frame->GetFrameView())->GetListBox();
    ASSERT_TRUE(drop(strip->viewport(), strip->ItemRect(1).center(), frames));
    EXPECT_EQ(name_at(1), "dropped");
    EXPECT_EQ(name_at(2), "red");

    CAnmView* view = frame->GetView();
    EXPECT_FALSE(drop(view->viewport(), QPoint(5, 5), text));
    ASSERT_TRUE(drop(view->viewport(), QPoint(5, 5), frames));
    // Three images and the attribute frame make 4, and the two accepted drops add one each.
    EXPECT_EQ(doc.GetFrameCount(), 6);
}

TEST_F(FrameDrops, DragOverMovesTheMarkerAndChoosesTheEffect) {
    frame->SetMode(CChildFrame::modeList);
    auto* list = static_cast<CAnmListView*>(frame->GetFrameView());
    auto row = [&](int r) { return list->visualItemRect(list->topLevelItem(r)).center(); };
    const QPoint below(row(3).x(), row(3).y() + 60);
    // Frames move unless Ctrl is held; files and pictures are always copied, so that the
    // program they come from keeps them.
    const struct {
        QPoint point;
        const QMimeData* data;
        Qt::KeyboardModifiers keys;
        Qt::DropAction effect;
        // The row the frames would be inserted before: 4 appends after row 3, and row 0 gives 1
        // because the attribute frame stays first.
        int marker;
    } cases[] = {
        {row(2), &frames, Qt::NoModifier, Qt::MoveAction, 2},
        {row(0), &frames, Qt::ControlModifier, Qt::CopyAction, 1},
        {below, &files, Qt::NoModifier, Qt::CopyAction, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(enter(list->viewport(), c.point, *c.data, c.keys), c.effect) << c.marker;
        EXPECT_EQ(list->GetDropMarker(), c.marker);
    }
    EXPECT_EQ(enter(list->viewport(), row(1), text), Qt::IgnoreAction);
    EXPECT_EQ(list->GetDropMarker(), 4); // refused data leaves the marker
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list->viewport(), &leave);
    EXPECT_EQ(list->GetDropMarker(), -1);

    frame->SetMode(CChildFrame::modeThumbnails);
    CAnmThumbnailListBox* strip =
        static_cast<CAnmThumbnailView*>(frame->GetFrameView())->GetListBox();
    // 30 pixels past the last cell, so the point lies on no item.
    const QPoint beyond(strip->ItemRect(3).right() + 30, strip->ItemRect(3).center().y());
    const std::pair<QPoint, int> cells[] = {
        {strip->ItemRect(0).center(), 1}, {strip->ItemRect(2).center(), 2}, {beyond, 4}};
    for (const auto& [point, marker] : cells) {
        EXPECT_EQ(enter(strip->viewport(), point, frames), Qt::MoveAction);
        EXPECT_EQ(strip->GetDropMarker(), marker);
    }
    // A drop takes the marker away and appends past the last cell.
    ASSERT_TRUE(drop(strip->viewport(), beyond, frames));
    EXPECT_EQ(strip->GetDropMarker(), -1);
    EXPECT_EQ(name_at(4), "dropped");
}

TEST_F(FrameDrops, ADragNearAnEdgeOfTheThumbnailsScrollsThem) {
    frame->SetMode(CChildFrame::modeThumbnails);
    frame->resize(220, 420); // fewer cells than frames fit
    QCoreApplication::processEvents();
    CAnmThumbnailListBox* strip =
        static_cast<CAnmThumbnailView*>(frame->GetFrameView())->GetListBox();
    QScrollBar* bar = strip->horizontalScrollBar();
    // Without a scroll range both the value and the maximum would be 0, and the waits below would
    // succeed without scrolling.
    ASSERT_GT(bar->maximum(), 0);
    const int y = strip->ItemRect(0).center().y();
    // One event 3 pixels from the edge is enough: scrolling goes on by itself while qWaitFor runs
    // the event loop.
    enter(strip->viewport(), QPoint(strip->viewport()->width() - 3, y), frames);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); },
                                test_support::kBusyMachineWaitMs));
    enter(strip->viewport(), QPoint(3, y), frames);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bar->value() == 0; }, test_support::kBusyMachineWaitMs));
    // Leaving stops it.
    enter(strip->viewport(), QPoint(strip->viewport()->width() - 3, y), frames);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(strip->viewport(), &leave);
    const int stopped = bar->value();
    // Gives a scroll that still ran time to move the bar; an immediate comparison would prove
    // nothing.
    QTest::qWait(120);
    EXPECT_EQ(bar->value(), stopped);
}
