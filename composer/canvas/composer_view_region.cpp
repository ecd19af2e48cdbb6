// Region mode of the composer's canvas: drawing and changing the region with the region
// tool, zoom clicks, and the two commands of the region: Crop, which cuts the canvas under
// the region out as a new picture, and Cancel Selection.

#include <QMouseEvent>

#include <algorithm>
#include <memory>

#include "composer/canvas/composer_view.h"
#include "composer/canvas/qt_rect.h"
#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/res/command_ids.h"
#include "platform/messages/wait_cursor.h"

namespace {

/// How far right and down of the region a cropped picture lands.
constexpr int32_t kCropOffset = 20;
// Upper limit for the softened edge in Crop: a hook value of 14 is used as 10, and a negative one
// as 0.
constexpr int kMaxFuzziness = 10;

} // namespace

void CComposerView::bind_region_commands() {
    on_command(ID_REGION_CROP, [this] { Crop(); });
    on_update(ID_REGION_CROP, [this](platform::CCmdUI& ui) { ui.Enable(region_meets_canvas()); });
    on_command(ID_REGION_CANCEL, [this] { CancelRegion(); });
    on_update(ID_REGION_CANCEL, [this](platform::CCmdUI& ui) {
        ui.Enable(!IsRectEmpty(select_tool_.GetRegionRect()));
    });
}

// The tool keeps its region in client coordinates, so the rectangle is converted to document
// coordinates before it is compared with the canvas buffer's bounds. Without a buffer or a region
// the Crop command stays disabled.
bool CComposerView::region_meets_canvas() const {
    const CComDib* buffer = GetBufferObject();
    if (!buffer) return false;
    RECT region = select_tool_.GetRegionRect();
    if (IsRectEmpty(region)) return false;
    ClientToDocRect(region);
    RECT canvas;
    buffer->GetBoundRect(canvas);
    return !IsRectEmpty(IntersectRect(region, canvas));
}

// The drawn rectangle is read before SetType, since afterwards the tool may no longer report the
// area that has to be repainted. The update is 2 pixels wider on each side.
void CComposerView::SetRegionType(int32_t type) {
    const RECT drawn = select_tool_.GetDrawnRect();
    if (select_tool_.SetType(type) && !IsRectEmpty(drawn))
        viewport()->update(to_qrect(drawn).adjusted(-2, -2, 2, 2));
}

void CComposerView::show_region_panes() {
    RECT region = select_tool_.GetRegionRect();
    ClientToDocRect(region);
    const bool shown = !IsRectEmpty(region);
    ShowPositionPane(shown, region.left, region.top);
    ShowSizePane(shown, region.right - region.left, region.bottom - region.top);
}

// Keeps the drawn rectangle and the scroll position from before the tracking, which
// end_region_tracking needs to erase the old drawing. A hit test of -1 means the press missed the
// present region and starts a new one. A result at once means the tracking is already over;
// otherwise feed_region_tracking carries it on.
void CComposerView::region_press(QPoint client, Qt::KeyboardModifiers modifiers) {
    region_drawn_start_ = select_tool_.GetDrawnRect();
    region_scroll_start_ = GetScrollPosition();
    const bool existing = select_tool_.HitTest(client.x(), client.y()) != -1;
    const std::optional<int> result =
        existing ? select_tool_.TrackExisting(this, client, true, TrackerSnapMode(), modifiers)
                 : select_tool_.TrackNew(this, client, true, TrackerSnapMode(), modifiers);
    if (result) end_region_tracking();
}

// Returns true for every event that arrives during tracking, even one it does nothing with, so the
// caller can tell that the event belongs to the region. A result with a value ends the tracking.
bool CComposerView::feed_region_tracking(QMouseEvent* event) {
    if (!select_tool_.IsTracking()) return false;
    const QPoint client = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    std::optional<int> result;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::RightButton) {
            right_cancelled_ = true;
            result = select_tool_.TrackCancel();
        } else if (left) {
            result = select_tool_.TrackPress(client, event->modifiers());
        }
        break;
    case QEvent::MouseMove:
        result = select_tool_.TrackMove(client, event->modifiers());
        break;
    case QEvent::MouseButtonRelease:
        if (left) result = select_tool_.TrackRelease(client, event->modifiers());
        break;
    case QEvent::MouseButtonDblClick:
        if (left) result = select_tool_.TrackDoubleClick(client);
        break;
    default:
        break;
    }
    if (result) end_region_tracking();
    return true;
}

void CComposerView::end_region_tracking() {
    // The old drawing moved on the screen with any scrolling the tracking did.
    const dPoint scroll = GetScrollPosition();
    // Shifts the old rectangle by the scrolling since the press: a left edge at 50, with the
    // scroll going from 100 to 140, is now at 10.
    const RECT before = OffsetRect(region_drawn_start_, region_scroll_start_.x - scroll.x,
                                   region_scroll_start_.y - scroll.y);
    viewport()->update(
        to_qrect(UnionRect(before, select_tool_.GetDrawnRect())).adjusted(-2, -2, 2, 2));
    show_region_panes();
}

// The rectangle is fetched before ClearRegion, while the tool still knows it. The panes are
// emptied even when no region was drawn.
void CComposerView::CancelRegion() {
    const RECT drawn = select_tool_.GetDrawnRect();
    if (!IsRectEmpty(drawn)) {
        select_tool_.ClearRegion();
        viewport()->update(to_qrect(drawn).adjusted(-2, -2, 2, 2));
    }
    ShowPositionPane(false, 0, 0);
    ShowSizePane(false, 0, 0);
}

void CComposerView::Crop() {
    const platform::CWaitCursor wait;
    CComposerDoc* doc = GetDocument();
    const CComDib* buffer = GetBufferObject();
    RECT region_rect = select_tool_.GetRegionRect();
    ClientToDocRect(region_rect);
    const int fuzziness =
        hooks_.crop_fuzziness ? std::clamp(hooks_.crop_fuzziness(), 0, kMaxFuzziness) : 0;
    RECT canvas = {0, 0, 0, 0};
    if (buffer) buffer->GetBoundRect(canvas);
    // The cut grows by the fuzziness so the softened edge has room, within the canvas.
    const RECT outer = IntersectRect(InflateRect(region_rect, fuzziness), canvas);
    // Away from the canvas edges this gives the region back: with fuzziness 5, a region from 100
    // to 200 has outer 95 to 205 and inner 100 to 200. Where the canvas cut the growth short they
    // differ: a region starting at 2 has outer start at 0 and inner at 5.
    const RECT inner = InflateRect(outer, -fuzziness);
    QRegion region;
    auto image = std::make_unique<CComImage>();
    // The tests run in order, so no picture is created for an empty area. A small region at the
    // canvas edge can fail on inner: from 0 to 4 with fuzziness 5, outer is 0 to 9 and inner would
    // run from 5 to 4.
    if (doc && !IsRectEmpty(outer) && !IsRectEmpty(inner) &&
        image->CreateImage(outer.right - outer.left, outer.bottom - outer.top) &&
        select_tool_.BuildRegion(region, region_rect.right - region_rect.left,
                                 region_rect.bottom - region_rect.top)) {
        doc->DrawCanvas(*image, 0, 0, outer);
        const QRect box = region.boundingRect();
        // BuildRegion was given only a size, so the shape is moved to the region's corner in
        // document coordinates, where it can be clipped against the canvas.
        region.translate(region_rect.left - box.left(), region_rect.top - box.top());
        if (!(inner == region_rect)) region &= to_qrect(canvas);
        // Goes from document to picture coordinates; the sum equals minus outer.left. With outer
        // starting at 95, a region at 100 lands at 5, leaving the margin for the soft edge.
        region.translate(fuzziness - inner.left, fuzziness - inner.top);
        image->CutOutRegion(region, fuzziness);
        image->MoveTo(outer.left + kCropOffset, outer.top + kCropOffset);
        // The unique_ptr gives up the picture here, so from now on only the returned pointer may
        // be used.
        CComDib* object = doc->InsertObject(image.release());
        doc->SelectObject(object);
    }
    const RECT drawn = select_tool_.GetDrawnRect();
    // Reached whether or not a picture was cut, so the drawn rectangle is saved first and its area
    // repainted afterwards.
    select_tool_.ReselectType();
    viewport()->update(to_qrect(drawn).adjusted(-2, -2, 2, 2));
    show_region_panes();
}
