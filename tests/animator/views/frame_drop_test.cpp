#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "animator/document/anm_doc.h"
#include "animator/document/frame_format_block.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_list_view.h"
#include "animator/views/anm_thumbnail_list_box.h"
#include "animator/views/anm_thumbnail_view.h"
#include "animator/views/anm_view.h"
#include "animator/views/child_frame.h"
#include "platform/clipboard_format.h"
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
        QCoreApplication::processEvents();
        // One frame of another animation, as its copy or drag carries it.
        const std::unique_ptr<ImageFrame> yellow = ColourFrame(nullptr, 8, 8, 1, 0, 0);
        yellow->SetName("dropped");
        const std::vector<uint8_t> block = MakeFrameFormatBlock({yellow.get()});
        frames.setData(
            platform::ClipboardFormatMimeType(CAnmDoc::FrameClipboardFormat()),
            QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        text.setText("no frames");
    }

    // Enters `target` with the data and drops it at `point`; whether the entry was accepted.
    bool drop(QWidget* target, QPoint point, const QMimeData& data) {
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    std::string name_at(int row) const {
        return static_cast<ImageFrame*>(doc.GetFrameAt(row))->GetName();
    }

    CAnmDoc doc;
    std::unique_ptr<CChildFrame> frame;
    QMimeData frames, text;
};

} // namespace

TEST_F(FrameDrops, ListRowsTakeFramesBeforeTheRowDroppedOn) {
    frame->SetMode(CChildFrame::modeList);
    auto* list = static_cast<CAnmListView*>(frame->GetFrameView());
    const QPoint row2 = list->visualItemRect(list->topLevelItem(2)).center();
    EXPECT_FALSE(drop(list->viewport(), row2, text));
    ASSERT_TRUE(drop(list->viewport(), row2, frames));
    ASSERT_EQ(doc.GetFrameCount(), 5);
    EXPECT_EQ(name_at(2), "dropped");
    EXPECT_EQ(name_at(3), "green");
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
    EXPECT_EQ(doc.GetFrameCount(), 6);
}
