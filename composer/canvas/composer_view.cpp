/*
 * Connects the canvas view to the composer document, the grid preferences and the user's zoom
 * input. A document hint leads either to a full redraw, with a new buffer if the canvas size
 * changed, or to a flush of the dirty rectangles. The zoom routes end in the same sequence: lay
 * out the base view, rescale the selected region, then update the tracker and the title. Scrolling
 * and resizing also refresh region and tracker, except for whichever is in the middle of a drag.
 */
#include "composer/canvas/composer_view.h"

#include <QApplication>
#include <QWheelEvent>

#include <algorithm>

#include "composer/canvas/canvas_grid.h"
#include "composer/canvas/tool_cursors.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/document/view_hints.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"

CComposerView::CComposerView(QWidget* parent)
    : CComView(parent), red_eye_cursor_(RedEyeCursor()), cross_cursor_(CrossCursor()) {
    bind_commands();
    bind_tool_commands();
    bind_dialog_commands();
    bind_property_commands();
    bind_style_commands();
    bind_region_commands();
    bind_messages();
    bind_paint();
    ResetMode();
    grid_shown_ = ThePreferences().grid_state & kGridShow;
    viewport()->setMouseTracking(true); // the cursor follows the tracker's handles
    setAcceptDrops(true);
}

// The cast gives null when no document is attached or it is of another type, so callers test the
// result before using it.
CComposerDoc* CComposerView::GetDocument() const {
    return dynamic_cast<CComposerDoc*>(platform::CView::GetDocument());
}

// Starts the view over: a new buffer of the canvas size, actual size, then a full render, since
// the new buffer holds no drawing yet. CreateBuffer still measures with the previous zoom, and the
// base layout after SetZoom corrects that.
void CComposerView::OnInitialUpdate() {
    const CComposerDoc* doc = GetDocument();
    if (!doc) return;
    const dSize size = doc->GetCanvasSize();
    CreateBuffer(size.w, size.h, true);
    SetZoom(kActualSize);
    CComView::OnInitialUpdate();
    RedrawAll();
}

void CComposerView::RenderRect(const RECT* rect) {
    CComDib* buffer = GetBufferObject();
    const CComposerDoc* doc = GetDocument();
    if (!buffer || !doc) return;
    RECT area;
    buffer->GetBoundRect(area);
    // Cutting the request to the buffer's bounds keeps drawing inside its pixels; a rectangle
    // wholly off the canvas ends at the test below.
    if (rect) area = IntersectRect(area, *rect);
    if (IsRectEmpty(area)) return;
    doc->DrawCanvas(*buffer, area.left, area.top, area);
    const CComposerPreferences& preferences = ThePreferences();
    // The grid is drawn last, over the objects, and becomes part of the buffer's pixels. Hiding it
    // therefore takes a new render of the canvas, not just a repaint of the window.
    if (preferences.grid_state & kGridShow)
        DrawGrid(buffer->GetImage(kShownImage), &area, GetGridSettings(preferences));
}

void CComposerView::OnUpdate(platform::CView*, intptr_t hint, platform::CObject* object) {
    const CComposerDoc* doc = GetDocument();
    if (!doc) return;
    if (hint == kHintDocumentEmptied) ResetMode();
    const ViewHintEffect effect = EffectOfHint(hint);
    if (effect.repaintAll) {
        const dSize canvas = doc->GetCanvasSize();
        const CComDib* buffer = GetBufferObject();
        const dSize current = buffer ? buffer->GetSize() : dSize(0, 0);
        // A different canvas size needs a new buffer, which also returns the zoom to actual size.
        // With an unchanged size the redraw keeps both zoom and scroll position.
        if (canvas.w != current.w || canvas.h != current.h)
            OnInitialUpdate();
        else
            RedrawAll();
        UpdateTracker(true);
    } else {
        // The object's area is recorded before the flush below so that the same update can paint
        // it. A null object or one of another type fails the cast and adds nothing.
        if (effect.addObjectArea)
            if (auto* changed = dynamic_cast<CComDib*>(object)) {
                RECT bound;
                changed->GetBoundRect(bound);
                InvalidateDocRect(&bound);
            }
        if (effect.repaintDirty) FlushDirty();
        if (hint == kHintSelection || hint == kHintObjectChanged || hint == kHintObjectRemoved)
            UpdateTracker(true);
    }
    if (hint == kHintSelection) ShowStyleProperties(false);
    check_mode();
}

// The tracker's handles reach beyond the object they surround, so the repaint has to as well. With
// a handle size of 4, a client rectangle from 10 to 20 is repainted from 6 to 24.
int CComposerView::DirtyMargin() const {
    return std::max(1, tracker_.handle_size);
}

void CComposerView::ZoomTo(int32_t zoom) {
    // Choosing the current level again, or a value that is no level, does nothing and stays
    // silent, whereas the stepping methods beep when they cannot move.
    if (zoom == GetZoom() || !IsZoomLevel(zoom)) return;
    ZoomAround(zoom, client_centre());
    // The region first: in region mode the tracker's panes show it.
    select_tool_.RescaleRegion(*this, false);
    UpdateTracker(true);
    UpdateTitle();
}

// Returns the neighbouring entry of the level list, or 0 when there is none or the current zoom is
// not listed. Any direction that is not positive steps back, so ZoomAt handles its direction 0
// before calling this.
int32_t CComposerView::next_zoom(int32_t zoom, int direction) {
    const auto at = std::find(kZoomLevels.begin(), kZoomLevels.end(), zoom);
    if (at == kZoomLevels.end()) return 0;
    if (direction > 0) return at + 1 == kZoomLevels.end() ? 0 : *(at + 1);
    return at == kZoomLevels.begin() ? 0 : *(at - 1);
}

QPoint CComposerView::client_centre() const {
    const QRect client = viewport()->rect();
    // QRect's right and bottom are inclusive, so 1 is added: a width of 800 gives (0 + 799 + 1) /
    // 2 = 400.
    return QPoint((client.left() + client.right() + 1) / 2,
                  (client.top() + client.bottom() + 1) / 2);
}

void CComposerView::ZoomStep(int direction, QPoint anchor) {
    const int32_t zoom = next_zoom(GetZoom(), direction);
    if (zoom == 0) {
        QApplication::beep();
        return;
    }
    ZoomAround(zoom, anchor);
    // The region first: in region mode the tracker's panes show it.
    select_tool_.RescaleRegion(*this, false);
    UpdateTracker(true);
    UpdateTitle();
}

// Direction 0 asks for actual size. Unlike ZoomStep, which leaves the anchor where it was, this
// brings the given document point to the middle of the window as far as scrolling allows.
void CComposerView::ZoomAt(int direction, dPoint doc) {
    const int32_t zoom = direction == 0 ? kActualSize : next_zoom(GetZoom(), direction);
    if (zoom == 0 || zoom == GetZoom()) {
        QApplication::beep();
        return;
    }
    SetZoom(zoom);
    // The call names the base class because this class's own version would make a new buffer and
    // set the zoom back to actual size.
    CComView::OnInitialUpdate();
    ScrollDocPointTo(doc, client_centre());
    // The region first: in region mode the tracker's panes show it.
    select_tool_.RescaleRegion(*this, false);
    UpdateTracker(true);
    UpdateTitle();
}

void CComposerView::scrollContentsBy(int dx, int dy) {
    CComView::scrollContentsBy(dx, dy);
    // A drag that scrolls keeps its own shape; the tracker follows the selection after it.
    if (!tracker_.IsTracking()) UpdateTracker(true);
    if (!select_tool_.IsTracking()) select_tool_.RescaleRegion(*this, true);
}

void CComposerView::resizeEvent(QResizeEvent* event) {
    CComView::resizeEvent(event);
    // A resize can recentre the canvas without any scrolling, so the tracker and the region have
    // to be placed again here too.
    if (!tracker_.IsTracking()) UpdateTracker(true);
    if (!select_tool_.IsTracking()) select_tool_.RescaleRegion(*this, true);
}

void CComposerView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Scrolling without Ctrl drops a partly collected notch, so it cannot count toward a later
        // zoom.
        wheel_rest_ = 0;
        CComView::wheelEvent(event);
        return;
    }
    event->accept();
    constexpr int kWheelStep = 120; // one notch of a common wheel
    // Fine-grained wheels send less than a notch at a time, so the remainder is carried over:
    // three events of 50 add up to 150, which makes one step and leaves 30. A single event of 240
    // makes two steps. The remainder has one sign, so at most one of the loops below runs.
    wheel_rest_ += event->angleDelta().y();
    const QPoint anchor = event->position().toPoint();
    for (; wheel_rest_ >= kWheelStep; wheel_rest_ -= kWheelStep)
        ZoomStep(1, anchor);
    for (; wheel_rest_ <= -kWheelStep; wheel_rest_ += kWheelStep)
        ZoomStep(-1, anchor);
}

void CComposerView::bind_commands() {
    // The levels are in twelfths: 24 is twice the actual size and 4 is a third of it.
    const std::pair<uint32_t, int32_t> zooms[] = {
        {ID_ZOOM_2, 24},  {ID_ZOOM_3, 36},  {ID_ZOOM_4, 48},     {ID_ZOOM_1_2, 6},
        {ID_ZOOM_1_3, 4}, {ID_ZOOM_1_4, 3}, {ID_ZOOM_ACTUAL, 12}};
    // Init-captures: clang 14, which builds the sanitizer check, cannot capture a binding.
    for (auto [id, zoom] : zooms) {
        on_command(id, [this, zoom = zoom] { ZoomTo(zoom); });
        on_update(id, [this, zoom = zoom](platform::CCmdUI& ui) {
            ui.Enable(true);
            ui.SetRadio(GetZoom() == zoom);
        });
    }
    on_command(ID_ZOOM_STEP_IN, [this] { ZoomStep(1, client_centre()); });
    on_command(ID_ZOOM_STEP_OUT, [this] { ZoomStep(-1, client_centre()); });
    for (uint32_t id : {ID_ZOOM_STEP_IN, ID_ZOOM_STEP_OUT})
        on_update(id, [](platform::CCmdUI& ui) { ui.Enable(true); });
    for (auto [id, bit] :
         {std::pair{ID_VIEW_SHOW_GRID, kGridShow}, std::pair{ID_VIEW_SNAP_TO_GRID, kGridSnap}}) {
        on_command(id, [this, bit = bit] {
            // The exclusive or flips just this command's bit and leaves the other grid settings
            // alone.
            ThePreferences().grid_state ^= bit;
            // Snapping changes no pixels, so only the visibility bit goes on to the full redraw.
            if (bit != kGridShow) return;
            grid_shown_ = ThePreferences().grid_state & kGridShow;
            RedrawAll();
        });
        on_update(id, [this, bit = bit](platform::CCmdUI& ui) {
            // Both grid commands are disabled in cross mode, though their check marks still show
            // the stored state.
            ui.Enable(mode_ != kModeCross);
            ui.SetCheck((ThePreferences().grid_state & bit) ? 1 : 0);
        });
    }
}
