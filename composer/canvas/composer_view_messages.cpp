// The private messages the frame, the bars, the tools and the dialogs send to the canvas:
// grid and palette changes, zoom and canvas size requests, tool modes, undo steps that a
// tool records, and changes a tool made to an object.

#include <memory>

#include "composer/canvas/composer_view.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "composer/document/composer_doc.h"
#include "composer/document/view_hints.h"
#include "composer/res/com_messages.h"
#include "composer/settings/com_preferences.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

void CComposerView::bind_messages() {
    on_message(WM_COM_TRACKFEEDBACK, [this](WPARAM kind, LPARAM angle) {
        track_feedback(int(kind), int(angle));
        return LRESULT(0);
    });
    on_message(WM_COM_GRIDCHANGED, [this](WPARAM, LPARAM redraw) {
        const bool show = ThePreferences().grid_state & kGridShow;
        if (show != grid_shown_ || (show && redraw)) {
            grid_shown_ = show;
            RedrawAll();
        }
        return LRESULT(0);
    });
    on_message(WM_COM_ZOOMAT, [this](WPARAM w, LPARAM l) {
        ZoomAt(int(intptr_t(w)), dPoint(platform::PointX(l), platform::PointY(l)));
        return LRESULT(0);
    });
    on_message(WM_COM_COMMITUNDO, [this](WPARAM commit, LPARAM) {
        if (commit && GetDocument()) GetDocument()->CommitUndo();
        return LRESULT(0);
    });
    on_message(WM_COM_ADDUNDO, [this](WPARAM add, LPARAM action) {
        // The sender hands the action over; without a document it is freed here.
        std::unique_ptr<CQarUndoAction> owned(add ? reinterpret_cast<CQarUndoAction*>(action)
                                                  : nullptr);
        if (CComposerDoc* doc = GetDocument()) {
            if (add)
                doc->AddUndoAction(std::move(owned));
            else
                doc->DiscardUndo();
        }
        return LRESULT(0);
    });
    on_message(WM_COM_PAINTPROGRESS,
               [this](WPARAM finished, LPARAM) { return paint_progress(finished); });
    on_message(WM_COM_OBJECTCHANGED, [this](WPARAM object, LPARAM rect) {
        return object_changed(reinterpret_cast<CComDib*>(object),
                              reinterpret_cast<const RECT*>(rect));
    });
    on_message(WM_COM_GETMODE, [this](WPARAM, LPARAM) { return LRESULT(mode_); });
    on_message(WM_COM_PALETTECHANGED, [this](WPARAM, LPARAM) {
        viewport()->update();
        return LRESULT(0);
    });
    on_message(WM_COM_CANVASSIZE, [this](WPARAM size, LPARAM) {
        set_canvas_size(platform::PointX(LPARAM(size)), platform::PointY(LPARAM(size)));
        return LRESULT(0);
    });
    on_message(WM_COM_SETTOOLMODE, [this](WPARAM mode, LPARAM enter) {
        // The Crop bar passes its region type: 1 to 5 entering, 0 leaving.
        if (mode == kModeRegion) SetRegionType(int32_t(enter));
        SetToolMode(int32_t(mode), enter != 0);
        return LRESULT(0);
    });
}

LRESULT CComposerView::object_changed(CComDib* object, const RECT* rect) {
    CComposerDoc* doc = GetDocument();
    if (!doc) return -1;
    InvalidateDocRect(rect);
    FlushDirty();
    UpdateTracker(false);
    doc->UpdateAllViews(this, kHintObjectChanged, object);
    return 0;
}

LRESULT CComposerView::paint_progress(WPARAM finished) {
    CComposerDoc* doc = GetDocument();
    CComImage* image = doc ? doc->GetSelectedImage() : nullptr;
    if (!image) return 0;
    image->FlushStroke();
    // The picture keeps its changed areas in canvas coordinates, as the dirty list does.
    RECT rect;
    if (finished == 1) {
        bool any = false;
        while (image->PopDirtyRect(rect) >= 0) {
            InvalidateDocRect(&rect);
            any = true;
        }
        image->ClearDirtyRects();
        if (any) FlushDirty();
        doc->UpdateAllViews(this, kHintObjectChanged, image);
    } else if (image->PopDirtyRect(rect) >= 0) {
        InvalidateDocRect(&rect);
        FlushDirty();
    }
    return 0;
}

void CComposerView::set_canvas_size(int32_t width, int32_t height) {
    CComposerDoc* doc = GetDocument();
    if (!doc) return;
    doc->SetCanvasSize(width, height);
    CreateBuffer(width, height, true);
    CComView::OnInitialUpdate();
    RedrawAll();
    select_tool_.RescaleRegion(*this, false);
    UpdateTracker(false);
}
