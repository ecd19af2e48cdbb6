/*
 * Drives the canvas view's paint mode with synthetic mouse events and checks what reaches the
 * picture, the undo stack, the selection and the message pane. Tests choose a tool through a
 * shared settings bar, which a hook hands to the view, then press, move and release on the
 * viewport. Moves queue stamps on the picture being painted, and processing posted events or
 * releasing the button applies them, so tests that count pending stamps must read them before
 * either happens. Pixels are read from the picture selected at that moment, since painting can put
 * another picture in place of the fixture's. One test calls the engine's end-point constraint
 * directly, without a view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "composer/canvas/composer_view.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "composer/document/composer_doc.h"
#include "composer/document/view_hints.h"
#include "composer/res/com_messages.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image.h"
#include "platform/messages/message_bus.h"

namespace {

using platform::SendMessage;
using platform::WPARAM;

// The palette colours hold red in the low byte, while picture pixels hold alpha in the top byte
// followed by red, green and blue. The same red is therefore 0x0000FF here and 0xFFFF0000 in a
// picture, and `pixel >> 24` gives the alpha.
constexpr uint32_t kForeground = 0x0000FF; // red
constexpr uint32_t kBackground = 0xFF0000; // blue
constexpr uint32_t kRedPixel = 0xFFFF0000;
constexpr uint32_t kBluePixel = 0xFF0000FF;

/// A picture 100 x 80 at (50, 50) on a 640 x 480 canvas at actual size in a 400 x 300
/// client area, so client and document points agree; the view is in paint mode with a bar
/// that gives `bar` at every press.
class ViewPaint : public testing::Test {
  protected:
    // Preferences are global and outlive a test, so they are set again before the document is
    // created; a test that turns grid snapping on is undone here for the next one. The hooks are
    // installed before paint mode is entered, so the view has its settings, colours and message
    // pane from the first press.
    void SetUp() override {
        ThePreferences().grid_state = 0;
        ThePreferences().grid_size = 10;
        ThePreferences().new_canvas_width = 640;
        ThePreferences().new_canvas_height = 480;
        ASSERT_TRUE(doc.OnNewDocument());
        doc.AddView(&view);
        // Without scroll bars and frame the viewport fills the whole widget, so the 400 x 300
        // given to resize() is also the client area.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(400, 300);
        view.show();
        view.OnInitialUpdate();
        ComViewHooks hooks;
        // The lambda reads `bar` when the view asks, not when the hook is installed, so a test can
        // change the tool between two strokes without setting the hooks again.
        hooks.paint_settings = [this](CComPaintSettings& settings) {
            const uint32_t type = bar.type;
            settings = bar;
            return int32_t(PaintKindOfType(type));
        };
        hooks.palette_colors = [](uint32_t& foreground, uint32_t& background) {
            foreground = kForeground;
            background = kBackground;
        };
        hooks.set_pane_text = [this](int pane, const QString& text) {
            if (pane == 0) message = text;
        };
        view.SetHooks(hooks);
        image = doc.NewImageObject(100, 80, 50, 50, true);
        ASSERT_TRUE(image);
        doc.SelectObject(image);
        SendMessage(&view, WM_COM_SETTOOLMODE, kModePaint, 1);
        use(kPaintPen, 3);
    }
    // The view is a member declared after the document and so is destroyed first; it is taken off
    // the document's list while it still exists.
    void TearDown() override { doc.RemoveView(&view); }

    // Starts from a default bar, so a field such as transparency or primary must be set after this
    // call or it is lost.
    void use(uint32_t type, int32_t size, bool round = false) {
        bar = CComPaintSettings();
        bar.type = type;
        bar.size = size;
        bar.round = round;
    }
    // Follows Qt's conventions: a move names no button as its cause but reports the left one as
    // held, and a release reports none as held any more.
    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(view.viewport(), &event);
    }
    // Presses at the first point, moves through the others and releases at the last. A single
    // point gives a press and a release with no move between them; the list must not be empty.
    void drag(std::initializer_list<QPoint> points, Qt::KeyboardModifiers mods = {}) {
        auto at = points.begin();
        mouse(QEvent::MouseButtonPress, *at, mods);
        for (++at; at != points.end(); ++at)
            mouse(QEvent::MouseMove, *at, mods);
        mouse(QEvent::MouseButtonRelease, *(points.end() - 1), mods);
    }
    /// The selected picture's pixel at a document point.
    uint32_t pixel(int x, int y) {
        // The selected picture is asked for anew because a stroke may work on a different object
        // than `image`. Its position is subtracted to get from document to picture coordinates:
        // with the picture at (50, 50), document (70, 60) is row 10, column 20.
        CComImage* picture = doc.GetSelectedImage();
        const dPoint origin = picture->GetPosition();
        return picture->GetImage(kShownImage)->pixels(y - origin.y)[x - origin.x];
    }
    int mode() { return int(SendMessage(&view, WM_COM_GETMODE, 0, 0)); }

    // The document is declared before the view so that it outlives it.
    CComposerDoc doc{16};
    CComposerView view;
    CComPaintSettings bar;
    CComImage* image = nullptr;
    /// What the view last wrote into the message pane.
    QString message;
};

} // namespace

// A tip of 3 reaches one pixel to each side of the path, so a stroke from x 60 to 80 colours 59 to
// 81 and leaves 82 clear, and row 62 lies below it.
TEST_F(ViewPaint, AStrokePaintsThePictureAsOneUndoStep) {
    const int steps = doc.GetUndoManager().GetStepCount();
    drag({{60, 60}, {70, 60}, {80, 60}});
    EXPECT_FALSE(view.IsPainting());
    EXPECT_EQ(doc.GetUndoManager().GetStepCount(), steps + 1);
    for (int x : {59, 60, 70, 81})
        EXPECT_EQ(pixel(x, 60), kRedPixel) << x;
    EXPECT_EQ(pixel(82, 60) >> 24, 0u);
    EXPECT_EQ(pixel(70, 62) >> 24, 0u);

    doc.GetUndoManager().Undo();
    // Undo must bring back the fixture's own object, not an equal one. Row 10, column 20 of it is
    // document (70, 60), the middle of the undone stroke.
    ASSERT_TRUE(doc.GetObjectStack().Contains(image));
    EXPECT_EQ(image->GetImage(kShownImage)->pixels(10)[20] >> 24, 0u);
}

// With no selection the press itself creates and selects a picture as large as the canvas, clear
// except where the tip touched it.
TEST_F(ViewPaint, NothingSelectedPaintsOnANewCanvasSizedPicture) {
    doc.SelectObject(nullptr);
    drag({{10, 10}});
    CComImage* layer = doc.GetSelectedImage();
    ASSERT_TRUE(layer);
    EXPECT_NE(layer, image);
    RECT bound;
    layer->GetBoundRect(bound);
    EXPECT_EQ(bound.left, 0);
    EXPECT_EQ(bound.top, 0);
    EXPECT_EQ(bound.right, 640);
    EXPECT_EQ(bound.bottom, 480);
    EXPECT_EQ(pixel(10, 10), kRedPixel);
    EXPECT_EQ(pixel(200, 200) >> 24, 0u);
}

TEST_F(ViewPaint, PressesSnapToTheGridUnlessAltIsHeld) {
    struct Case {
        uint32_t type;
        Qt::KeyboardModifiers mods;
        int x, y;
    };
    ThePreferences().grid_state = kGridSnap;
    // With a grid of 10, (14, 16) goes to the nearest crossing, (10, 20). Alt keeps the pen at the
    // raw point, and the fill keeps it even without Alt.
    for (Case c : {Case{kPaintPen, {}, 10, 20}, Case{kPaintPen, Qt::AltModifier, 14, 16},
                   Case{kPaintRect, {}, 10, 20}, Case{kPaintFill, {}, 14, 16}}) {
        use(c.type, 3);
        mouse(QEvent::MouseButtonPress, {14, 16}, c.mods);
        mouse(QEvent::MouseButtonRelease, {14, 16}, c.mods);
        EXPECT_EQ(view.GetPaintEngine().GetSettings().x, c.x) << c.type;
        EXPECT_EQ(view.GetPaintEngine().GetSettings().y, c.y) << c.type;
    }
}

TEST_F(ViewPaint, TwoSelectedObjectsLeavePaintModeWithoutPainting) {
    CComImage* other = doc.NewImageObject(20, 20, 300, 300, true);
    // Told of the change, the view would already have left paint mode.
    doc.SelectObject(image, nullptr, false);
    // Passing false as the last argument keeps the view from hearing of the selection, so the
    // press is what discovers the two objects and switches to select mode.
    doc.ToggleSelection(other, nullptr, false);
    ASSERT_EQ(mode(), kModePaint);
    const int steps = doc.GetUndoManager().GetStepCount();
    drag({{60, 60}, {70, 60}});
    EXPECT_EQ(mode(), kModeSelect);
    EXPECT_EQ(doc.GetUndoManager().GetStepCount(), steps);
    EXPECT_EQ(image->GetImage(kShownImage)->pixels(10)[10] >> 24, 0u);
}

TEST_F(ViewPaint, StampsFollowTheSpacingOfTheTipSize) {
    // A press stamps once; a move stamps every spacing along the way and its end again.
    struct Case {
        int32_t size;
        int length;
        size_t stamps;
    };
    // The expected counts are the press, the steps along the way and the end. They imply a spacing
    // of 1 for size 3 (4 / 1 = 4 steps), 2 for size 7 (10 / 2 = 5) and 5 for size 19 (20 / 5 = 4).
    for (Case c : {Case{3, 4, 1 + 4 + 1}, Case{7, 10, 1 + 5 + 1}, Case{19, 20, 1 + 4 + 1}}) {
        use(kPaintPen, c.size);
        mouse(QEvent::MouseButtonPress, {60, 60});
        mouse(QEvent::MouseMove, {60 + c.length, 60});
        CComImage* target = doc.GetSelectedImage();
        // Counted before the release and before posted events are processed, as either would empty
        // the queue.
        EXPECT_EQ(target->PendingStrokePoints(), c.stamps) << c.size;
        mouse(QEvent::MouseButtonRelease, {60 + c.length, 60});
    }
    // A move shorter than the spacing is ignored: the release walks from the press.
    use(kPaintPen, 19);
    mouse(QEvent::MouseButtonPress, {60, 60});
    // Three pixels are less than the spacing of 5 for this tip, so only the stamp of the press is
    // pending.
    mouse(QEvent::MouseMove, {63, 60});
    EXPECT_EQ(doc.GetSelectedImage()->PendingStrokePoints(), 1u);
    mouse(QEvent::MouseButtonRelease, {63, 60});
}

TEST_F(ViewPaint, TheAirBrushStampsAgainOnlyWhileTheStrokeRests) {
    use(kPaintAirBrush, 3);
    mouse(QEvent::MouseButtonPress, {60, 60});
    EXPECT_TRUE(view.IsRepeatTimerRunning());
    CComImage* target = doc.GetSelectedImage();
    const size_t before = target->PendingStrokePoints();
    // The timer handler is called by hand, so the count does not depend on real time: each tick at
    // rest adds one stamp.
    view.OnTimer(1);
    view.OnTimer(1);
    EXPECT_EQ(target->PendingStrokePoints(), before + 2);
    mouse(QEvent::MouseMove, {70, 60});
    EXPECT_TRUE(view.IsRepeatTimerRunning()); // started again after the move
    mouse(QEvent::MouseButtonRelease, {70, 60});
    EXPECT_FALSE(view.IsRepeatTimerRunning());
    // A tick that arrives after the release must not add a stamp to the finished stroke.
    view.OnTimer(1);
    EXPECT_EQ(target->PendingStrokePoints(), 0u);

    // Outside the picture there is nothing to stamp: the timer stops.
    mouse(QEvent::MouseButtonPress, {60, 60});
    mouse(QEvent::MouseMove, {300, 250});
    view.OnTimer(1);
    EXPECT_FALSE(view.IsRepeatTimerRunning());
    mouse(QEvent::MouseButtonRelease, {300, 250});
}

// The filled shape takes the background colour and excludes its right and bottom edge: a drag from
// (60, 60) to (80, 70) ends with pixel (79, 69).
TEST_F(ViewPaint, AShapeIsStampedOnceAtTheRelease) {
    use(kPaintRectInside, 0);
    drag({{60, 60}, {70, 65}, {80, 70}});
    EXPECT_EQ(pixel(60, 60), kBluePixel);
    EXPECT_EQ(pixel(79, 69), kBluePixel);
    EXPECT_EQ(pixel(80, 70) >> 24, 0u);
    // Ctrl swaps the colours for the stroke; Shift makes a square of the drag.
    drag({{100, 60}, {120, 70}}, Qt::ControlModifier | Qt::ShiftModifier);
    // The drag spans 20 x 10, which Shift reduces to the shorter side, 10 x 10. The square
    // therefore ends at pixel (109, 69), and (111, 65) stays clear although the pointer went as
    // far as x 120.
    EXPECT_EQ(pixel(100, 60), kRedPixel);
    EXPECT_EQ(pixel(109, 69), kRedPixel);
    EXPECT_EQ(pixel(111, 65) >> 24, 0u);
}

TEST(PaintEngine, ShiftConstrainsAShapesEnd) {
    struct Case {
        int dx, dy;
        bool square;
        int x, y;
    };
    // Without `square`, a short side below half the long one snaps to the axis, so (10, 4) gives
    // (10, 0); from half upwards it snaps to the diagonal, so (10, 5) gives (5, 5). With `square`,
    // both sides take the shorter length and keep their signs, as (6, -10) gives (6, -6). A side
    // of zero leaves the end unchanged: (9, 0) stays (9, 0) instead of collapsing to a point.
    for (Case c : {Case{10, 4, false, 10, 0}, Case{10, 5, false, 5, 5}, Case{10, 6, false, 6, 6},
                   Case{4, 10, false, 0, 10}, Case{10, 4, true, 4, 4}, Case{-10, 6, false, -6, 6},
                   Case{6, -10, true, 6, -6}, Case{7, 7, false, 7, 7}, Case{9, 0, true, 9, 0}}) {
        const dPoint end = CComPaintEngine::ConstrainEnd(dPoint(100, 100),
                                                         dPoint(100 + c.dx, 100 + c.dy), c.square);
        EXPECT_EQ(end.x, 100 + c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(end.y, 100 + c.y) << c.dx << "," << c.dy;
    }
}

TEST_F(ViewPaint, FillsPaintOrClearTheConnectedRegion) {
    // The left half of the picture is opaque white, the right half stays clear.
    dDirectImage* shown = image->GetImage(kShownImage);
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < 50; ++x)
            shown->pixels(y)[x] = 0xFFFFFFFF;
    use(kPaintFill, 0);
    bar.transparency = 50;
    drag({{60, 60}});
    // Half red over white.
    EXPECT_EQ(pixel(60, 60) >> 16, 0xFFFFu);
    // Green is 255 in white and 0 in red, so half of each gives 127.5; the tolerance of 1 allows
    // for either rounding.
    EXPECT_NEAR(int(pixel(60, 60) >> 8 & 0xFF), 128, 1);
    // Column 70 of the picture is in the clear half, which the fill does not enter because its
    // pixels differ from the white ones it started on.
    EXPECT_EQ(pixel(120, 60) >> 24, 0u);
    use(kPaintFillTransparent, 0);
    bar.transparency = 50; // not used by this fill
    drag({{60, 60}});
    EXPECT_EQ(pixel(60, 60) >> 24, 0u);
    drag({{10, 10}}); // outside the picture: nothing
}

// A stretched, turned or translucent picture is painted through a flattened copy that
// takes its place. A fill that changes no pixel of that copy takes it back: the picture
// itself stays, at its size and placement, and the press leaves no step.
TEST_F(ViewPaint, AFillThatChangesNothingLeavesAPlacedPictureAsItWas) {
    // The quad takes a corner followed by width and height, so the first case doubles the
    // picture's width and leaves its height alone.
    const struct {
        const char* name;
        CComQuad quad;
        uint8_t alpha;
    } cases[] = {
        {"stretched", CComQuad(50, 50, 200, 80), 255},
        {"turned",
         [] {
             CComQuad quad(50, 50, 100, 80);
             quad.Rotate(0.5, 0.8660254037844386);
             return quad;
         }(),
         255},
        {"translucent", CComQuad(50, 50, 100, 80), 128},
    };
    use(kPaintFillTransparent, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CComImage* picture = doc.NewImageObject(100, 80, 50, 50, true);
        ASSERT_TRUE(picture);
        // The left half opaque white, the right half clear.
        dDirectImage* source = picture->GetImage(kSourceImage);
        for (int y = 0; y < source->height(); ++y)
            for (int x = 0; x < 50; ++x)
                source->pixels(y)[x] = 0xFFFFFFFF;
        // The pixels are written at the picture's natural size first; the quad and the alpha then
        // change only how it is placed and shown.
        ASSERT_TRUE(picture->SetQuad(c.quad));
        picture->SetAlpha(c.alpha);
        doc.SelectObject(picture);
        // Pictures of earlier rounds stay in the document, so the counts are compared with the
        // start of this round rather than with fixed numbers.
        const int objects = doc.GetObjectStack().GetCount();
        const int steps = doc.GetUndoManager().GetStepCount();
        // Near the bottom right of the placement, where the flattened copy is clear.
        const RECT bound = c.quad.GetBoundRect();
        drag({{bound.right - 4, bound.bottom - 4}});

        CComDib* top = doc.GetObjectStack().GetHead();
        ASSERT_TRUE(top);
        EXPECT_EQ(doc.GetObjectStack().GetCount(), objects);
        // The source image must still be 100 x 80. A flattened copy left in its place would have
        // the size of the placement's bounds, for example 200 wide in the stretched case.
        EXPECT_EQ(top->GetImage(kSourceImage)->width(), 100);
        EXPECT_EQ(top->GetImage(kSourceImage)->height(), 80);
        CComQuad placed;
        top->GetQuad(placed);
        EXPECT_EQ(placed, c.quad);
        EXPECT_EQ(top->GetAlpha(), c.alpha);
        EXPECT_EQ(top->GetImage(kSourceImage)->pixels(10)[10], 0xFFFFFFFFu);
        EXPECT_EQ(top, picture) << "the picture itself, not a copy";
        EXPECT_EQ(doc.GetUndoManager().GetStepCount(), steps);
        // Besides leaving no finished step, the press must not leave one open, or the next action
        // would join it.
        EXPECT_FALSE(doc.GetUndoManager().HasPending());
    }
}

// Zoom counts in twelfths, so 12 is actual size and 24 is twice that. A click doubles it and Alt
// with a click halves it again.
TEST_F(ViewPaint, TheZoomToolZoomsWithoutAPicture) {
    use(kPaintZoom, 0);
    doc.SelectObject(nullptr);
    drag({{100, 100}});
    EXPECT_EQ(view.GetZoom(), 24);
    EXPECT_EQ(doc.GetSelection().GetCount(), 0); // no new picture for the zoom
    drag({{100, 100}}, Qt::AltModifier);
    EXPECT_EQ(view.GetZoom(), 12);
}

TEST_F(ViewPaint, StampsReachThePictureWhileTheStrokeRuns) {
    mouse(QEvent::MouseButtonPress, {60, 60});
    mouse(QEvent::MouseMove, {70, 60});
    // The moves post their repaint requests rather than painting at once; handling them here, with
    // the button still down, moves the queued stamps into the picture.
    QCoreApplication::processEvents(); // the posted repaint requests
    EXPECT_EQ(doc.GetSelectedImage()->PendingStrokePoints(), 0u);
    EXPECT_EQ(pixel(70, 60), kRedPixel);
    mouse(QEvent::MouseButtonRelease, {70, 60});
}

TEST_F(ViewPaint, TheEraserClearsUnderItsTipOnly) {
    use(kPaintRectInside, 0);
    drag({{60, 60}, {100, 100}});
    use(kPaintEraser, 7);
    bar.primary = kForeground;
    drag({{80, 80}});
    EXPECT_EQ(pixel(80, 80) >> 24, 0u);
    EXPECT_EQ(pixel(80, 77) >> 24, 0u);         // inside the disc of 7
    // The tip of 7 centred on (80, 80) reaches 3 pixels out. (80, 77) is 3 away and cleared, while
    // the corner (77, 77) is about 4.2 away and keeps its blue.
    EXPECT_EQ(pixel(77, 77), kBluePixel);       // a corner of the tip, outside the disc
    // Only the alpha falls to zero: the colour bits are still the blue of the rectangle, not the
    // red given to the eraser as primary.
    EXPECT_EQ(pixel(80, 80) & 0xFFFFFF, 0xFFu); // erasing keeps the colour
}

TEST_F(ViewPaint, TheStatusBarNamesTheToolAndItsPoints) {
    use(kPaintRect, 1);
    mouse(QEvent::MouseButtonPress, {60, 60});
    mouse(QEvent::MouseMove, {70, 65});
    EXPECT_EQ(message, "Rectangle : (60,60) -> (70,65)");
    mouse(QEvent::MouseButtonRelease, {70, 65});
    EXPECT_EQ(message, "For Help, press F1.");
    use(kPaintAirBrush, 3);
    // This move belongs to no stroke, and the tool was changed after the last press, so the view
    // has to ask for the bar's settings on a plain move too.
    mouse(QEvent::MouseMove, {12, 34});
    EXPECT_EQ(message, "Air Brush : (12,34)");
}

TEST_F(ViewPaint, AStrokeWhosePictureIsUndoneEndsThere) {
    mouse(QEvent::MouseButtonPress, {60, 60});
    ASSERT_TRUE(view.IsPainting());
    // Undo runs in the middle of the stroke, with the button still down. The update that follows
    // is sent by hand so that the view checks whether its picture is still there.
    doc.GetUndoManager().Undo(); // the picture painted on leaves the stack
    doc.UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
    EXPECT_FALSE(view.IsPainting());
    mouse(QEvent::MouseMove, {70, 60});
    mouse(QEvent::MouseButtonRelease, {70, 60});
    // Column 15 of row 10 is document (65, 60), on the path of the move that came after the stroke
    // had ended.
    EXPECT_EQ(image->GetImage(kShownImage)->pixels(10)[15] >> 24, 0u);
}
