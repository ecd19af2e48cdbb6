#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "animator/document/anm_doc.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_list_view.h"
#include "animator/views/anm_player_wnd.h"
#include "animator/views/anm_thumbnail_list_box.h"
#include "animator/views/anm_thumbnail_view.h"
#include "animator/views/anm_view.h"
#include "animator/views/child_frame.h"
#include "mouse_events.h"
#include "view_fixtures.h"

using namespace anm_view_test;

namespace {

/// One animation window over its document.
struct Window {
    Window() {
        MakeThreeFrames(doc);
        frame = std::make_unique<CChildFrame>(&doc, nullptr, std::make_unique<FakeClock>());
        frame->resize(640, 420);
        frame->show();
        QCoreApplication::processEvents();
    }
    CAnmThumbnailListBox* Strip() const {
        return static_cast<CAnmThumbnailView*>(frame->GetFrameView())->GetListBox();
    }
    CAnmListView* List() const { return static_cast<CAnmListView*>(frame->GetFrameView()); }
    QPoint Cell(int item) const { return Strip()->ItemRect(item).center(); }
    QPoint Row(int row) const { return List()->visualItemRect(List()->topLevelItem(row)).center(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int row = 1; row < doc.GetFrameCount(); ++row)
            names.push_back(static_cast<ImageFrame*>(doc.GetFrameAt(row))->GetName());
        return names;
    }
    int Steps() { return doc.GetUndoManager().GetStepCount(); }

    CAnmDoc doc;
    std::unique_ptr<CChildFrame> frame;
};

using Names = std::vector<std::string>;

/// A drag loop that carries the data to `target` and drops it at `point` with `keys`, as
/// Qt's loop does at the release: the target is entered there, then dropped on. The
/// action the target took, and the drop marker it showed while entered.
struct DropAt {
    DropAt(QWidget* target, QPoint point, Qt::KeyboardModifiers keys = Qt::NoModifier)
        : target(target), point(point), keys(keys) {}

    Qt::DropAction operator()(const QMimeData& data, Qt::DropActions actions) {
        ++runs;
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        if (marker) entered = marker();
        QDropEvent drop(QPointF(point), actions, &data, Qt::NoButton, keys);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    QWidget* target;
    QPoint point;
    Qt::KeyboardModifiers keys;
    std::function<int()> marker;
    int runs = 0;
    int entered = -1;
};

/// Installs `loop` as the document's drag loop and keeps reading it after the drag.
template <typename Loop> std::shared_ptr<Loop> Install(CAnmDoc& doc, Loop loop) {
    auto shared = std::make_shared<Loop>(std::move(loop));
    doc.m_dragLoop = [shared](const QMimeData& data, Qt::DropActions actions) {
        return (*shared)(data, actions);
    };
    return shared;
}

/// Presses on `from`, moves past the drag distance and releases, as a user drags.
void DragFrom(QWidget* widget, QPoint from, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Drag(widget, from, from + QPoint(0, QApplication::startDragDistance() * 4), keys);
}

} // namespace

TEST(FrameDrags, CellDraggedBeforeAnotherIsOneStepThatUndoesInEveryView) {
    Window w;
    const std::vector<AnmFrame*> before = w.doc.GetFrames();
    QWidget* strip = w.Strip()->viewport();
    auto loop = Install(w.doc, DropAt(strip, w.Cell(1)));
    loop->marker = [&] { return w.Strip()->GetDropMarker(); };
    QTest::mouseClick(strip, Qt::LeftButton, {}, w.Cell(3));
    DragFrom(strip, w.Cell(3));

    ASSERT_EQ(loop->runs, 1);
    EXPECT_EQ(loop->entered, 1);
    EXPECT_EQ(w.Strip()->GetDropMarker(), -1);
    EXPECT_EQ(w.Names(), (Names{"blue", "red", "green"}));
    EXPECT_EQ(w.Steps(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.Strip()->GetItemFrame(i), w.doc.GetFrameAt(i));
    // The moved frame stays selected and shown.
    EXPECT_TRUE(w.doc.IsRowSelected(1));
    EXPECT_FALSE(w.doc.IsRowSelected(3));
    EXPECT_EQ(w.frame->GetView()->GetPlayer()->GetCurrentIndex(), 1);

    w.doc.GetUndoManager().Undo();
    EXPECT_EQ(w.doc.GetFrames(), before);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.Strip()->GetItemFrame(i), before[size_t(i)]);
    w.frame->SetMode(CChildFrame::modeList);
    EXPECT_EQ(w.List()->topLevelItem(3)->text(0).toStdString(), "3: blue");
    w.doc.GetUndoManager().Redo();
    EXPECT_EQ(w.Names(), (Names{"blue", "red", "green"}));
    EXPECT_EQ(w.List()->topLevelItem(1)->text(0).toStdString(), "1: blue");
}

TEST(FrameDrags, RowsMoveOrCopyAndOneRowIsRefusedOnItself) {
    Window w;
    w.frame->SetMode(CChildFrame::modeList);
    QWidget* list = w.List()->viewport();
    QTest::mouseClick(list, Qt::LeftButton, {}, w.Row(1));
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, w.Row(2));

    // Both rows, from a press on the second, below the last row: appended, in list order.
    const QPoint below(w.Row(3).x(), w.Row(3).y() + 60);
    auto loop = Install(w.doc, DropAt(list, below));
    loop->marker = [&] { return w.List()->GetDropMarker(); };
    DragFrom(list, w.Row(2));
    EXPECT_EQ(loop->entered, 4);
    EXPECT_EQ(w.List()->GetDropMarker(), -1);
    EXPECT_EQ(w.Names(), (Names{"blue", "red", "green"}));
    EXPECT_EQ(w.List()->topLevelItem(3)->text(0).toStdString(), "3: green");
    EXPECT_EQ(w.Steps(), 1);

    // One frame dropped on its own row is refused: nothing changes, no step.
    QTest::mouseClick(list, Qt::LeftButton, {}, w.Row(2));
    loop = Install(w.doc, DropAt(list, w.Row(2)));
    DragFrom(list, w.Row(2));
    EXPECT_EQ(loop->runs, 1);
    EXPECT_EQ(w.Names(), (Names{"blue", "red", "green"}));
    EXPECT_EQ(w.Steps(), 1);

    // With Ctrl it is a copy, which keeps the original, in a step of its own.
    loop = Install(w.doc, DropAt(list, w.Row(0), Qt::ControlModifier));
    DragFrom(list, w.Row(2), Qt::ControlModifier);
    EXPECT_EQ(w.Names(), (Names{"red", "blue", "red", "green"}));
    EXPECT_EQ(w.Steps(), 2);
    w.doc.GetUndoManager().Undo();
    EXPECT_EQ(w.Names(), (Names{"blue", "red", "green"}));
    // Without a drag, the Ctrl-click still takes the selected row out, at the release.
    QTest::mouseClick(list, Qt::LeftButton, {}, w.Row(1));
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, w.Row(2));
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, w.Row(1));
    EXPECT_FALSE(w.doc.IsRowSelected(1));
    EXPECT_TRUE(w.doc.IsRowSelected(2));
}

TEST(FrameDrags, MoveToAnotherAnimationIsAStepOnEachSide) {
    Window source, target;
    static_cast<ImageFrame*>(source.doc.GetFrameAt(1))->SetName("travels");
    QWidget* strip = source.Strip()->viewport();
    QTest::mouseClick(strip, Qt::LeftButton, {}, source.Cell(1));
    Install(source.doc, DropAt(target.Strip()->viewport(), target.Cell(2)));
    DragFrom(strip, source.Cell(1));

    EXPECT_EQ(source.Names(), (Names{"green", "blue"}));
    EXPECT_EQ(target.Names(), (Names{"red", "travels", "green", "blue"}));
    EXPECT_EQ(source.Steps(), 1);
    EXPECT_EQ(target.Steps(), 1);
    EXPECT_EQ(target.Strip()->GetItemFrame(2), target.doc.GetFrameAt(2));
    source.doc.GetUndoManager().Undo();
    target.doc.GetUndoManager().Undo();
    EXPECT_EQ(source.Names(), (Names{"travels", "green", "blue"}));
    EXPECT_EQ(target.Names(), (Names{"red", "green", "blue"}));
}

TEST(FrameDrags, CancelledDragOrNothingToDragChangesNothing) {
    Window w;
    const std::vector<AnmFrame*> before = w.doc.GetFrames();
    QWidget* strip = w.Strip()->viewport();
    int runs = 0;
    w.doc.m_dragLoop = [&](const QMimeData&, Qt::DropActions) {
        ++runs;
        return Qt::IgnoreAction;
    };
    QTest::mouseClick(strip, Qt::LeftButton, {}, w.Cell(2));
    DragFrom(strip, w.Cell(2));
    EXPECT_EQ(runs, 1);
    // The attribute frame alone is never dragged.
    QTest::mouseClick(strip, Qt::LeftButton, {}, w.Cell(0));
    DragFrom(strip, w.Cell(0));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(w.doc.GetFrames(), before);
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(w.doc.m_drag, 0);
}
