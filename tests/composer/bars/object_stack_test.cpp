#include <gtest/gtest.h>

#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "composer/bars/com_object_stack_bar.h"
#include "composer/bars/com_object_stack_view.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_fixtures.h"
#include "composer/document/view_hints.h"
#include "core/model/image_ptr.h"
#include "support/settings_sandbox.h"
#include "zub/zub_filters.h"

namespace {

class ObjectStack : public testing::Test {
  protected:
    void SetUp() override {
        document.SetCanvasSize(200, 200);
        // Bottom red, then green, then blue on top.
        for (uint32_t argb : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu})
            objects.push_back(document.InsertObject(MakeObject(40, 20, 0, 0, argb)));
        bar.resize(bar.width(), 400);
        bar.show();
        QCoreApplication::processEvents();
    }
    CComObjectStackView& view() { return *bar.GetView(); }
    QWidget* viewport() { return view().viewport(); }

    SettingsSandbox sandbox;
    CComposerDoc document{10};
    CComObjectStackBar bar{document};
    std::vector<CComDib*> objects;
};

} // namespace

TEST_F(ObjectStack, DrawsTheTopObjectHighestAndTheColumnFromTheBottom) {
    const int height = viewport()->height();
    ASSERT_GT(height, 3 * 72);
    EXPECT_EQ(view().GetCellRect(0).bottom(), height - 1);
    EXPECT_LT(view().GetCellRect(2).top(), view().GetCellRect(1).top());
    EXPECT_EQ(view().CellFromPoint(view().GetCellRect(2).center(), false), 2);
    EXPECT_EQ(view().CellFromPoint(QPoint(view().GetCellRect(0).center().x(), 5), false), -1);
    // The thumbnail is never enlarged; it shows the object's picture.
    const QImage thumbnail = view().GetThumbnail(objects[0]);
    EXPECT_EQ(thumbnail.size(), QSize(40, 20));
    EXPECT_EQ(thumbnail.pixel(0, 0), 0xFFFF0000u);
    const QImage shown = viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(view().GetCellRect(2).center()), QColor(0, 0, 255));
}

TEST_F(ObjectStack, ALargePictureGetsAThumbnailOfItsWholeFromASample) {
    // Red on the left half, blue on the right: 2001 x 501 pixels, no multiple of the
    // sampling step.
    CComDib* wide = MakeObject(2001, 501, 0, 0, 0xFFFF0000u);
    dDirectImage* image = wide->GetImage(kSourceImage);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 1001; x < image->width(); ++x)
            image->pixels(y)[x] = 0xFF0000FFu;
    document.InsertObject(wide);
    const QImage thumbnail = view().GetThumbnail(wide);
    EXPECT_EQ(thumbnail.size(), QSize(64, 16));
    EXPECT_EQ(thumbnail.pixel(2, 8), 0xFFFF0000u);
    EXPECT_EQ(thumbnail.pixel(61, 8), 0xFF0000FFu);
}

TEST_F(ObjectStack, ACellPaintedWhileAnEffectReadsThePictureShowsItsColours) {
    // A libzub effect reads the picture turned round in place (A, R, G, B) until it
    // returns, and the program lets repaints through at each of its progress reports: a
    // cell painted then for the first time since the picture came (a resize uncovers it)
    // still shows the picture's own colours.
    CComDib* orange = document.InsertObject(MakeObject(40, 20, 0, 0, 0xFFFF8000u));
    const QRect cell = view().GetCellRect(3);
    ASSERT_TRUE(viewport()->rect().contains(cell));
    dDirectImage* picture = orange->GetImage(kShownImage);
    struct Painting {
        QWidget* viewport;
        QImage shown;
    } painting{viewport(), {}};
    const dMonitorArg monitor(
        [](const dMonitorCallData*, void* user) {
            auto* at = static_cast<Painting*>(user);
            if (at->shown.isNull()) at->shown = at->viewport->grab().toImage();
            return 1;
        },
        &painting);
    picture->set_monitor_arg(&monitor);
    dDirectImagePtr blurred(dZUBBlurFilterImage(picture, 0.05f, 0.05f, 0, 1));
    picture->set_monitor_arg(nullptr);
    ASSERT_TRUE(blurred);
    ASSERT_FALSE(painting.shown.isNull());
    EXPECT_EQ(painting.shown.pixelColor(cell.center()), QColor(255, 128, 0));
}

TEST_F(ObjectStack, ClicksSelectLikeTheCanvas) {
    const auto click = [this](int cell, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(viewport(), Qt::LeftButton, keys, view().GetCellRect(cell).center());
    };
    click(0, Qt::NoModifier);
    EXPECT_EQ(document.GetSelection().GetCount(), 1);
    EXPECT_TRUE(document.GetSelection().Contains(objects[0]));
    click(2, Qt::ControlModifier);
    EXPECT_EQ(document.GetSelection().GetCount(), 2);
    click(2, Qt::ControlModifier);
    EXPECT_FALSE(document.GetSelection().Contains(objects[2]));
    click(2, Qt::ShiftModifier); // from the anchor (the bottom object) up to the top
    EXPECT_EQ(document.GetSelection().GetCount(), 3);
}

TEST_F(ObjectStack, DroppingTheBottomObjectAboveTheTopMovesItInOneUndoStep) {
    QMimeData data;
    const int32_t from = 0;
    data.setData(view().GetReorderFormat(), QByteArray(reinterpret_cast<const char*>(&from), 4));
    // The drop position above the top object: the upper half of the cell over it.
    const QPoint above(view().GetCellRect(2).center().x(), view().GetCellRect(2).top() - 20);
    // Qt delivers a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(above, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(above, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(document.GetObjectStack().GetHead(), objects[0]);
    document.GetUndoManager().Undo();
    EXPECT_EQ(document.GetObjectStack().GetTail(), objects[0]);

    // Data of another view (or another program) is refused.
    QMimeData foreign;
    foreign.setData("application/x-vesk-composer-0", QByteArray(4, '\0'));
    QDragEnterEvent other(above, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(ObjectStack, FollowsTheDocument) {
    document.RemoveObject(objects[1]);
    document.CommitUndo();
    EXPECT_EQ(view().CellFromPoint(view().GetCellRect(2).center(), false), -1);
    // A bar narrower than 50 pixels hides its list.
    bar.SetFixedBarWidth(40);
    bar.RecalcLayout();
    EXPECT_TRUE(view().isHidden());
}
