/*
 * Drives the canvas view's region mode: drawing, moving, zooming, clearing and cropping a
 * selection region with synthetic mouse and key events. A test picks a region type by message,
 * draws through the mouse helpers, then compares the tracker's client coordinates with the
 * document pixels shown in the panes. Cropping cuts the region out of the canvas into a new object
 * on top of the stack, which tests recognise by comparing the top with the fixture's picture. The
 * document, the view and the hook results are shared by the helpers of one fixture, while the
 * preferences are global and reset for every test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

#include "composer/canvas/composer_view.h"
#include "composer/canvas/shown_document_view.h"
#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image.h"

namespace {

using platform::SendMessage;
using platform::WPARAM;

/// Region mode on a 640 x 480 canvas at actual size in a 400 x 300 client area (client and
/// document points agree), with an opaque grey picture 100 x 80 at (50, 50).
class ViewRegion : public testing::Test {
  protected:
    void SetUp() override {
        ThePreferences().grid_state = 0;
        ASSERT_TRUE(ShowDocumentView(doc, view));
        ComViewHooks hooks;
        // Pane 1 receives the region's place and pane 2 its size; `panes` has room for the indices
        // 0 to 2.
        hooks.set_pane_text = [this](int pane, const QString& text) { panes[pane] = text; };
        // Read at the time of the crop, so a test can change `fuzziness` between two crops.
        hooks.crop_fuzziness = [this] { return fuzziness; };
        view.SetHooks(hooks);
        picture = doc.NewImageObject(100, 80, 50, 50, true);
        ASSERT_TRUE(picture);
        // Both images are filled so that they agree whichever of them is shown or cropped. The
        // display image may not exist, hence the null check.
        for (int kind : {kSourceImage, kDisplayImage})
            if (dDirectImage* image = picture->GetImage(kind))
                for (int32_t y = 0; y < image->height(); ++y)
                    std::fill_n(image->pixels(y), image->width(), kGrey);
        // The new picture is deselected before region mode starts, so a test begins with an empty
        // selection and no region.
        doc.SelectObject(nullptr);
        region_type(kRegionTypeRectangle);
    }
    void TearDown() override { doc.RemoveView(&view); }

    // Type 0 is no region type: it leaves region mode for select mode.
    void region_type(int type) { SendMessage(&view, WM_COM_SETTOOLMODE, kModeRegion, type); }
    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    // Qt delivers a double-click as press, release, double-click, release. The view therefore
    // handles the first half as an ordinary click, which may already set a vertex or change the
    // zoom.
    void double_click(QPoint at) {
        click(at);
        mouse(QEvent::MouseButtonDblClick, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    // Goes by way of the midpoint, so that the tracker sees motion before it reaches the end. The
    // modifiers are held from the press to the release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseButtonPress, from, mods);
        mouse(QEvent::MouseMove, (from + to) / 2, mods);
        mouse(QEvent::MouseMove, to, mods);
        mouse(QEvent::MouseButtonRelease, to, mods);
    }
    void key(int code) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    // In client coordinates, unlike shown(); the two agree only at actual size with the canvas at
    // the client area's corner.
    RECT region() const { return view.GetSelectTool().GetRegionRect(); }
    /// The region in document pixels, as the panes show it.
    std::pair<QString, QString> shown() const { return {panes[1], panes[2]}; }
    // The head of the stack is the topmost object, which is where a crop puts its result.
    CComDib* top() const { return doc.GetObjectStack().GetHead(); }
    static RECT bound(const CComDib* object) {
        RECT r;
        object->GetBoundRect(r);
        return r;
    }
    // The coordinates count from the object's own top-left pixel, not from the canvas.
    static uint32_t alpha_at(CComDib* object, int x, int y) {
        return object->GetImage(kShownImage)->pixels(y)[x] >> 24;
    }

    static constexpr uint32_t kGrey = 0xFF808080u;
    CComposerDoc doc{16};
    CComposerView view;
    CComImage* picture = nullptr;
    QString panes[3];
    int fuzziness = 0;
};

TEST_F(ViewRegion, DragDrawsARectangleOrAnOvalAndShowsItsPlaceAndSize) {
    drag({100, 100}, {150, 130});
    EXPECT_EQ(region(), (RECT{100, 100, 150, 130}));
    EXPECT_EQ(shown(), std::pair(QString("100,100"), QString("50x30")));
    EXPECT_EQ(view.GetMode(), kModeRegion);

    // Dragging inside moves it; Shift while drawing an oval makes a circle.
    drag({120, 110}, {140, 150});
    EXPECT_EQ(region(), (RECT{120, 140, 170, 170}));
    region_type(kRegionTypeOval);
    EXPECT_TRUE(IsRectEmpty(region())); // another shape clears the region
    // Shift brings the 60 x 30 drag down to its shorter side, hence a circle 30 across.
    drag({100, 100}, {160, 130}, Qt::ShiftModifier);
    EXPECT_EQ(region(), (RECT{100, 100, 130, 130}));
}

TEST_F(ViewRegion, ClicksAndADoubleClickOnTheFirstVertexDrawATriangle) {
    region_type(kRegionTypePolygon);
    click({100, 100});
    mouse(QEvent::MouseMove, {150, 100});
    click({200, 100});
    mouse(QEvent::MouseMove, {170, 150});
    click({150, 200});
    mouse(QEvent::MouseMove, {120, 150});
    // Ending on the first vertex closes the outline without adding that point again, so three
    // vertices remain.
    double_click({100, 100});
    const std::vector<QPoint> triangle = {{100, 100}, {200, 100}, {150, 200}};
    EXPECT_EQ(view.GetSelectTool().GetPolygonTracker().points, triangle);
    EXPECT_FALSE(view.GetSelectTool().IsTracking());
    EXPECT_EQ(region(), (RECT{100, 100, 200, 200}));
    // The double-click that closed the outline crops nothing.
    EXPECT_EQ(top(), picture);
}

TEST_F(ViewRegion, AVertexOrTheWholeOutlineMovesAndEscapeDropsANewOutline) {
    region_type(kRegionTypePolygon);
    click({100, 100});
    mouse(QEvent::MouseMove, {150, 100});
    click({200, 100});
    mouse(QEvent::MouseMove, {170, 150});
    // Here the double-click is away from the first vertex: its point becomes the third vertex
    // once, and the outline closes.
    double_click({150, 200});
    // A reference to the tracker's own vector, so the checks below see the later edits without
    // fetching it again.
    const auto& points = view.GetSelectTool().GetPolygonTracker().points;
    ASSERT_EQ(points.size(), 3u);

    drag({200, 100}, {220, 90}); // the vertex's handle
    EXPECT_EQ(points[1], QPoint(220, 90));
    drag({150, 130}, {160, 140}); // inside
    // Moving the whole outline shifts every vertex by (10, 10), including the one dragged before:
    // (220, 90) becomes (230, 100).
    EXPECT_EQ(points, (std::vector<QPoint>{{110, 110}, {230, 100}, {160, 210}}));
    EXPECT_EQ(region().left, 110);

    click({300, 250}); // a new outline outside the old one, given up with Escape
    mouse(QEvent::MouseMove, {320, 250});
    key(Qt::Key_Escape);
    EXPECT_FALSE(view.GetSelectTool().IsTracking());
    // Starting the new outline has already given up the old one, so Escape leaves no points rather
    // than bringing the triangle back.
    EXPECT_TRUE(points.empty());
}

TEST_F(ViewRegion, FreehandTakesEveryPointerPositionAndAClickGivesNothing) {
    region_type(kRegionTypeFreehand);
    mouse(QEvent::MouseButtonPress, {100, 100});
    // The repeated (140, 100) and the release at the last position add nothing: an outline does
    // not hold the same point twice in a row.
    for (QPoint p : {QPoint(140, 100), QPoint(140, 100), QPoint(140, 140), QPoint(100, 140)})
        mouse(QEvent::MouseMove, p);
    mouse(QEvent::MouseButtonRelease, {100, 140});
    const std::vector<QPoint> outline = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
    EXPECT_EQ(view.GetSelectTool().GetPolygonTracker().points, outline);
    EXPECT_EQ(shown(), std::pair(QString("100,100"), QString("40x40")));

    click({300, 250}); // a new outline without motion: nothing, and the old one is gone
    EXPECT_TRUE(view.GetSelectTool().GetPolygonTracker().points.empty());
    // Zooming rescales the region, and an empty outline must come out of that empty too.
    view.ZoomTo(24);
    EXPECT_TRUE(IsRectEmpty(region()));
}

TEST_F(ViewRegion, TheRegionKeepsItsDocumentPixelsThroughZoomAndEscapeClearsIt) {
    view.ZoomTo(24);
    const dPoint scroll = view.GetScrollPosition();
    // The client position of document (0, 0): the canvas offset less the scroll position. At zoom
    // 24 one document pixel takes two client pixels, so 200 to 300 from this origin is document
    // 100 to 150.
    const QPoint origin(view.GetXOffset() - scroll.x, view.GetYOffset() - scroll.y);
    region_type(kRegionTypeOval);
    drag(origin + QPoint(200, 200), origin + QPoint(300, 260));
    EXPECT_EQ(shown(), std::pair(QString("100,100"), QString("50x30")));

    view.ZoomTo(12); // half as large on the screen, the same document pixels
    const RECT r = region();
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(r.bottom - r.top, 30);
    EXPECT_EQ(shown(), std::pair(QString("100,100"), QString("50x30")));

    // Escape clears the region and both panes but stays in region mode.
    key(Qt::Key_Escape);
    EXPECT_TRUE(IsRectEmpty(region()));
    EXPECT_EQ(shown(), std::pair(QString(), QString()));
    EXPECT_EQ(view.GetMode(), kModeRegion);
}

TEST_F(ViewRegion, ChoosingATypeKeepsOrClearsTheRegionAsItsTrackerDoes) {
    drag({100, 100}, {150, 130});
    region_type(kRegionTypeRectangle); // the same type again
    EXPECT_FALSE(IsRectEmpty(region()));
    // Choosing the zoom does not drop the region, whereas the change to the polygon below does.
    region_type(kRegionTypeZoom); // the zoom keeps it on the screen
    EXPECT_FALSE(IsRectEmpty(region()));
    region_type(kRegionTypePolygon);
    EXPECT_TRUE(IsRectEmpty(region()));
    drag({100, 100}, {150, 130}); // a polygon needs clicks: two points enclose nothing
    SendMessage(&view, WM_COM_SETTOOLMODE, kModeRegion, 0);
    EXPECT_EQ(view.GetMode(), kModeSelect);
    EXPECT_TRUE(view.GetSelectTool().GetPolygonTracker().points.empty());
}

// The zoom changes at the press; the Ctrl and Alt steps send no release. The values run 12, 24,
// 12, 6 and back to 12.
TEST_F(ViewRegion, ZoomClicksZoomInOutAndToActualSizeAroundThePoint) {
    region_type(kRegionTypeZoom);
    click({200, 150});
    EXPECT_EQ(view.GetZoom(), 24);
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 12);
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::AltModifier);
    EXPECT_EQ(view.GetZoom(), 6);
    // Only the first click of the double-click zooms, from 6 to 12. If its second press zoomed as
    // well, the result would be 24.
    double_click({10, 10}); // its first click zooms in; the double-click crops nothing
    EXPECT_EQ(view.GetZoom(), 12);
    EXPECT_EQ(top(), picture);
}

TEST_F(ViewRegion, CropWithoutFuzzinessCutsTheRegionOutTwentyPixelsAwayAsOneStep) {
    region_type(kRegionTypeOval);
    drag({80, 60}, {120, 100});
    const int steps = doc.GetUndoManager().GetPosition();
    double_click({100, 80});

    CComDib* cut = top();
    ASSERT_NE(cut, picture);
    // The 40 x 40 region at (80, 60) is placed 20 pixels further right and down, which keeps the
    // cut distinguishable from what it was taken from.
    EXPECT_EQ(bound(cut), (RECT{100, 80, 140, 120}));
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), steps + 1);
    EXPECT_EQ(doc.GetSelection().GetHead(), cut);
    EXPECT_TRUE(IsRectEmpty(region()));
    // The oval's middle holds the picture's grey, its corners are cut away.
    EXPECT_EQ(cut->GetImage(kShownImage)->pixels(20)[20], kGrey);
    // The cut is a 40 x 40 image, so (0, 0) and (39, 39) are opposite corners of the oval's bounds
    // and lie outside the oval itself.
    EXPECT_EQ(alpha_at(cut, 0, 0), 0u);
    EXPECT_EQ(alpha_at(cut, 39, 39), 0u);

    // The tool is ready for the next region at once.
    drag({300, 200}, {320, 210});
    EXPECT_EQ(region(), (RECT{300, 200, 320, 210}));
    // A single undo takes away the cut and makes the fixture's picture the top object again.
    doc.GetUndoManager().Undo();
    EXPECT_EQ(top(), picture);
}

TEST_F(ViewRegion, CropGrowsByTheFuzzinessAndStopsAtTheCanvasEdge) {
    fuzziness = 2;
    drag({100, 100}, {150, 130});
    view.Crop();
    // Each edge moves out by 2, giving (98, 98) to (152, 132), and the shift of 20 then gives
    // (118, 118) to (172, 152).
    EXPECT_EQ(bound(top()), (RECT{118, 118, 172, 152}));

    // A canvas of 200 x 150 lies centred at (100, 75); the region reaches out over its
    // top-left corner, so only the canvas part is cut, at the canvas's corner.
    fuzziness = 0;
    // Width and height travel packed into one message parameter.
    SendMessage(&view, WM_COM_CANVASSIZE, WPARAM(platform::MakeLParam(200, 150)), 0);
    ASSERT_EQ(view.GetXOffset(), 100);
    drag({80, 60}, {180, 160});
    EXPECT_EQ(shown(), std::pair(QString("-20,-15"), QString("100x100")));
    view.Crop();
    // In document pixels the region is (-20, -15) to (80, 85). Cut at the canvas edge it is (0, 0)
    // to (80, 85), and the shift of 20 gives the expected bounds.
    EXPECT_EQ(bound(top()), (RECT{20, 20, 100, 105}));
    EXPECT_EQ(alpha_at(top(), 0, 0), 255u);
}

TEST_F(ViewRegion, ARegionDrawnAtZoomThreeCropsAtItsDocumentSize) {
    // Zoom 36 is three times actual size, so client distances from the origin are divided by 3:
    // 180, 270 and 240 become 60, 90 and 80.
    view.ZoomTo(36);
    const dPoint scroll = view.GetScrollPosition();
    const QPoint origin(view.GetXOffset() - scroll.x, view.GetYOffset() - scroll.y);
    region_type(kRegionTypePolygon);
    // A triangle over document (60, 60), (90, 60), (60, 80).
    click(origin + QPoint(180, 180));
    mouse(QEvent::MouseMove, origin + QPoint(200, 180));
    click(origin + QPoint(270, 180));
    mouse(QEvent::MouseMove, origin + QPoint(200, 200));
    double_click(origin + QPoint(180, 240));
    view.Crop();
    CComDib* cut = top();
    ASSERT_NE(cut, picture);
    const RECT r = bound(cut);
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(alpha_at(cut, 2, 2), 255u);
    // The hypotenuse runs from (30, 0) to (0, 20) within the cut, where x / 30 + y / 20 is 1. (2,
    // 2) gives about 0.17, inside, and (28, 18) gives about 1.83, outside.
    EXPECT_EQ(alpha_at(cut, 28, 18), 0u); // beyond the hypotenuse
}

TEST_F(ViewRegion, CropAndCancelNeedARegionOnTheCanvas) {
    // Records the last state the view gave to a command, standing in for a menu item or button.
    struct Seen : platform::CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(bool on) override { enabled = on; }
        bool enabled = false;
    };
    Seen crop_ui(ID_REGION_CROP), cancel_ui(ID_REGION_CANCEL);
    view.OnUpdateCommand(crop_ui);
    view.OnUpdateCommand(cancel_ui);
    EXPECT_FALSE(crop_ui.enabled);
    EXPECT_FALSE(cancel_ui.enabled);
    drag({100, 100}, {150, 130});
    view.OnUpdateCommand(crop_ui);
    view.OnUpdateCommand(cancel_ui);
    EXPECT_TRUE(crop_ui.enabled);
    EXPECT_TRUE(cancel_ui.enabled);

    // Beyond the canvas's bottom-right nothing can be cut, yet the region can be cleared.
    SendMessage(&view, WM_COM_CANVASSIZE, WPARAM(platform::MakeLParam(100, 100)), 0);
    // Drops the earlier region first, so the next drag starts from nothing.
    key(Qt::Key_Escape);
    // The 100 x 100 canvas is centred at (150, 100) and ends at (250, 200), so this region lies
    // wholly outside it.
    drag({260, 210}, {300, 240});
    view.OnUpdateCommand(crop_ui);
    // The flag was true from the check above, so false here shows that the view actively disabled
    // the command.
    EXPECT_FALSE(crop_ui.enabled);
    // The command is sent although it is disabled: with nothing to cut it adds no object, yet it
    // still clears the region.
    view.OnCommand(ID_REGION_CROP);
    EXPECT_EQ(top(), picture);
    EXPECT_TRUE(IsRectEmpty(region()));
}

} // namespace
