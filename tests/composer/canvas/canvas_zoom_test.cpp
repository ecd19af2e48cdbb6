/*
 * Exercises zooming of the canvas view by command, by wheel and by message, and checks that the
 * intended document point stays in place. Zoom is counted in twelfths: 12 is actual size, 24 is
 * double. At scale s the scroll that shows document point d at client point c is d * s - c,
 * limited to the scroll range, and the expected numbers follow from this. Commands reach the view
 * through a router whose only target is that view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "composer/canvas/composer_view.h"
#include "composer/canvas/shown_document_view.h"
#include "composer/document/composer_doc.h"
#include "composer/res/accelerators.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"
#include "platform/messages/message_bus.h"

namespace {

/// A 640 x 480 canvas in a 400 x 300 client area, at actual size and scrolled to the top-left.
class CanvasZoom : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ShowDocumentView(doc, view)); }
    // Members are destroyed in reverse order, the view before the document, so the view is taken
    // off the document first.
    void TearDown() override { doc.RemoveView(&view); }

    /// The document point shown at a client point.
    dPoint doc_at(int x, int y) const {
        dPoint point(x, y);
        view.ClientToDocPoint(point);
        return point;
    }
    // A delta of 120 is one wheel notch. The event is sent directly, so its effect is complete
    // when the call returns.
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }
    dPoint scroll() const { return view.GetScrollPosition(); }

    CComposerDoc doc{8};
    CComposerView view;
    platform::CommandRouter router{[this] { return std::vector<platform::CCmdTarget*>{&view}; }};
};

TEST_F(CanvasZoom, ZoomCommandsKeepTheWindowsCentre) {
    view.horizontalScrollBar()->setValue(100);
    view.verticalScrollBar()->setValue(50);
    const dPoint centre = doc_at(200, 150); // (300, 200)
    ASSERT_TRUE(router.Execute(ID_ZOOM_2));
    // The scroll is now (300 * 2 - 200, 200 * 2 - 150) = (400, 250).
    EXPECT_EQ(view.GetZoom(), 24);
    EXPECT_EQ(doc_at(200, 150).x, centre.x);
    EXPECT_EQ(doc_at(200, 150).y, centre.y);
    router.Execute(ID_ZOOM_STEP_IN);
    EXPECT_EQ(view.GetZoom(), 36);
    EXPECT_EQ(doc_at(200, 150).x, centre.x);
    router.Execute(ID_ZOOM_ACTUAL);
    EXPECT_EQ(view.GetZoom(), 12);
    EXPECT_EQ(doc_at(200, 150).x, centre.x);
    EXPECT_EQ(doc_at(200, 150).y, centre.y);
    // A canvas smaller than the window is centred whatever the point was.
    router.Execute(ID_ZOOM_STEP_OUT);
    EXPECT_EQ(view.GetZoom(), 6);
    // At half size the canvas is 320 wide, which leaves (400 - 320) / 2 = 40 on each side and
    // nothing to scroll.
    EXPECT_EQ(view.GetXOffset(), 40);
    EXPECT_EQ(scroll().x, 0);
}

TEST_F(CanvasZoom, StepsStopAtTheLastLevels) {
    for (int i = 0; i < 5; ++i)
        router.Execute(ID_ZOOM_STEP_IN);
    // More steps are sent than there are levels: the zoom stops at four times actual size, and
    // below at a quarter.
    EXPECT_EQ(view.GetZoom(), 48);
    for (int i = 0; i < 8; ++i)
        router.Execute(ID_ZOOM_STEP_OUT);
    EXPECT_EQ(view.GetZoom(), 3);
}

TEST_F(CanvasZoom, TheZoomKeysAreAccelerators) {
    // On many keyboards plus shares a key with the equals sign and needs Shift, so both keys zoom
    // in.
    EXPECT_EQ(AcceleratorCommand(QKeyCombination(Qt::ControlModifier, Qt::Key_Plus)),
              ID_ZOOM_STEP_IN);
    EXPECT_EQ(AcceleratorCommand(QKeyCombination(Qt::ControlModifier, Qt::Key_Equal)),
              ID_ZOOM_STEP_IN);
    EXPECT_EQ(AcceleratorCommand(QKeyCombination(Qt::ControlModifier, Qt::Key_Minus)),
              ID_ZOOM_STEP_OUT);
    EXPECT_EQ(AcceleratorCommand(QKeyCombination(Qt::ControlModifier, Qt::Key_0)), ID_ZOOM_ACTUAL);
}

TEST_F(CanvasZoom, CtrlWheelZoomsAroundThePointUnderTheMouse) {
    const QPoint mouse(100, 50);
    wheel(mouse, 120, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 24);
    EXPECT_EQ(doc_at(100, 50).x, 100);
    EXPECT_EQ(doc_at(100, 50).y, 50);
    // 100 * 2 - 100 = 100 across and 50 * 2 - 50 = 50 down keep the point under the mouse.
    EXPECT_EQ(scroll().x, 100);
    EXPECT_EQ(scroll().y, 50);
    // Half notches of a fine wheel add up to one step.
    wheel(mouse, -60, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 24);
    wheel(mouse, -60, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 12);
    EXPECT_EQ(doc_at(100, 50).x, 100);
    // The plain wheel scrolls and leaves the zoom.
    wheel(mouse, -120, Qt::NoModifier);
    EXPECT_EQ(view.GetZoom(), 12);
    EXPECT_GT(scroll().y, 0);
}

TEST_F(CanvasZoom, ZoomAtCentresTheDocumentPoint) {
    // Zoom 24 wants the scroll at (600 * 2 - 200, 400 * 2 - 150) = (1000, 650); the range
    // ends at (1280 - 400, 960 - 300).
    platform::SendMessage(&view, WM_COM_ZOOMAT, 1, platform::MakeLParam(600, 400));
    EXPECT_EQ(view.GetZoom(), 24);
    // The wanted 1000 is cut to the range's end at 880, while 650 fits below 660.
    EXPECT_EQ(scroll().x, 880);
    EXPECT_EQ(scroll().y, 650);
    // The first parameter gives the direction: 1 zooms in, -1 zooms out and 0 asks for actual
    // size. WPARAM is unsigned, hence the cast.
    platform::SendMessage(&view, WM_COM_ZOOMAT, platform::WPARAM(-1), platform::MakeLParam(10, 10));
    EXPECT_EQ(view.GetZoom(), 12);
    platform::SendMessage(&view, WM_COM_ZOOMAT, 0, platform::MakeLParam(10, 10));
    EXPECT_EQ(view.GetZoom(), 12); // already at actual size
}

} // namespace
